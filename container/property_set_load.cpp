// The reading side of PropertySet: one section of a property-set stream,
// every read checked against the stream's length before anything is
// allocated for it. Offsets of the id/offset table may all point at one
// value, so the counted values together are also held to the stream's
// length: a well-formed set stores each value once and always fits.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/mem_file.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "container/property_set.h"
#include "platform/win/unicode.h"

namespace {

// Keeps its own position beside the file's, so a read is checked against m_Size before the file is
// touched. Move only through SeekTo, or the two positions drift apart.
class SectionReader {
 public:
  SectionReader(InFile& in, std::uint32_t size, const std::u16string& name) : m_In(in), m_Size(size), m_Name(name) {}

  [[noreturn]] void Fail() const {
    // The name begins with a control character, which a message cannot show.
    std::string narrow;
    for (const char c : win::Utf16ToUtf8(m_Name)) {
      // The cast keeps UTF-8 bytes of 0x80 and above, which a signed char would make negative and
      // drop.
      if (static_cast<unsigned char>(c) >= 0x20) narrow += c;
    }
    ThrowFilterException("Can not read the stream %s", narrow.c_str());
  }

  void SeekTo(std::uint64_t position) {
    if (position > m_Size) Fail();
    m_In.Seek(static_cast<std::int32_t>(static_cast<std::uint32_t>(position)), kSeekBegin);
    m_Position = position;
  }

  void Read(void* buffer, std::uint32_t count) {
    // The minimum keeps the unsigned subtraction from wrapping. With a size of 100 and a position
    // of 96, a count of 4 passes and 5 fails.
    if (count > m_Size - std::min<std::uint64_t>(m_Position, m_Size)) Fail();
    auto* p = static_cast<unsigned char*>(buffer);
    std::uint32_t got = 0;
    // The file may return less than asked, so the loop goes on until count is reached; a read of
    // zero bytes fails.
    while (got < count) {
      const std::uint32_t n = m_In.Read(p + got, count - got);
      if (n == 0) Fail();
      got += n;
    }
    m_Position += count;
  }

  std::uint32_t U32() {
    unsigned char b[4];
    Read(b, 4);
    return GetU32(b);
  }

  // A counted value: its length is checked against what the stream still
  // holds, and charged against what all counted values may take together.
  std::vector<unsigned char> Bytes(std::uint32_t count) {
    if (count > m_Size - std::min<std::uint64_t>(m_Position, m_Size)) Fail();
    // Example: in a 200-byte stream, two table entries point at the same 110-byte text. The first
    // leaves a budget of 90, so the second throws although its bytes are there.
    if (count > m_Budget) ThrowFilterException("The code file is corrupt");
    m_Budget -= count;
    std::vector<unsigned char> data(count);
    if (count) Read(data.data(), count);
    return data;
  }

  std::uint64_t Position() const { return m_Position; }

 private:
  InFile& m_In;
  std::uint64_t m_Size;
  std::uint64_t m_Position = 0;
  // Initialized from m_Size, so it must stay declared after it.
  std::uint64_t m_Budget = m_Size;
  const std::u16string& m_Name;
};

// Builds a value from n little-endian bytes, last byte first: FE FF gives 0xFFFE, which as an
// int16_t is -2. n must equal sizeof(T), and the memcpy picks the low bytes of bits only on a
// little-endian machine.
template <typename T>
T FromBits(const unsigned char* p, std::size_t n) {
  T v{};
  std::uint64_t bits = 0;
  for (std::size_t i = n; i-- > 0;) bits = (bits << 8) | p[i];
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

Variant CharArray(const std::vector<unsigned char>& bytes, std::uint16_t tag, std::size_t byteSize) {
  return Variant::Array(tag, bytes.data(), static_cast<std::uint32_t>(byteSize));
}

}  // namespace

void PropertySet::Load(OLEStorage storage) {
  OLEStream stream(storage, m_StreamName.c_str(), kOleReadMode);
  LoadFrom(stream, stream.GetSize());
}

// Reads the fixed header, then follows each id/offset entry to its value. Converted values go
// straight into the map; the others gather in block and become one property only after the loop,
// so a throw midway loses them.
void PropertySet::LoadFrom(InFile& in, std::uint32_t size) {
  SectionReader r(in, size, m_StreamName);
  m_Properties.clear();
  MemFile block;
  unsigned char zero[4] = {};
  // Holds the place of the record count, which is known only after the loop.
  block.Write(zero, 4);
  std::uint32_t collected = 0;

  r.SeekTo(0);
  unsigned char header[28];
  r.Read(header, sizeof header);
  unsigned char section[20];
  r.Read(section, sizeof section);
  MemFile id_bytes;
  id_bytes.Write(section, 16);
  id_bytes.Seek(0, kSeekBegin);
  m_Stat.Read(id_bytes);
  // Kept in 64 bits, so that adding a 32-bit offset below cannot wrap round and slip past the
  // check in SeekTo.
  const std::uint64_t start = GetU32(section + 16);
  r.SeekTo(start);
  r.U32();  // section size: not used
  const std::uint32_t count = r.U32();

  for (std::uint32_t i = 0; i < count; ++i) {
    // The table follows the size and count words, so entry 2 is at start + 24. Reading a value
    // moves the position, hence a seek for each entry. A count too large for the stream ends in
    // Fail.
    r.SeekTo(start + 8 + 8 * static_cast<std::uint64_t>(i));
    const std::uint32_t id = r.U32();
    const std::uint32_t offset = r.U32();
    r.SeekTo(start + offset);
    const std::uint32_t vt = r.U32();
    unsigned char v[8] = {};
    Variant value;
    bool kept = true;
    if (id == 0) {
      // Property 0 has no type word: the word just read is the value itself.
      value = Variant(vt);
    } else {
      switch (vt) {
        case 0:
          break;
        case 2:
          r.Read(v, 2);
          value = Variant(FromBits<std::int16_t>(v, 2));
          break;
        case 3:
          r.Read(v, 4);
          value = Variant(FromBits<std::int32_t>(v, 4));
          break;
        case 4:
          r.Read(v, 4);
          value = Variant(FromBits<float>(v, 4));
          break;
        case 5:
          r.Read(v, 8);
          value = Variant(FromBits<double>(v, 8));
          break;
        case 11:
          r.Read(v, 1);
          value = Variant(v[0] != 0);
          break;
        case 16:
          r.Read(v, 1);
          value = Variant(static_cast<char>(v[0]));
          break;
        case 18:
          r.Read(v, 2);
          value = Variant(FromBits<std::uint16_t>(v, 2));
          break;
        case 19:
          r.Read(v, 4);
          value = Variant(FromBits<std::uint32_t>(v, 4));
          break;
        case 30: {
          const std::vector<unsigned char> text = r.Bytes(r.U32());
          value = CharArray(text, Variant::kCharArray, text.size());
          break;
        }
        case 31: {
          // The length counts bytes; an odd last byte is read and dropped.
          const std::vector<unsigned char> text = r.Bytes(r.U32());
          // A length of 7 gives 7 / 2 * 2 = 6 bytes, three units, though all 7 were read and
          // charged.
          value = CharArray(text, Variant::kWCharArray, text.size() / 2 * 2);
          break;
        }
        default: {
          kept = false;
          ++collected;
          unsigned char word[4];
          PutU32(word, id);
          block.Write(word, 4);
          if (vt == 64) {
            PutU32(word, vt);
            block.Write(word, 4);
            CharArray(r.Bytes(8), Variant::kCharArray, 8).Write(block);
          } else if (vt == 71) {
            PutU32(word, vt);
            block.Write(word, 4);
            const std::vector<unsigned char> data = r.Bytes(r.U32());
            CharArray(data, Variant::kCharArray, data.size()).Write(block);
          } else {
            // The length of such a value is not known here, so the record keeps just the id, with
            // type 0 and an empty Variant.
            PutU32(word, 0);
            block.Write(word, 4);
            Variant().Write(block);
          }
          break;
        }
      }
    }
    if (kept) m_Properties.insert_or_assign(id, Property(id, value));
  }

  if (collected) {
    // Gives 1 to 4, never 0: a block of 30 bytes gets 2 zero bytes, one of 32 gets 4.
    const std::uint32_t pad = 4 - block.GetSize() % 4;
    block.Write(zero, pad);
    unsigned char word[4];
    PutU32(word, collected);
    block.Seek(0, kSeekBegin);
    block.Write(word, 4);
    m_Properties.insert_or_assign(
        kRawPropertiesId,
        Property(kRawPropertiesId, Variant::Array(Variant::kULongArray, block.GetData(), block.GetSize())));
  }
}
