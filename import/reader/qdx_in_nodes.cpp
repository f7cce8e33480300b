#include "import/reader/qdx_in_nodes.h"

#include <algorithm>
#include <bit>
#include <map>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "container/little_endian.h"
#include "container/variant.h"
#include "import/reader/cf_ole_in_stream.h"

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

template <typename T>
class QDX_In_Impl final : public QDX_In<T>, public QDX_InStream2 {
 public:
  QDX_In_Impl(ReferredPtr<QDX_InContainer> owner, std::unique_ptr<CF_InStream> stream)
      : m_Owner(std::move(owner)), m_Stream(std::move(stream)) {
    // A code-file stream serves a column's values from what it read ahead
    // without the calls of a read.
    if (m_Stream && typeid(*m_Stream) == typeid(CF_OLEInStream)) m_Held = static_cast<CF_OLEInStream*>(m_Stream.get());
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
      // value at a time would take, in the same order.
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

 private:
  ~QDX_In_Impl() override {
    m_Stream.reset();  // before the container goes
  }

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
      while (remaining > 0) {
        const std::uint32_t units = remaining < 256 ? remaining : 256;
        const std::uint32_t got = ReadFull(*m_Stream, piece, units * kUnit);
        for (std::uint32_t k = 0; k + kUnit <= got; k += kUnit) {
          if constexpr (kUnit == 1) {
            value.push_back(static_cast<char>(piece[k]));
          } else {
            value.push_back(static_cast<char16_t>(GetU16(piece + k)));
          }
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

  ReferredPtr<QDX_InContainer> m_Owner;
  std::unique_ptr<CF_InStream> m_Stream;
  CF_OLEInStream* m_Held = nullptr;  // m_Stream, when it is one
};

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

// A record's fields in ascending index, a later field of an index in the
// place of the earlier (as QDX_FieldsList gives them), without a node each
// and, up to kInline fields (more than any record has), without a list on
// the heap: a bundle is opened for every run.
class FieldsInOrder final : public QDX_FieldReceiver {
 public:
  struct Field {
    std::uint32_t index;
    const std::type_info* type;
    const char* name;  // the prototypes give their fields literal names
  };
  void AddField(const std::type_info& type, const char* name, std::uint32_t index) override {
    const Field field{index, &type, name ? name : ""};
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

class QDX_InBundle_Impl final : public QDX_InBundle2 {
 public:
  QDX_InBundle_Impl(ReferredPtr<QDX_InContainer> owner, ReferredPtr<QDX_InFolder2> folder,
                    const QDX_FieldsEnumerator& prototype)
      : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {
    FieldsInOrder fields;
    prototype.EnumerateFields(fields);
    m_Columns.reserve(fields.size());
    for (const FieldsInOrder::Field& field : fields) {
      ReferredPtr<QDX_InStream2> column;
      m_Folder->OpenValueStream(column, *field.type, field.name, 0);
      if (column) m_Columns.emplace_back(field.index, std::move(column));
    }
  }

  bool ReadRecord(QDX_InRecord& record) override {
    record.ClearFields();
    if (m_Columns.empty()) return false;
    for (auto& [index, column] : m_Columns) {
      if (!record.ReadField(index, column.get())) return false;
    }
    return true;
  }

 private:
  ~QDX_InBundle_Impl() override {
    m_Columns.clear();
    m_Folder = ReferredPtr<QDX_InFolder2>();
  }
  ReferredPtr<QDX_InContainer> m_Owner;
  ReferredPtr<QDX_InFolder2> m_Folder;
  std::vector<std::pair<std::uint32_t, ReferredPtr<QDX_InStream2>>> m_Columns;  // in ascending index
};

class QDX_InFolder_Impl final : public QDX_InFolder2 {
 public:
  QDX_InFolder_Impl(ReferredPtr<QDX_InContainer> owner, std::unique_ptr<CF_InFolder> folder)
      : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {}

  bool ProcessSubFolder(QDX_InFolderProcessor& processor, const char* name, std::uint32_t number) override {
    ReferredPtr<QDX_InFolder2> folder;
    OpenSubFolder(folder, name, number);
    if (!folder) return false;
    processor.Process(*folder);
    return true;
  }
  bool ProcessStream(QDX_InStreamProcessor& processor, const std::type_info& elementType, const char* name,
                     std::uint32_t number) override {
    ReferredPtr<QDX_InStream2> stream;
    OpenValueStream(stream, elementType, name, number);
    if (!stream) return false;
    processor.Process(*stream);
    return true;
  }
  bool ProcessBundle(QDX_InBundleProcessor& processor, const QDX_FieldsEnumerator& prototype, const char* name,
                     std::uint32_t number) override {
    ReferredPtr<QDX_InBundle2> bundle;
    OpenBundle(bundle, prototype, name, number);
    if (!bundle) return false;
    processor.Process(*bundle);
    return true;
  }

  void OpenSubFolder(ReferredPtr<QDX_InFolder2>& out, const char* name, std::uint32_t number) override {
    out = ReferredPtr<QDX_InFolder2>();
    std::unique_ptr<CF_InFolder> folder = m_Folder->OpenFolder(name, number);
    if (folder) out.Adopt(new QDX_InFolder_Impl(m_Owner, std::move(folder)));
  }

  void OpenValueStream(ReferredPtr<QDX_InStream2>& out, const std::type_info& elementType, const char* name,
                       std::uint32_t number) override {
    out = ReferredPtr<QDX_InStream2>();
    std::unique_ptr<CF_InStream> stream = m_Folder->OpenStream(name, number);
    if (!stream) return;
    unsigned char head[2];
    if (ReadFull(*stream, head, 2) < 2) return;
    const std::uint16_t code = GetU16(head);
    if (code >= kQDX_TypeCodeCount) return;
    out.Adopt(QDX_VisitTypeCode(code, MakeStream{elementType, m_Owner, stream}));
  }

  void OpenBundle(ReferredPtr<QDX_InBundle2>& out, const QDX_FieldsEnumerator& prototype, const char* name,
                  std::uint32_t number) override {
    out = ReferredPtr<QDX_InBundle2>();
    ReferredPtr<QDX_InFolder2> folder;
    OpenSubFolder(folder, name, number);
    if (folder) out.Adopt(new QDX_InBundle_Impl(m_Owner, folder, prototype));
  }

  CF_InFolder& Folder() override { return *m_Folder; }

 private:
  ~QDX_InFolder_Impl() override { m_Folder.reset(); }
  ReferredPtr<QDX_InContainer> m_Owner;
  std::unique_ptr<CF_InFolder> m_Folder;
};

}  // namespace

void QDX_OpenRootFolder(ReferredPtr<QDX_InFolder2>& out, std::shared_ptr<CF_EnumerableInStorage> container) {
  out = ReferredPtr<QDX_InFolder2>();
  std::unique_ptr<CF_InFolder> root = CreateRootInFolder(container);
  if (!root) return;
  ReferredPtr<QDX_InContainer> owner(new QDX_InContainer(std::move(container)));
  out.Adopt(new QDX_InFolder_Impl(owner, std::move(root)));
}
