#pragma once
// The node layer of the container writer: folders, typed value streams and
// record bundles over the code file's folders and logical streams.
//
// A typed value stream is a logical stream: u16 type code (qdx_value_type.h),
// then the elements back to back, little-endian; strings as u16 length and
// the bytes (code 10) or UTF-16 units (code 11); Variants in their stored
// form. A bundle N is the sub-folder N holding one value stream per field
// of its prototype, named after the field, element number 0; record r is
// the r-th element of every column.
//
// Nodes are reference counted (referred_object.h). The Process... calls
// create a node, hand it to the processor and release it on the success
// path, which closes it (and reports a failed close); a node given up while
// an exception unwinds is dropped unfinished and leaves the code file
// failed. Reaching a stream as the wrong QDX_Out<T> is a FilterException.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "container/byte_streams.h"
#include "container/cf_ole_out_storage.h"
#include "container/cf_out_folder.h"
#include "container/filter_exception.h"
#include "container/polymorphic.h"
#include "container/qdx_fields.h"
#include "container/qdx_value_type.h"
#include "container/referred_object.h"

template <typename T>
class outstream {
 public:
  virtual ~outstream() = default;
  virtual void Write(const T* values, std::uint32_t count) = 0;
};

using QDX_OutContainer = QDX_ReferredContainer<std::shared_ptr<CF_OLEOutStorage>>;

class QDX_OutFolder;
class QDX_OutBundle;
class QDX_OutStream;
class QDX_OutRecord;

class QDX_OutFolderProcessor : public polymorphic {
 public:
  virtual void Process(QDX_OutFolder& folder) = 0;
};
class QDX_OutBundleProcessor : public polymorphic {
 public:
  virtual void Process(QDX_OutBundle& bundle) = 0;
};
class QDX_OutStreamProcessor : public polymorphic {
 public:
  virtual void Process(QDX_OutStream& stream) = 0;
};

class QDX_OutFolder : public polymorphic {
 public:
  virtual void ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t number) = 0;
  virtual void ProcessStream(QDX_OutStreamProcessor& processor, const std::type_info& elementType, const char* name,
                             std::uint32_t number) = 0;
  virtual void ProcessBundle(QDX_OutBundleProcessor& processor, const QDX_FieldsEnumerator& prototype,
                             const char* name, std::uint32_t number) = 0;
  // Every child folder (name, n) gets the folder index table[n]; an n
  // outside the table throws.
  virtual void Renumber(const std::uint32_t* table, std::uint32_t tableSize) = 0;
};

class QDX_OutStream : public polymorphic {
 public:
  virtual const std::type_info& ElementType() const = 0;
  // The stream's QDX_Out<T> part when T is type, else null (QDX_OutCast
  // then asks the cast): one call instead of a cast through the virtual
  // bases for every value written.
  virtual void* TypedPart(const std::type_info& type) noexcept {
    static_cast<void>(type);
    return nullptr;
  }
};

class QDX_OutStream2 : public virtual QDX_OutStream, public ReferredObject {};

class QDX_OutBundle : public polymorphic {
 public:
  virtual void WriteRecord(const QDX_OutRecord& record) = 0;
  // A record of 32-bit longs: the field of index i is values[i], an index
  // from count on writes nothing; a column of another type is refused as
  // WriteRecord refuses it. The bundle's own columns take the values
  // without a call per field.
  virtual void WriteLongs(const std::int32_t* values, std::uint32_t count);
};

class QDX_OutBundle2 : public virtual QDX_OutBundle, public ReferredObject {};

class QDX_OutFolder2 : public virtual QDX_OutFolder, public ReferredObject {
 public:
  virtual void CreateSubFolder(ReferredPtr<QDX_OutFolder2>& out, const char* name, std::uint32_t number) = 0;
  virtual void CreateValueStream(ReferredPtr<QDX_OutStream2>& out, const std::type_info& elementType,
                                 const char* name, std::uint32_t number) = 0;
  virtual void CreateBundle(ReferredPtr<QDX_OutBundle2>& out, const QDX_FieldsEnumerator& prototype,
                            const char* name, std::uint32_t number) = 0;
};

// A typed value stream of element type T (void: raw bytes).
template <typename T>
class QDX_Out : public virtual QDX_OutStream, public outstream<T> {
 public:
  const std::type_info& ElementType() const override { return typeid(T); }
  void* TypedPart(const std::type_info& type) noexcept override {
    return &type == &typeid(T) || type == typeid(T) ? this : nullptr;
  }
};

// The stream as QDX_Out<T>; another element type is a FilterException.
template <typename T>
QDX_Out<T>& QDX_OutCast(QDX_OutStream& stream) {
  if (void* part = stream.TypedPart(typeid(T))) return *static_cast<QDX_Out<T>*>(part);
  if (auto* typed = dynamic_cast<QDX_Out<T>*>(&stream)) return *typed;
  ThrowFilterException("A value stream was written with values of another type");
}

// A stream processor bound to its element type at compile time: Run asks
// the folder for a stream of T, so the stream it gets is always a QDX_Out<T>.
template <typename T>
class QDX_TypedStreamProcessor : public QDX_OutStreamProcessor {
 public:
  static_assert(std::is_void_v<T> || QDX_TypeCode<T>::value != kQDX_Raw, "not an element type of the container");
  void Run(QDX_OutFolder& folder, const char* name, std::uint32_t number) {
    folder.ProcessStream(*this, typeid(T), name, number);
  }
  void Process(QDX_OutStream& stream) final { Write(QDX_OutCast<T>(stream)); }
  virtual void Write(QDX_Out<T>& stream) = 0;
};

class QDX_OutRecord : public virtual QDX_FieldsEnumerator {
 public:
  // Writes field index as one element; an index the record lacks writes
  // nothing.
  virtual void WriteField(std::uint32_t index, QDX_OutStream* stream) const = 0;
};

// Writes one value of T through a stream that must be a QDX_Out<T>.
template <typename T>
void QDX_WriteValue(QDX_OutStream* stream, const T& value) {
  if (!stream) ThrowFilterException("A value stream was written with values of another type");
  QDX_OutCast<T>(*stream).Write(&value, 1);
}

// The root folder over a code-file writer: the node tree's only holder of
// the code file, which finishes when the last node is released.
void QDX_CreateRootFolder(ReferredPtr<QDX_OutFolder2>& out, const std::shared_ptr<CF_OLEOutStorage>& storage);

// The implementations, for tests that look at counts and lifetimes.
class QDX_OutFolder_Impl final : public QDX_OutFolder2 {
 public:
  QDX_OutFolder_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutFolder> folder);

  void ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t number) override;
  void ProcessStream(QDX_OutStreamProcessor& processor, const std::type_info& elementType, const char* name,
                     std::uint32_t number) override;
  void ProcessBundle(QDX_OutBundleProcessor& processor, const QDX_FieldsEnumerator& prototype, const char* name,
                     std::uint32_t number) override;
  void Renumber(const std::uint32_t* table, std::uint32_t tableSize) override;
  void CreateSubFolder(ReferredPtr<QDX_OutFolder2>& out, const char* name, std::uint32_t number) override;
  void CreateValueStream(ReferredPtr<QDX_OutStream2>& out, const std::type_info& elementType, const char* name,
                         std::uint32_t number) override;
  void CreateBundle(ReferredPtr<QDX_OutBundle2>& out, const QDX_FieldsEnumerator& prototype, const char* name,
                    std::uint32_t number) override;

 protected:
  void Finish() override;

 private:
  ~QDX_OutFolder_Impl() override = default;
  ReferredPtr<QDX_OutContainer> m_Owner;
  std::unique_ptr<CF_OutFolder> m_Folder;
};
