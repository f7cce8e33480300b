#include "container/qdx_out_nodes.h"

#include <bit>
#include <limits>
#include <type_traits>
#include <string>
#include <utility>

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
        std::string bytes(2u * n, '\0');
        for (std::size_t i = 0; i < n; ++i) PutU16(reinterpret_cast<unsigned char*>(&bytes[2 * i]), value[i]);
        if (n) m_Stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      }
    } else if constexpr (std::is_same_v<U, Variant>) {
      value.Write(*m_Stream);
    } else if constexpr (std::is_same_v<U, bool>) {
      const unsigned char b = value ? 1 : 0;
      m_Stream->Write(&b, 1);
    } else {
      static_assert(std::is_arithmetic_v<U>);
      unsigned char bytes[sizeof(U)];
      if constexpr (sizeof(U) == 1) {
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
      m_Stream->Write(bytes, sizeof(U));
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

class QDX_OutBundle_Impl final : public QDX_OutBundle2 {
 public:
  QDX_OutBundle_Impl(ReferredPtr<QDX_OutContainer> owner, ReferredPtr<QDX_OutFolder2> folder,
                     const QDX_FieldsEnumerator& prototype)
      : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {
    QDX_FieldsList fields(&prototype);
    for (const auto& [index, field] : fields.Fields()) {
      ReferredPtr<QDX_OutStream2> column;
      m_Folder->CreateValueStream(column, *field.type, field.name.c_str(), 0);
      m_Columns.emplace(index, std::move(column));
    }
  }

  void WriteRecord(const QDX_OutRecord& record) override {
    for (auto& [index, column] : m_Columns) record.WriteField(index, column.get());
  }

 protected:
  void Finish() override {
    for (auto& [index, column] : m_Columns) column.Reset();
    m_Folder.Reset();
    m_Owner.Reset();
  }

 private:
  ~QDX_OutBundle_Impl() override = default;
  ReferredPtr<QDX_OutContainer> m_Owner;
  ReferredPtr<QDX_OutFolder2> m_Folder;
  std::map<std::uint32_t, ReferredPtr<QDX_OutStream2>> m_Columns;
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
  std::unique_ptr<CF_OutStream> stream = m_Folder->CreateStream(name, number, kCF_Choose);
  const std::uint16_t code = QDX_TypeCodeOf(elementType);
  unsigned char head[2];
  PutU16(head, code);
  stream->Write(head, 2);
  out.Adopt(QDX_VisitTypeCode(code, MakeStream{m_Owner, stream}));
}

void QDX_OutFolder_Impl::CreateBundle(ReferredPtr<QDX_OutBundle2>& out, const QDX_FieldsEnumerator& prototype,
                                      const char* name, std::uint32_t number) {
  ReferredPtr<QDX_OutFolder2> folder;
  CreateSubFolder(folder, name, number);
  out.Adopt(new QDX_OutBundle_Impl(m_Owner, folder, prototype));
  folder.Reset();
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
