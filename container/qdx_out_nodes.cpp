#include "container/qdx_out_nodes.h"

#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "container/little_endian.h"

namespace {

template <typename T>
class QDX_Out_Impl final : public QDX_Out<T>, public QDX_OutStream2 {
 public:
  QDX_Out_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutStream> stream)
      : m_Owner(std::move(owner)), m_Stream(std::move(stream)) {}

  void Write(const T* values, std::uint32_t count) override {
    if (count == 0) return;
    if constexpr (std::is_void_v<T>) {
      m_Stream->Write(values, count);
    } else if constexpr (std::is_arithmetic_v<T>) {
      if (count == 1) {  // a record's field
        unsigned char one[sizeof(T)];
        PutOne(one, *values);
        m_Stream->Write(one, sizeof(T));
        return;
      }
      // Gathered, so a text of units is a few writes, not one per unit.
      unsigned char buffer[kGather];
      std::uint32_t fill = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (fill + sizeof(T) > kGather) {
          m_Stream->Write(buffer, fill);
          fill = 0;
        }
        PutOne(buffer + fill, values[i]);
        fill += sizeof(T);
      }
      m_Stream->Write(buffer, fill);
    } else {
      for (std::uint32_t i = 0; i < count; ++i) WriteOne(values[i]);
    }
  }

 protected:
  void Finish() override {
    m_Stream->Close();
    m_Stream.reset();
    m_Owner.Reset();
  }

 private:
  ~QDX_Out_Impl() override = default;

  static constexpr std::uint32_t kGather = 512;

  // The stored little-endian form of one arithmetic value.
  template <typename U>
  static void PutOne(unsigned char* bytes, const U& value) {
    static_assert(std::is_arithmetic_v<U>);
    if constexpr (std::is_same_v<U, bool>) {
      bytes[0] = value ? 1 : 0;
    } else if constexpr (sizeof(U) == 1) {
      bytes[0] = static_cast<unsigned char>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
      using Bits = std::conditional_t<sizeof(U) == 4, std::uint32_t, std::uint64_t>;
      const Bits bits = std::bit_cast<Bits>(value);
      if constexpr (sizeof(U) == 4) PutU32(bytes, bits); else PutU64(bytes, bits);
    } else if constexpr (sizeof(U) == 2) {
      PutU16(bytes, static_cast<std::uint16_t>(value));
    } else {
      PutU32(bytes, static_cast<std::uint32_t>(value));
    }
  }

  template <typename U>
  void WriteOne(const U& value) {
    if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::u16string>) {
      if (value.size() > std::numeric_limits<std::uint16_t>::max()) {
        ThrowFilterException("A string of %lu units is too long for the container", static_cast<unsigned long>(value.size()));
      }
      const auto n = static_cast<std::uint16_t>(value.size());
      unsigned char head[2];
      PutU16(head, n);
      m_Stream->Write(head, 2);
      if constexpr (std::is_same_v<U, std::string>) {
        if (n) m_Stream->Write(value.data(), n);
      } else {
        unsigned char buffer[kGather];
        std::uint32_t fill = 0;
        for (std::size_t i = 0; i < n; ++i) {
          if (fill == kGather) {
            m_Stream->Write(buffer, fill);
            fill = 0;
          }
          PutU16(buffer + fill, value[i]);
          fill += 2;
        }
        if (fill) m_Stream->Write(buffer, fill);
      }
    } else {
      static_assert(std::is_same_v<U, Variant>);
      value.Write(*m_Stream);
    }
  }

  ReferredPtr<QDX_OutContainer> m_Owner;
  std::unique_ptr<CF_OutStream> m_Stream;
};

struct MakeStream {
  ReferredPtr<QDX_OutContainer>& owner;
  std::unique_ptr<CF_OutStream>& stream;
  template <typename T>
  QDX_OutStream2* operator()() const {
    return new QDX_Out_Impl<T>(owner, std::move(stream));
  }
};

// A new value stream (name, number) of folder, its type code written.
QDX_OutStream2* MakeValueStream(ReferredPtr<QDX_OutContainer>& owner, CF_OutFolder& folder,
                                const std::type_info& elementType, const char* name, std::uint32_t number) {
  std::unique_ptr<CF_OutStream> stream = folder.CreateStream(name, number, kCF_Choose);
  const std::uint16_t code = QDX_TypeCodeOf(elementType);
  unsigned char head[2];
  PutU16(head, code);
  stream->Write(head, 2);
  return QDX_VisitTypeCode(code, MakeStream{owner, stream});
}

// A prototype's fields in ascending index (a later field of one index
// replaces the earlier), gathered without allocating for the few short
// fields a record has; more or longer ones go to a map.
class PrototypeFields final : public QDX_FieldReceiver {
 public:
  struct Field {
    std::uint32_t index;
    const std::type_info* type;
    const char* name;
  };

  explicit PrototypeFields(const QDX_FieldsEnumerator& prototype) { prototype.EnumerateFields(*this); }

  void AddField(const std::type_info& type, const char* name, std::uint32_t index) override {
    const char* text = name ? name : "";
    if (m_More) {
      m_More->insert_or_assign(index, QDX_FieldsList::Field{&type, text});
      return;
    }
    std::size_t at = 0;
    while (at < m_Count && m_Fields[at].index < index) ++at;
    const bool replaces = at < m_Count && m_Fields[at].index == index;
    const std::size_t length = std::strlen(text);
    if ((!replaces && m_Count == kMaxFields) || length >= kNameRoom - m_NameFill) {
      m_More.emplace();
      for (std::size_t i = 0; i < m_Count; ++i)
        m_More->emplace(m_Fields[i].index, QDX_FieldsList::Field{m_Fields[i].type, m_Fields[i].name});
      m_More->insert_or_assign(index, QDX_FieldsList::Field{&type, text});
      return;
    }
    if (!replaces) {
      for (std::size_t i = m_Count; i > at; --i) m_Fields[i] = m_Fields[i - 1];
      ++m_Count;
    }
    char* kept = m_Names + m_NameFill;
    std::memcpy(kept, text, length + 1);
    m_NameFill += length + 1;
    m_Fields[at] = Field{index, &type, kept};
  }

  std::size_t Count() const { return m_More ? m_More->size() : m_Count; }
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    if (m_More) {
      for (const auto& [index, field] : *m_More) fn(index, *field.type, field.name.c_str());
    } else {
      for (std::size_t i = 0; i < m_Count; ++i) fn(m_Fields[i].index, *m_Fields[i].type, m_Fields[i].name);
    }
  }

 private:
  static constexpr std::size_t kMaxFields = 8;
  static constexpr std::size_t kNameRoom = 256;
  Field m_Fields[kMaxFields];
  std::size_t m_Count = 0;
  char m_Names[kNameRoom];
  std::size_t m_NameFill = 0;
  std::optional<std::map<std::uint32_t, QDX_FieldsList::Field>> m_More;
};

// A bundle holds its code-file folder itself and its columns in place (a
// vector only past the few a record has): made and closed for every run of
// text, so nothing is allocated here that need not be.
class QDX_OutBundle_Impl final : public QDX_OutBundle2 {
 public:
  QDX_OutBundle_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutFolder> folder,
                     const PrototypeFields& fields)
      : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {
    m_Count = fields.Count();
    if (m_Count > kInline) {
      m_More.resize(m_Count);
      m_Columns = m_More.data();
    }
    std::size_t i = 0;
    fields.ForEach([&](std::uint32_t index, const std::type_info& type, const char* name) {
      m_Columns[i].index = index;
      m_Columns[i].stream.Adopt(MakeValueStream(m_Owner, *m_Folder, type, name, 0));
      ++i;
    });
  }

  void WriteRecord(const QDX_OutRecord& record) override {
    for (std::size_t i = 0; i < m_Count; ++i) record.WriteField(m_Columns[i].index, m_Columns[i].stream.get());
  }

 protected:
  void Finish() override {
    for (std::size_t i = 0; i < m_Count; ++i) m_Columns[i].stream.Reset();
    m_Folder->Close();
    m_Folder.reset();
    m_Owner.Reset();
  }

 private:
  ~QDX_OutBundle_Impl() override = default;

  struct Column {
    std::uint32_t index = 0;
    ReferredPtr<QDX_OutStream2> stream;
  };
  static constexpr std::size_t kInline = 6;

  ReferredPtr<QDX_OutContainer> m_Owner;
  std::unique_ptr<CF_OutFolder> m_Folder;
  Column m_Inline[kInline];
  std::vector<Column> m_More;
  Column* m_Columns = m_Inline;
  std::size_t m_Count = 0;
};

}  // namespace

QDX_OutFolder_Impl::QDX_OutFolder_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutFolder> folder)
    : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {}

void QDX_OutFolder_Impl::ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t number) {
  ReferredPtr<QDX_OutFolder2> folder;
  CreateSubFolder(folder, name, number);
  processor.Process(*folder);
  folder.Reset();
}

void QDX_OutFolder_Impl::ProcessStream(QDX_OutStreamProcessor& processor, const std::type_info& elementType,
                                       const char* name, std::uint32_t number) {
  ReferredPtr<QDX_OutStream2> stream;
  CreateValueStream(stream, elementType, name, number);
  processor.Process(*stream);
  stream.Reset();
}

void QDX_OutFolder_Impl::ProcessBundle(QDX_OutBundleProcessor& processor, const QDX_FieldsEnumerator& prototype,
                                       const char* name, std::uint32_t number) {
  ReferredPtr<QDX_OutBundle2> bundle;
  CreateBundle(bundle, prototype, name, number);
  processor.Process(*bundle);
  bundle.Reset();
}

void QDX_OutFolder_Impl::Renumber(const std::uint32_t* table, std::uint32_t tableSize) {
  m_Folder->Renumber(std::span<const std::uint32_t>(table, tableSize));
}

void QDX_OutFolder_Impl::CreateSubFolder(ReferredPtr<QDX_OutFolder2>& out, const char* name, std::uint32_t number) {
  std::unique_ptr<CF_OutFolder> folder = m_Folder->CreateFolder(name, number);
  out.Adopt(new QDX_OutFolder_Impl(m_Owner, std::move(folder)));
}

void QDX_OutFolder_Impl::CreateValueStream(ReferredPtr<QDX_OutStream2>& out, const std::type_info& elementType,
                                           const char* name, std::uint32_t number) {
  out.Adopt(MakeValueStream(m_Owner, *m_Folder, elementType, name, number));
}

void QDX_OutFolder_Impl::CreateBundle(ReferredPtr<QDX_OutBundle2>& out, const QDX_FieldsEnumerator& prototype,
                                      const char* name, std::uint32_t number) {
  std::unique_ptr<CF_OutFolder> folder = m_Folder->CreateFolder(name, number);
  const PrototypeFields fields(prototype);
  out.Adopt(new QDX_OutBundle_Impl(m_Owner, std::move(folder), fields));
}

void QDX_OutFolder_Impl::Finish() {
  m_Folder->Close();
  m_Folder.reset();
  m_Owner.Reset();
}

void QDX_CreateRootFolder(ReferredPtr<QDX_OutFolder2>& out, const std::shared_ptr<CF_OLEOutStorage>& storage) {
  std::unique_ptr<CF_OutFolder> root = CreateRootFolder(storage);
  ReferredPtr<QDX_OutContainer> owner(new QDX_OutContainer(storage));
  out.Adopt(new QDX_OutFolder_Impl(owner, std::move(root)));
  owner.Reset();  // the tree is the container's only holder now
}
