#include "import/reader/qdx_in_nodes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "container/little_endian.h"
#include "container/variant.h"
#include "import/reader/cf_ole_in_stream.h"
#include "import/reader/qdx_in_records.h"
#include "import/reader/small_list.h"

namespace {

std::uint32_t ReadFull(InStream& in, void* buffer, std::uint32_t count) {
  auto* p = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    const std::uint32_t n = in.Read(p + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A type whose values the file stores as memory holds them (little-endian
// integers and IEEE floats on a little-endian machine; a bool is any byte
// other than 0, so not one of them): many are copied at once.
template <typename T>
constexpr bool kStoredAsHeld = std::endian::native == std::endian::little && !std::is_same_v<T, bool> &&
                               (std::is_integral_v<T> || (std::is_floating_point_v<T> && std::numeric_limits<T>::is_iec559));

// The values of one typed stream: a bundle's column (kept in place in the
// bundle) and, with a reference count, a stream the folder hands out.
template <typename T>
class Values : public QDX_In<T> {
 public:
  // Over a stream of its own.
  explicit Values(std::unique_ptr<CF_InStream> stream) : m_Owned(std::move(stream)), m_Stream(m_Owned.get()) {
    // A code-file stream serves a column's values from what it read ahead
    // without the calls of a read.
    if (m_Stream && typeid(*m_Stream) == typeid(CF_OLEInStream)) m_Held = static_cast<CF_OLEInStream*>(m_Stream);
    if constexpr (std::is_same_v<T, std::int32_t>) this->m_HeldLongs = m_Held;
  }
  // Over a stream its holder keeps for longer.
  explicit Values(const CF_HeldStream& stream) : m_Stream(stream.get()), m_Held(stream.Code()) {
    if constexpr (std::is_same_v<T, std::int32_t>) this->m_HeldLongs = m_Held;
  }

  std::uint32_t Read(T* values, std::uint32_t count) override {
    if (count == 0) return 0;
    if constexpr (std::is_void_v<T>) {
      return m_Stream->Read(values, count);
    } else if constexpr (std::is_arithmetic_v<T>) {
      // One value, as a record's column reads it: its bytes alone.
      if (count == 1) {
        unsigned char one[sizeof(T)];
        if (m_Held && m_Held->ReadHeld(one, static_cast<std::uint32_t>(sizeof(T)))) {
          values[0] = Decode<T>(one);
          return 1;
        }
        if (ReadFull(*m_Stream, one, static_cast<std::uint32_t>(sizeof(T))) < sizeof(T)) return 0;
        values[0] = Decode<T>(one);
        return 1;
      }
      // Values of a fixed size, many per read of the stream: the bytes a
      // value at a time would take, in the same order. Stored as held:
      // read where they go (a value cut short at the end is not counted).
      if constexpr (kStoredAsHeld<T>) {
        constexpr std::uint32_t kPiece = (1u << 30) / sizeof(T);
        std::uint32_t i = 0;
        while (i < count) {
          const std::uint32_t want = std::min(count - i, kPiece);
          const std::uint32_t got = ReadFull(*m_Stream, values + i, want * static_cast<std::uint32_t>(sizeof(T)));
          const std::uint32_t whole = got / static_cast<std::uint32_t>(sizeof(T));
          i += whole;
          if (whole < want) break;
        }
        return i;
      }
      constexpr std::uint32_t kMany = 1024 / sizeof(T);
      unsigned char bytes[kMany * sizeof(T)];
      std::uint32_t i = 0;
      while (i < count) {
        const std::uint32_t want = std::min(count - i, kMany);
        const std::uint32_t got = ReadFull(*m_Stream, bytes, want * static_cast<std::uint32_t>(sizeof(T)));
        const std::uint32_t whole = got / static_cast<std::uint32_t>(sizeof(T));
        for (std::uint32_t k = 0; k < whole; ++k) values[i + k] = Decode<T>(bytes + k * sizeof(T));
        i += whole;
        if (whole < want) break;
      }
      return i;
    } else {
      std::uint32_t i = 0;
      for (; i < count; ++i) {
        if (!ReadOne(values[i])) break;
      }
      return i;
    }
  }

 protected:
  void DropStream() {
    m_Held = nullptr;
    this->m_HeldLongs = nullptr;
    m_Stream = nullptr;
    m_Owned.reset();
  }

 private:
  template <typename U>
  static U Decode(const unsigned char* bytes) {
    if constexpr (std::is_same_v<U, bool>) {
      return bytes[0] != 0;
    } else if constexpr (sizeof(U) == 1) {
      return static_cast<U>(bytes[0]);
    } else if constexpr (std::is_floating_point_v<U>) {
      if constexpr (sizeof(U) == 4) return std::bit_cast<float>(GetU32(bytes));
      else return std::bit_cast<double>(GetU64(bytes));
    } else if constexpr (sizeof(U) == 2) {
      return static_cast<U>(GetU16(bytes));
    } else {
      static_assert(sizeof(U) == 4);
      return static_cast<U>(GetU32(bytes));
    }
  }

  template <typename U>
  bool ReadOne(U& value) {
    if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::u16string>) {
      value.clear();
      unsigned char head[2];
      if (ReadFull(*m_Stream, head, 2) < 2) return false;
      std::uint32_t remaining = GetU16(head);
      constexpr std::uint32_t kUnit = sizeof(typename U::value_type);
      unsigned char piece[256 * kUnit];
      // At most 65,535 units: room for them all at once.
      value.reserve(remaining);
      while (remaining > 0) {
        const std::uint32_t units = remaining < 256 ? remaining : 256;
        const std::uint32_t got = ReadFull(*m_Stream, piece, units * kUnit);
        if constexpr (kUnit == 1) {
          value.append(reinterpret_cast<const char*>(piece), got);
        } else {
          const std::size_t was = value.size();
          value.resize(was + got / kUnit);
          for (std::uint32_t k = 0; k < got / kUnit; ++k) value[was + k] = static_cast<char16_t>(GetU16(piece + 2 * k));
        }
        if (got < units * kUnit) return false;
        remaining -= units;
      }
      return true;
    } else if constexpr (std::is_same_v<U, Variant>) {
      return value.Read(*m_Stream);
    } else {
      unsigned char bytes[sizeof(U)];
      if (ReadFull(*m_Stream, bytes, sizeof(U)) < sizeof(U)) return false;
      value = Decode<U>(bytes);
      return true;
    }
  }

  std::unique_ptr<CF_InStream> m_Owned;  // null when the holder keeps the stream
  CF_InStream* m_Stream;
  CF_OLEInStream* m_Held = nullptr;  // m_Stream, when it is one
};

template <typename T>
class QDX_In_Impl final : public Values<T>, public QDX_InStream2 {
 public:
  QDX_In_Impl(ReferredPtr<QDX_InContainer> owner, std::unique_ptr<CF_InStream> stream)
      : Values<T>(std::move(stream)), m_Owner(std::move(owner)) {}

 private:
  ~QDX_In_Impl() override {
    this->DropStream();  // before the container goes
  }
  ReferredPtr<QDX_InContainer> m_Owner;
};

// The element type of a value stream whose head (its type code) was read:
// false for an unknown code.
bool TypeCodeOf(InStream& stream, std::uint16_t& code) {
  unsigned char head[2];
  if (ReadFull(stream, head, 2) < 2) return false;
  code = GetU16(head);
  return code < kQDX_TypeCodeCount;
}

struct MakeStream {
  const std::type_info& requested;
  ReferredPtr<QDX_InContainer>& owner;
  std::unique_ptr<CF_InStream>& stream;
  template <typename T>
  QDX_InStream2* operator()() const {
    if (typeid(T) != requested) return nullptr;
    return new QDX_In_Impl<T>(owner, std::move(stream));
  }
};

// Room for any Values<T>, to keep one in place.
constexpr std::size_t kValuesSlot = 64;

// Values<T> for the requested type T, null for another type: over a held
// stream in slot, or over a stream of its own (`owned`) on the heap.
struct PlaceValues {
  const std::type_info& requested;
  const CF_HeldStream* held;
  std::unique_ptr<CF_InStream>* owned;
  void* slot;
  template <typename T>
  QDX_InStream* operator()() const {
    if (typeid(T) != requested) return nullptr;
    static_assert(sizeof(Values<T>) <= kValuesSlot && alignof(Values<T>) <= alignof(std::max_align_t));
    if (owned) return new Values<T>(std::move(*owned));
    return ::new (slot) Values<T>(*held);
  }
};

// A record's fields in ascending index, a later field of an index in the
// place of the earlier (as QDX_FieldsList gives them), without a node each
// and, up to kInline fields (more than any record has), without a list on
// the heap: a bundle is opened for every run.
class FieldsInOrder final : public QDX_FieldReceiver {
 public:
  struct Field {
    std::uint32_t index;
    const std::type_info* type;
    std::string_view name;  // the prototypes give their fields literal names
  };
  void AddField(const std::type_info& type, const char* name, std::uint32_t index) override {
    const Field field{index, &type, name ? std::string_view(name) : std::string_view()};
    // The prototypes list their fields in ascending index.
    if (m_More.empty() && m_Count < kInline && (m_Count == 0 || m_Inline[m_Count - 1].index < index)) {
      m_Inline[m_Count++] = field;
      return;
    }
    Field* first = Data();
    Field* at = std::lower_bound(first, first + m_Count, index,
                                 [](const Field& f, std::uint32_t i) { return f.index < i; });
    if (at != first + m_Count && at->index == index) {
      *at = field;
      return;
    }
    const auto place = static_cast<std::size_t>(at - first);
    if (m_More.empty() && m_Count == kInline) m_More.assign(m_Inline, m_Inline + kInline);
    if (!m_More.empty()) {
      m_More.insert(m_More.begin() + static_cast<std::ptrdiff_t>(place), field);
    } else {
      std::copy_backward(m_Inline + place, m_Inline + m_Count, m_Inline + m_Count + 1);
      m_Inline[place] = field;
    }
    ++m_Count;
  }
  const Field* begin() const { return m_More.empty() ? m_Inline : m_More.data(); }
  const Field* end() const { return begin() + m_Count; }
  std::size_t size() const { return m_Count; }

 private:
  static constexpr std::size_t kInline = 8;
  Field* Data() { return m_More.empty() ? m_Inline : m_More.data(); }
  Field m_Inline[kInline];
  std::size_t m_Count = 0;
  std::vector<Field> m_More;  // all of them, once there are more than kInline
};

// The fields of a record type whose list is fixed by the type, listed once.
template <class Record>
const FieldsInOrder* ListedOnce() {
  static const FieldsInOrder kFields = [] {
    FieldsInOrder f;
    Record().EnumerateFields(f);
    return f;
  }();
  return &kFields;
}

// The fields of a prototype whose list is fixed by its type (the walk's
// "Attrs{}" bundles, one for the paragraph and each run), listed once;
// null for any other prototype (its list may depend on the object), which
// is asked each time.
const FieldsInOrder* FixedFieldsOf(const QDX_FieldsEnumerator& prototype) {
  const std::type_info& type = typeid(prototype);
  if (type == typeid(QDX_Attr_In)) return ListedOnce<QDX_Attr_In>();
  if (type == typeid(QDX_Attr_Rec)) return ListedOnce<QDX_Attr_Rec>();
  return nullptr;
}

// A bundle's columns, each kept in place up to kInPlace of them (a bundle
// is opened for every run: no node and no allocation a column), in
// ascending field index.
class Columns {
 public:
  Columns() = default;
  Columns(const Columns&) = delete;
  Columns& operator=(const Columns&) = delete;
  ~Columns() {
    for (const Column& c : m_Columns) {
      if (c.inPlace) {
        c.stream->~QDX_InStream();
      } else {
        delete c.stream;
      }
    }
    for (std::size_t k = 0; k < m_Made; ++k) Place(k).~InPlace();  // the streams after their values
  }

  // Opens the value stream of each field of prototype in folder; a field
  // without one (absent, too short for its type code, of an unknown code
  // or another element type) has no column.
  void Open(CF_InFolderImpl& folder, const QDX_FieldsEnumerator& prototype) {
    if (const FieldsInOrder* fixed = FixedFieldsOf(prototype)) {
      OpenFields(folder, *fixed);
      return;
    }
    FieldsInOrder listed;
    prototype.EnumerateFields(listed);
    OpenFields(folder, listed);
  }

  bool ReadRecord(QDX_InRecord& record) {
    // A record of u32 fields alone: what ClearFields and ReadField do,
    // without a call a field. Its places, and each column's field among
    // them, are worked out when another record (or one of another type at
    // the same place) comes: a processor reads every record into one.
    if (&record != m_Record || &typeid(record) != m_RecordType) Learn(record);
    if (m_Longs) {
      for (std::uint32_t i = 0; i < m_Fields.count; ++i) *m_Fields.at[i] = kQDX_None;
      if (m_Columns.empty()) return false;
      for (const Column& c : m_Columns) {
        // A column past the record's fields ends it, as ReadField would.
        if (!c.field || !QDX_ReadLongField(c.stream, c.held, *c.field)) return false;
      }
      return true;
    }
    record.ClearFields();
    if (m_Columns.empty()) return false;
    for (const Column& c : m_Columns) {
      if (!record.ReadField(c.index, c.stream)) return false;
    }
    return true;
  }

 private:
  // Each field's column, as Open says.
  void OpenFields(CF_InFolderImpl& folder, const FieldsInOrder& fields) {
    for (const FieldsInOrder::Field& field : fields) {
      std::uint16_t code = 0;
      const std::size_t k = m_Columns.size();
      if (k < kInPlace) {
        // Made as they are needed: most bundles have two columns.
        if (k == m_Made) {
          ::new (m_Places[k]) InPlace;
          ++m_Made;
        }
        InPlace& place = Place(k);
        CF_HeldStream& held = place.stream;
        folder.OpenStreamIn(held, field.name, 0);
        QDX_InStream* column = nullptr;
        if (held && TypeCodeOf(*held.get(), code)) {
          column = QDX_VisitTypeCode(code, PlaceValues{*field.type, &held, nullptr, place.values});
        }
        if (column) {
          m_Columns.push_back(Column{field.index, column, column->HeldLongs(), nullptr, true});
        } else {
          held.Reset();
        }
        continue;
      }
      // The name is a C string (or null): its view ends at its NUL.
      std::unique_ptr<CF_InStream> stream = folder.OpenStream(field.name.data(), 0);
      if (!stream || !TypeCodeOf(*stream, code)) continue;
      QDX_InStream* column = QDX_VisitTypeCode(code, PlaceValues{*field.type, nullptr, &stream, nullptr});
      if (column) m_Columns.push_back(Column{field.index, column, column->HeldLongs(), nullptr, false});
    }
  }

  // The places a record's fields lie (LongFields gives a record's own
  // members, the same for every call on it).
  void Learn(QDX_InRecord& record) {
    m_Record = &record;
    m_RecordType = &typeid(record);
    m_Fields = QDX_LongFields();
    m_Longs = record.LongFields(m_Fields);
    if (!m_Longs) return;
    for (Column& c : m_Columns) c.field = c.index < m_Fields.count ? m_Fields.at[c.index] : nullptr;
  }

  static constexpr std::size_t kInPlace = 8;
  struct Column {
    std::uint32_t index;
    QDX_InStream* stream;
    CF_OLEInStream* held;  // stream->HeldLongs()
    std::uint32_t* field;  // of the record learnt, when it is one of u32 fields
    bool inPlace;          // in m_Places, else on the heap
  };
  // A column kept in place: its stream and its values over it.
  struct InPlace {
    CF_HeldStream stream;
    alignas(std::max_align_t) unsigned char values[kValuesSlot];
  };
  InPlace& Place(std::size_t k) { return *std::launder(reinterpret_cast<InPlace*>(m_Places[k])); }
  SmallList<Column, kInPlace> m_Columns;
  alignas(InPlace) unsigned char m_Places[kInPlace][sizeof(InPlace)];  // the first m_Made made
  std::size_t m_Made = 0;
  // The record read last and its fields' places.
  const QDX_InRecord* m_Record = nullptr;
  const std::type_info* m_RecordType = nullptr;
  bool m_Longs = false;
  QDX_LongFields m_Fields;
};

class QDX_InBundle_Impl final : public QDX_InBundle2 {
 public:
  QDX_InBundle_Impl(ReferredPtr<QDX_InContainer> owner, CF_InFolderImpl& folder,
                    const QDX_FieldsEnumerator& prototype)
      : m_Owner(std::move(owner)) {
    m_Columns.Open(folder, prototype);
  }

  bool ReadRecord(QDX_InRecord& record) override { return m_Columns.ReadRecord(record); }

 private:
  ~QDX_InBundle_Impl() override = default;
  ReferredPtr<QDX_InContainer> m_Owner;
  Columns m_Columns;  // goes before the container
};

// The bundle a processor is handed for the length of its call: on the
// stack, its folder's holder keeping the container.
class ProcessedBundle final : public QDX_InBundle {
 public:
  void Open(CF_InFolderImpl& folder, const QDX_FieldsEnumerator& prototype) { m_Columns.Open(folder, prototype); }
  bool ReadRecord(QDX_InRecord& record) override { return m_Columns.ReadRecord(record); }

 private:
  Columns m_Columns;
};

class QDX_InFolder_Impl : public QDX_InFolder2 {
 public:
  // The folder of prefix `path` (the root: empty).
  QDX_InFolder_Impl(ReferredPtr<QDX_InContainer> owner, std::shared_ptr<CF_EnumerableInStorage> container)
      : m_Owner(std::move(owner)), m_Folder(std::move(container), std::string()) {}
  // Sub-folder `number` of the folder with prefix `parent`.
  QDX_InFolder_Impl(ReferredPtr<QDX_InContainer> owner, const CF_InFolderImpl& parent, std::uint32_t number)
      : m_Owner(std::move(owner)), m_Folder(parent, number) {}

  bool ProcessSubFolder(QDX_InFolderProcessor& processor, const char* name, std::uint32_t number) override;
  bool ProcessStream(QDX_InStreamProcessor& processor, const std::type_info& elementType, const char* name,
                     std::uint32_t number) override {
    // On the stack for the length of the call: this folder's holder keeps
    // the container.
    CF_HeldStream stream;
    m_Folder.OpenStreamIn(stream, name, number);
    std::uint16_t code = 0;
    if (!stream || !TypeCodeOf(*stream.get(), code)) return false;
    alignas(std::max_align_t) unsigned char slot[kValuesSlot];
    QDX_InStream* values = QDX_VisitTypeCode(code, PlaceValues{elementType, &stream, nullptr, slot});
    if (!values) return false;
    struct Drop {
      QDX_InStream* values;
      ~Drop() { values->~QDX_InStream(); }
    } drop{values};
    processor.Process(*values);
    return true;
  }
  bool ProcessBundle(QDX_InBundleProcessor& processor, const QDX_FieldsEnumerator& prototype, const char* name,
                     std::uint32_t number) override {
    std::uint32_t folderNumber = 0;
    if (!m_Folder.FindSubFolder(name, number, folderNumber)) return false;
    // Its folder only to open the columns: read (the index too, so damage
    // fails as before) and let go before the processor runs.
    ProcessedBundle bundle;
    {
      CF_InFolderImpl folder(m_Folder, folderNumber);
      bundle.Open(folder, prototype);
    }
    processor.Process(bundle);
    return true;
  }

  void OpenSubFolder(ReferredPtr<QDX_InFolder2>& out, const char* name, std::uint32_t number) override {
    out = ReferredPtr<QDX_InFolder2>();
    std::uint32_t folderNumber = 0;
    if (m_Folder.FindSubFolder(name, number, folderNumber)) {
      out.Adopt(new QDX_InFolder_Impl(m_Owner, m_Folder, folderNumber));
    }
  }

  void OpenValueStream(ReferredPtr<QDX_InStream2>& out, const std::type_info& elementType, const char* name,
                       std::uint32_t number) override {
    out = ReferredPtr<QDX_InStream2>();
    std::unique_ptr<CF_InStream> stream = m_Folder.OpenStream(name, number);
    std::uint16_t code = 0;
    if (!stream || !TypeCodeOf(*stream, code)) return;
    out.Adopt(QDX_VisitTypeCode(code, MakeStream{elementType, m_Owner, stream}));
  }

  void OpenBundle(ReferredPtr<QDX_InBundle2>& out, const QDX_FieldsEnumerator& prototype, const char* name,
                  std::uint32_t number) override {
    out = ReferredPtr<QDX_InBundle2>();
    std::uint32_t folderNumber = 0;
    if (!m_Folder.FindSubFolder(name, number, folderNumber)) return;
    CF_InFolderImpl folder(m_Folder, folderNumber);
    out.Adopt(new QDX_InBundle_Impl(m_Owner, folder, prototype));
  }

  CF_InFolder& Folder() override { return m_Folder; }

 protected:
  ~QDX_InFolder_Impl() override = default;

 private:
  ReferredPtr<QDX_InContainer> m_Owner;
  CF_InFolderImpl m_Folder;  // goes before the container
};

// The folder a processor is handed for the length of its call: on the
// stack, its one reference its creator's (a reference the processor takes
// goes before it returns, and the last never deletes it).
class ProcessedFolder final : public QDX_InFolder_Impl {
 public:
  using QDX_InFolder_Impl::QDX_InFolder_Impl;
  ~ProcessedFolder() override = default;

 protected:
  void Destroy() noexcept override {}
};

bool QDX_InFolder_Impl::ProcessSubFolder(QDX_InFolderProcessor& processor, const char* name, std::uint32_t number) {
  std::uint32_t folderNumber = 0;
  if (!m_Folder.FindSubFolder(name, number, folderNumber)) return false;
  ProcessedFolder folder(m_Owner, m_Folder, folderNumber);
  processor.Process(folder);
  return true;
}

}  // namespace

void QDX_OpenRootFolder(ReferredPtr<QDX_InFolder2>& out, std::shared_ptr<CF_EnumerableInStorage> container) {
  out = ReferredPtr<QDX_InFolder2>();
  ReferredPtr<QDX_InContainer> owner(new QDX_InContainer(container));
  out.Adopt(new QDX_InFolder_Impl(owner, std::move(container)));
}
