#pragma once
// The reader's node layer, the mirror of container/qdx_out_nodes.h:
// folders, record bundles and typed value streams opened by name and
// element number. Absence is null / false (a missing node, a value stream
// shorter than its type code, an unknown code or another element type);
// damage below throws FilterException. Every node holds the code-file
// reader, which lives as long as some node of it exists.
//
// Reading a record first resets every field (none, 0xFFFFFFFF; strings
// empty), so a missing or short column never leaves a value of the record
// before. A bool element is true for any byte other than 0.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "container/byte_streams.h"
#include "container/polymorphic.h"
#include "container/qdx_fields.h"
#include "container/qdx_value_type.h"
#include "container/referred_object.h"
#include "import/reader/cf_in_folder.h"

template <typename T>
class instream {
 public:
  virtual ~instream() = default;
  // Whole elements read; fewer than count at the stream's end.
  virtual std::uint32_t Read(T* values, std::uint32_t count) = 0;
};

using QDX_InContainer = QDX_ReferredContainer<std::shared_ptr<CF_EnumerableInStorage>>;

class QDX_InFolder;
class QDX_InBundle;
class QDX_InStream;

class QDX_InFolderProcessor : public polymorphic {
 public:
  virtual bool Process(QDX_InFolder& folder) = 0;
};
class QDX_InBundleProcessor : public polymorphic {
 public:
  virtual bool Process(QDX_InBundle& bundle) = 0;
};
class QDX_InStreamProcessor : public polymorphic {
 public:
  virtual bool Process(QDX_InStream& stream) = 0;
};

// Where a record's fields lie, field index i at at[i] for i < count.
struct QDX_LongFields {
  static constexpr std::uint32_t kMax = 8;
  std::uint32_t* at[kMax];
  std::uint32_t count = 0;
};

class QDX_InRecord : public virtual QDX_FieldsEnumerator {
 public:
  // Sets every field to none before a record is read.
  virtual void ClearFields() = 0;
  // Reads one value of field index; false for an index the record lacks or
  // a value that is not there.
  virtual bool ReadField(std::uint32_t index, QDX_InStream* stream) = 0;
  // True, with fields filled, for a record whose fields are all u32 values
  // of "long" columns: ClearFields sets each to none and ReadField is
  // QDX_ReadLongField into at[index] (false past count). A bundle then
  // reads a record with one call instead of one a field. The places are
  // the record's own members, the same for every call on it: a bundle asks
  // once for the record it reads into and keeps them.
  virtual bool LongFields(QDX_LongFields& fields) {
    (void)fields;
    return false;
  }
};

class QDX_InFolder : public polymorphic {
 public:
  // Each opens the node, hands it to the processor and releases it; false
  // (without calling the processor) when the node is absent. The
  // processor's own result is not used.
  virtual bool ProcessSubFolder(QDX_InFolderProcessor& processor, const char* name, std::uint32_t number) = 0;
  virtual bool ProcessStream(QDX_InStreamProcessor& processor, const std::type_info& elementType, const char* name,
                             std::uint32_t number) = 0;
  virtual bool ProcessBundle(QDX_InBundleProcessor& processor, const QDX_FieldsEnumerator& prototype,
                             const char* name, std::uint32_t number) = 0;
};

class CF_OLEInStream;

class QDX_InStream : public polymorphic {
 public:
  virtual const std::type_info& ElementType() const = 0;
  // The stream as a QDX_In<T> for typeid(T) == type (see QDX_AsValues);
  // null otherwise.
  virtual void* ValuesOf(const std::type_info& type) {
    (void)type;
    return nullptr;
  }
  // A stream of 32-bit signed values read from a code-file stream: that
  // stream, whose read-ahead QDX_ReadLongField takes a value from without
  // the calls of a read (the same bytes, counted the same); null otherwise.
  CF_OLEInStream* HeldLongs() const { return m_HeldLongs; }

 protected:
  CF_OLEInStream* m_HeldLongs = nullptr;
};
class QDX_InStream2 : public virtual QDX_InStream, public ReferredObject {};

class QDX_InBundle : public polymorphic {
 public:
  // Clears the record, then reads the next value of every column in
  // ascending field index; false when the bundle has no column or a column
  // has no further value (the remaining columns are not read).
  virtual bool ReadRecord(QDX_InRecord& record) = 0;
};
class QDX_InBundle2 : public virtual QDX_InBundle, public ReferredObject {};

class QDX_InFolder2 : public virtual QDX_InFolder, public ReferredObject {
 public:
  virtual void OpenSubFolder(ReferredPtr<QDX_InFolder2>& out, const char* name, std::uint32_t number) = 0;
  virtual void OpenValueStream(ReferredPtr<QDX_InStream2>& out, const std::type_info& elementType, const char* name,
                               std::uint32_t number) = 0;
  virtual void OpenBundle(ReferredPtr<QDX_InBundle2>& out, const QDX_FieldsEnumerator& prototype, const char* name,
                          std::uint32_t number) = 0;
  // The folder of the code-file layer (for walks that enumerate it).
  virtual CF_InFolder& Folder() = 0;
};

template <typename T>
class QDX_In : public virtual QDX_InStream, public instream<T> {
 public:
  const std::type_info& ElementType() const override { return typeid(T); }
  void* ValuesOf(const std::type_info& type) override { return type == typeid(T) ? this : nullptr; }
};

// The stream as a QDX_In<T>, null when it is null or of another type; the
// stream's own answer first (values are read one record at a time, and a
// cast across the virtual base costs more than the value).
template <typename T>
QDX_In<T>* QDX_AsValues(QDX_InStream* stream) {
  if (!stream) return nullptr;
  if (void* typed = stream->ValuesOf(typeid(T))) return static_cast<QDX_In<T>*>(typed);
  return dynamic_cast<QDX_In<T>*>(stream);
}

// Reads one value through a stream that must be a QDX_In<T>; false when it
// is null, of another type, or at its end.
template <typename T>
bool QDX_ReadValue(QDX_InStream* stream, T& value) {
  QDX_In<T>* typed = QDX_AsValues<T>(stream);
  return typed && typed->Read(&value, 1) == 1;
}

// The root folder over a code-file reader (the reader's only holder then).
void QDX_OpenRootFolder(ReferredPtr<QDX_InFolder2>& out, std::shared_ptr<CF_EnumerableInStorage> container);
