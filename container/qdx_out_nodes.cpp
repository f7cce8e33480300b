#include "container/qdx_out_nodes.h"

#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "container/cf_ole_out_stream.h"
#include "container/little_endian.h"

namespace {

// A value stream's bytes, held back in the node until they would pass N or
// the stream closes, then handed on in one write; from then on every write
// goes straight on. Held this far, nothing of them could have left the code
// file's stream yet (it keeps a stream's first kFrontSize bytes in front of
// its chunks, and a write there can fail only on a stream closed or failed
// before), so holding them changes no byte of the code file, no order of its
// chunks and no failure: it only saves a call per value into the code file.
template <std::uint32_t N>
class HeldBytes {
 public:
  static_assert(N < CF_OLEOutStream::kFrontSize, "held bytes must stay inside the code file's front");

  explicit HeldBytes(std::unique_ptr<CF_OutStream> stream) : m_Stream(std::move(stream)) {}

  void Write(const void* data, std::uint32_t count) {
    if (Fits(count)) {
      std::memcpy(m_Bytes + m_Fill, data, count);
      m_Fill += count;
      return;
    }
    PassOn();
    m_Stream->Write(data, count);
  }
  // Room for n more bytes in place, or null once they would pass N.
  unsigned char* Room(std::uint32_t n) { return Fits(n) ? m_Bytes + m_Fill : nullptr; }
  void Used(std::uint32_t n) { m_Fill += n; }

  void Close() {
    PassOn();
    m_Stream->Close();
    m_Stream.reset();
  }

 private:
  // m_Fill never passes N; said so, for the compiler's bounds checks.
  bool Fits(std::uint32_t n) const { return !m_Through && m_Fill <= N && n <= N - m_Fill; }

  void PassOn() {
    m_Through = true;
    if (m_Fill == 0) return;
    const std::uint32_t fill = m_Fill;
    m_Fill = 0;
    m_Stream->Write(m_Bytes, fill);
  }

  std::unique_ptr<CF_OutStream> m_Stream;
  std::uint32_t m_Fill = 0;
  bool m_Through = false;
  unsigned char m_Bytes[N];
};

// The stored little-endian form of one arithmetic value.
template <typename U>
void PutOne(unsigned char* bytes, const U& value) {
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

constexpr std::uint32_t kGather = 512;

// The held bytes as an OutStream, for a Variant's stored form.
template <typename Out>
class VariantSink final : public OutStream {
 public:
  explicit VariantSink(Out& out) : m_Out(out) {}
  void Write(const void* buffer, std::uint32_t count) override { m_Out.Write(buffer, count); }

 private:
  Out& m_Out;
};

// Writes values of T in their stored form to out (HeldBytes or another
// byte sink with Write).
template <typename T, typename Out>
[[gnu::noinline]] void WriteValues(Out& out, const T* values, std::uint32_t count) {
  if (count == 0) return;
  if constexpr (std::is_void_v<T>) {
    out.Write(values, count);
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (count == 1) {  // a record's field
      unsigned char one[sizeof(T)];
      PutOne(one, *values);
      out.Write(one, sizeof(T));
      return;
    }
    // Gathered, so a text of units is a few writes, not one per unit.
    unsigned char buffer[kGather];
    std::uint32_t fill = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (fill + sizeof(T) > kGather) {
        out.Write(buffer, fill);
        fill = 0;
      }
      PutOne(buffer + fill, values[i]);
      fill += sizeof(T);
    }
    out.Write(buffer, fill);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      const T& value = values[i];
      if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string>) {
        if (value.size() > std::numeric_limits<std::uint16_t>::max()) {
          ThrowFilterException("A string of %lu units is too long for the container",
                               static_cast<unsigned long>(value.size()));
        }
        const auto n = static_cast<std::uint16_t>(value.size());
        unsigned char head[2];
        PutU16(head, n);
        out.Write(head, 2);
        if constexpr (std::is_same_v<T, std::string>) {
          if (n) out.Write(value.data(), n);
        } else {
          unsigned char buffer[kGather];
          std::uint32_t fill = 0;
          for (std::size_t k = 0; k < n; ++k) {
            if (fill == kGather) {
              out.Write(buffer, fill);
              fill = 0;
            }
            PutU16(buffer + fill, value[k]);
            fill += 2;
          }
          if (fill) out.Write(buffer, fill);
        }
      } else {
        static_assert(std::is_same_v<T, Variant>);
        VariantSink<Out> sink(out);
        value.Write(sink);
      }
    }
  }
}

// One arithmetic value into the held bytes in place: a record's field, the
// node layer's most frequent write; anything else through WriteValues.
template <typename T, typename Out>
inline void WriteValuesFast(Out& out, const T* values, std::uint32_t count) {
  if constexpr (std::is_arithmetic_v<T>) {
    if (count == 1) {
      if (unsigned char* room = out.Room(sizeof(T))) {
        PutOne(room, *values);
        out.Used(sizeof(T));
        return;
      }
    }
  }
  WriteValues<T>(out, values, count);
}

// A stream's first bytes: its element type's code.
template <typename T, typename Out>
void WriteTypeCode(Out& out) {
  unsigned char head[2];
  PutU16(head, QDX_TypeCode<T>::value);
  out.Write(head, 2);
}

// Room for a text of about a hundred units and its type code.
constexpr std::uint32_t kStreamHeld = 256;

template <typename T>
class QDX_Out_Impl final : public QDX_Out<T>, public QDX_OutStream2 {
 public:
  QDX_Out_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutStream> stream)
      : m_Owner(std::move(owner)), m_Bytes(std::move(stream)) {
    WriteTypeCode<T>(m_Bytes);
  }

  void Write(const T* values, std::uint32_t count) override { WriteValuesFast<T>(m_Bytes, values, count); }

 protected:
  void Finish() override {
    m_Bytes.Close();
    m_Owner.Reset();
  }

 private:
  ~QDX_Out_Impl() override = default;

  ReferredPtr<QDX_OutContainer> m_Owner;
  HeldBytes<kStreamHeld> m_Bytes;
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
  return QDX_VisitTypeCode(QDX_TypeCodeOf(elementType), MakeStream{owner, stream});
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

// Room in a bundle's column for a few records' fields and the type code.
constexpr std::uint32_t kColumnHeld = 64;

// A column of a bundle: its value stream kept in the bundle itself, not a
// node of its own (no allocation, no reference count), closed by the bundle.
template <typename T>
class BundleColumn final : public QDX_Out<T> {
 public:
  explicit BundleColumn(std::unique_ptr<CF_OutStream> stream) : m_Bytes(std::move(stream)) {
    WriteTypeCode<T>(m_Bytes);
  }
  void Write(const T* values, std::uint32_t count) override { WriteValuesFast<T>(m_Bytes, values, count); }
  HeldBytes<kColumnHeld>& Bytes() { return m_Bytes; }

 private:
  HeldBytes<kColumnHeld> m_Bytes;
};

// A bundle holds its code-file folder itself and its columns in place (an
// array only past the few a record has): made and closed for every run of
// text, so nothing is allocated here that need not be.
class QDX_OutBundle_Impl final : public QDX_OutBundle2 {
 public:
  QDX_OutBundle_Impl(ReferredPtr<QDX_OutContainer> owner, std::unique_ptr<CF_OutFolder> folder,
                     const PrototypeFields& fields)
      : m_Owner(std::move(owner)), m_Folder(std::move(folder)) {
    const std::size_t count = fields.Count();
    if (count > kInline) {
      m_More = std::make_unique<Column[]>(count);
      m_Columns = m_More.get();
    }
    fields.ForEach([&](std::uint32_t index, const std::type_info& type, const char* name) {
      Column& column = m_Columns[m_Count];
      std::unique_ptr<CF_OutStream> stream = m_Folder->CreateStream(name, 0, kCF_Choose);
      QDX_VisitTypeCode(QDX_TypeCodeOf(type), MakeColumn{column, stream});
      column.index = index;
      ++m_Count;
    });
  }

  void WriteRecord(const QDX_OutRecord& record) override {
    for (std::size_t i = 0; i < m_Count; ++i) record.WriteField(m_Columns[i].index, m_Columns[i].stream);
  }

  void WriteLongs(const std::int32_t* values, std::uint32_t count) override {
    for (std::size_t i = 0; i < m_Count; ++i) {
      Column& column = m_Columns[i];
      if (column.index >= count) continue;
      if (column.code != QDX_TypeCode<std::int32_t>::value) {
        QDX_WriteValue(column.stream, values[column.index]);  // refused
        continue;
      }
      WriteValuesFast<std::int32_t>(*column.bytes, &values[column.index], 1);
    }
  }

 protected:
  // The columns in field order, then the folder; a column not closed when
  // one fails is dropped with the bundle and leaves the code file failed.
  void Finish() override {
    for (std::size_t i = 0; i < m_Count; ++i) m_Columns[i].bytes->Close();
    m_Folder->Close();
    m_Folder.reset();
    m_Owner.Reset();
  }

 private:
  ~QDX_OutBundle_Impl() override = default;

  using AnyColumn = BundleColumn<std::int32_t>;  // every BundleColumn<T> has its size
  struct Column {
    Column() = default;
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;
    ~Column() {
      if (stream) stream->~QDX_OutStream();
    }
    std::uint32_t index = 0;
    std::uint16_t code = 0;            // its element type's code
    QDX_OutStream* stream = nullptr;  // the BundleColumn built in space
    HeldBytes<kColumnHeld>* bytes = nullptr;
    alignas(AnyColumn) unsigned char space[sizeof(AnyColumn)];
  };
  struct MakeColumn {
    Column& column;
    std::unique_ptr<CF_OutStream>& stream;
    template <typename T>
    void operator()() const {
      static_assert(sizeof(BundleColumn<T>) <= sizeof(column.space) && alignof(BundleColumn<T>) <= alignof(AnyColumn));
      auto* made = new (column.space) BundleColumn<T>(std::move(stream));
      column.stream = made;
      column.bytes = &made->Bytes();
      column.code = QDX_TypeCode<T>::value;
    }
  };
  static constexpr std::size_t kInline = 6;

  ReferredPtr<QDX_OutContainer> m_Owner;
  std::unique_ptr<CF_OutFolder> m_Folder;
  Column m_Inline[kInline];
  std::unique_ptr<Column[]> m_More;
  Column* m_Columns = m_Inline;
  std::size_t m_Count = 0;
};

}  // namespace

void QDX_OutBundle::WriteLongs(const std::int32_t* values, std::uint32_t count) {
  // Its fields are named by the bundle's prototype; it names none itself.
  struct Longs final : QDX_OutRecord {
    Longs(const std::int32_t* v, std::uint32_t n) : values(v), count(n) {}
    void EnumerateFields(QDX_FieldReceiver&) const override {}
    void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
      if (index < count) QDX_WriteValue(stream, values[index]);
    }
    const std::int32_t* values;
    std::uint32_t count;
  };
  WriteRecord(Longs(values, count));
}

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
