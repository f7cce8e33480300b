/*
 * Decodes little-endian 32-bit values and length-prefixed UTF-16 strings into the import's fields,
 * with the texts put into the strings map and their references kept. The bytes are gathered in
 * memory, then read section by section in one fixed order, where version and build decide which
 * sections exist and how wide their records are. No section carries a name, so one value read too
 * many or too few shifts everything after it. Data that ends between two values stops the reading
 * and keeps what was filled so far, while a cut value or an impossible count throws.
 */
#include "import/engine/private_data_reader.h"

#include <string>

#include "container/filter_exception.h"
#include "container/little_endian.h"

namespace {

constexpr const char* kCorrupt = "The code file is corrupt";
// A length with this value means "no string" and gives -1, unlike a length of 0, which gives the
// reference of the empty string.
constexpr std::uint32_t kNoString = 0xFFFFFFFFu;

// Ends the whole reader: the stream ended where a value was due.
struct EndOfData {};

// A bounds-checked position in the bytes. m_At moves only after a check against Remaining, so it
// never passes the end and the subtraction there cannot wrap. The vector is held by reference and
// must outlive the cursor.
class Cursor {
 public:
  explicit Cursor(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}

  std::uint64_t Remaining() const { return m_Bytes.size() - m_At; }
  // False at the end; a value cut short is damage.
  bool Get(std::uint32_t& value) {
    if (Remaining() == 0) return false;
    if (Remaining() < 4) ThrowFilterException(kCorrupt);
    value = GetU32(&m_Bytes[m_At]);
    m_At += 4;
    return true;
  }
  std::uint32_t Need() {
    std::uint32_t value = 0;
    if (!Get(value)) throw EndOfData{};
    return value;
  }
  // A count of entries of at least minimum bytes each that must all be there.
  std::uint32_t Count(std::uint64_t minimum) {
    const std::uint32_t count = Need();
    // Multiplied in 64 bits: 0x40000000 entries of 16 bytes would come out as 0 in 32 bits and
    // pass. The check also bounds what callers reserve for the entries.
    if (static_cast<std::uint64_t>(count) * minimum > Remaining()) ThrowFilterException(kCorrupt);
    return count;
  }
  std::u16string Units(std::uint32_t n) {
    // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
    if (static_cast<std::uint64_t>(n) * 2 > Remaining()) ThrowFilterException(kCorrupt);
    std::u16string text(n, u'\0');
    for (std::uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(GetU16(&m_Bytes[m_At + 2 * i]));
    m_At += 2ull * n;
    return text;
  }

 private:
  const std::vector<unsigned char>& m_Bytes;
  std::size_t m_At = 0;
};

class Reader {
 public:
  Reader(QDX_PrivateDataFields& fields, QDX_StringsMap& strings, std::uint32_t version, std::int32_t build,
         const std::vector<unsigned char>& bytes)
      : m_Fields(fields), m_Strings(strings), m_Version(version), m_Build(build), m_In(bytes) {}

  // Only the plain end of data is caught here; a FilterException for damage goes on to the caller.
  void Run() {
    try {
      Sections();
    } catch (const EndOfData&) {
    }
  }

 private:
  std::int32_t String() {
    std::uint32_t n = 0;
    // At the end of data a string reads as empty instead of ending the run, so a record already
    // begun is still completed and stored.
    if (!m_In.Get(n)) return Empty();
    if (n == kNoString) return -1;
    if (n == 0) return Empty();
    const std::u16string text = m_In.Units(n);
    return static_cast<std::int32_t>(m_Strings.AddString(text.c_str()));
  }
  std::int32_t Empty() { return static_cast<std::int32_t>(m_Strings.AddString(u"")); }

  void AttrSlots(std::array<std::int32_t, QDX_PrivateAttrIn::kSlotCount>& slots) {
    const std::uint32_t count = PrivateAttrSlotCount(m_Version, m_Build);
    // The 32-slot layout holds 27 strings for slots 0 to 26 and then five more for slots 6 to 10,
    // which replace the first values there. All 32 must be read to stay in step with the stream.
    const std::uint32_t read = count == 32 ? 27 : count;
    for (std::uint32_t k = 0; k < read; ++k) slots[k] = String();
    if (count == 32) {
      for (std::uint32_t k = 6; k <= 10; ++k) slots[k] = String();
    }
  }

  void Quad(std::array<std::int32_t, 4>& values) {
    // Below version 4 the components are strings and the values are references into the strings
    // map; from 4 on they are the numbers themselves.
    if (m_Version < 4) {
      for (auto& v : values) v = String();
      return;
    }
    for (auto& v : values) {
      std::uint32_t raw = 0;
      // The components not reached keep the caller's -1, and the colour is still stored.
      if (!m_In.Get(raw)) return;
      v = static_cast<std::int32_t>(raw);
    }
  }

  void PositionList(QDX_PositionMap& map) {
    // From version 7 on the list takes no bytes at all, not even a count.
    if (m_Version >= 7) return;
    const std::uint32_t values = m_Version == 0 ? 4 : 5;
    // A key and four values make 20 bytes in version 0, a key and five values 24 bytes later. In
    // version 0 the fifth value stays -1.
    const std::uint32_t count = m_In.Count(4ull * (1 + values));
    for (std::uint32_t i = 0; i < count; ++i) {
      QDX_PositionEntry entry;
      entry.m_Key = m_In.Need();
      for (std::uint32_t k = 0; k < values; ++k) entry.m_Values[k] = static_cast<std::int32_t>(m_In.Need());
      // emplace keeps the first entry of a key; a repeated one is read past and dropped.
      map.emplace(entry.m_Key, entry);
    }
  }

  // Appends a counted list to out and, when given, the same values to a second vector, so that one
  // copy can be used up while the other stays whole.
  void Vector(std::vector<std::uint32_t>& out, std::vector<std::uint32_t>* second = nullptr) {
    const std::uint32_t count = m_In.Count(4);
    out.reserve(out.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t v = m_In.Need();
      out.push_back(v);
      if (second) second->push_back(v);
    }
  }

  void Sections() {
    const std::uint32_t slots = PrivateAttrSlotCount(m_Version, m_Build);
    // Key, the two strings and the slots, each string at least its length.
    const std::uint32_t records = m_In.Count(4ull * (1 + 2 + slots));
    for (std::uint32_t i = 0; i < records; ++i) {
      QDX_PrivateAttrIn record;
      record.m_Key = m_In.Need();
      record.m_First = String();
      record.m_Second = String();
      AttrSlots(record.m_Slots);
      m_Fields.m_PrivateAttrs.emplace(record.m_Key, record);
    }

    if (m_Version >= 3 && m_Version <= 6) PositionList(m_Fields.m_EtalonFonts);
    PositionList(m_Fields.m_ObjectPositions);
    if (m_Version >= 2) {
      PositionList(m_Fields.m_TablePositions);
      PositionList(m_Fields.m_MarkerPositions);
      PositionList(m_Fields.m_HyperLinkPositions);
      // The two lists are read in versions 2 to 6 only, so later versions do not raise the mode
      // here.
      if (!m_Fields.m_HyperLinkPositions.empty() || !m_Fields.m_MarkerPositions.empty()) m_Fields.m_AnyKindMode = 1;

      if (m_Version >= 7 && m_Version <= 11) {
        // 24 bytes are the six 32-bit values of one entry.
        const std::uint32_t count = m_In.Count(24);
        m_Fields.m_AllObjects.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          std::array<std::uint32_t, 6> entry{};
          for (auto& v : entry) v = m_In.Need();
          m_Fields.m_AllObjects.push_back(entry);
        }
      }
      Vector(m_Fields.m_InlineKinds, &m_Fields.m_InlineKindQueue);
      Vector(m_Fields.m_IndexEntryQueue);
      Vector(m_Fields.m_IndexMarkUIDs);
      const bool second = m_Version > 2;
      // Version 2 stores a key and one value, 8 bytes, and leaves m_Second at -1; later versions
      // add the second value, 12 bytes.
      const std::uint32_t tables = m_In.Count(second ? 12 : 8);
      for (std::uint32_t i = 0; i < tables; ++i) {
        const std::uint32_t key = m_In.Need();
        QDX_TableInfoEntry entry;
        entry.m_First = static_cast<std::int32_t>(m_In.Need());
        if (second) entry.m_Second = static_cast<std::int32_t>(m_In.Need());
        m_Fields.m_TableInfo.emplace(key, entry);
      }
    }

    // 16 bytes are the name and three components at four bytes each, which also holds as a minimum
    // where the components are strings.
    const std::uint32_t rgb = m_In.Count(16);
    for (std::uint32_t i = 0; i < rgb; ++i) {
      const std::int32_t name = String();
      std::array<std::int32_t, 3> values{-1, -1, -1};
      if (m_Version >= 4) {
        for (auto& v : values) {
          std::uint32_t raw = 0;
          if (!m_In.Get(raw)) break;
          v = static_cast<std::int32_t>(raw);
        }
      } else {
        for (auto& v : values) v = String();
      }
      m_Fields.m_RgbColours.emplace(name, values);
    }
    const std::uint32_t cmyk = m_In.Count(20);
    for (std::uint32_t i = 0; i < cmyk; ++i) {
      const std::int32_t name = String();
      std::array<std::int32_t, 4> values{-1, -1, -1, -1};
      Quad(values);
      m_Fields.m_CmykColours.emplace(name, values);
    }

    if (m_Version > 8) {
      m_Fields.m_ParagraphTotal = m_In.Need();
      Vector(m_Fields.m_FootnoteUIDs);
    }
    if (m_Version > 13) {
      const std::uint32_t count = m_In.Count(8);
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t key = m_In.Need();
        // The key is read in a statement of its own because the order in which arguments are
        // evaluated is not fixed; two reads inside this call could swap key and value.
        m_Fields.m_InlineIds.emplace(key, m_In.Need());
      }
    }
    // This section hangs on the build alone, so an unknown build of -1 leaves it unread.
    if (m_Build >= 229) Vector(m_Fields.m_EndnoteUIDs);
  }

  QDX_PrivateDataFields& m_Fields;
  QDX_StringsMap& m_Strings;
  std::uint32_t m_Version;
  std::int32_t m_Build;
  Cursor m_In;
};

}  // namespace

// The tests run upwards and the first that fits decides, so 146 and 147 must stay above the test
// for 149: build 147 gives 32, build 148 gives 27. Up to version 4 the build plays no part.
std::uint32_t PrivateAttrSlotCount(std::uint32_t version, std::int32_t build) {
  if (version <= 2) return 14;
  if (version <= 4) return 22;
  if (build < 129) return 25;  // also -1: no build known
  if (build == 146 || build == 147) return 32;
  if (build <= 149) return 27;
  if (build == 150) return 28;
  if (build <= 185) return 37;
  if (build <= 190) return 38;
  if (build <= 199) return 40;
  return 41;
}

void ReadPrivateData(QDX_PrivateDataFields& fields, QDX_StringsMap& strings, std::uint32_t version,
                     std::int32_t build, const std::vector<unsigned char>& bytes) {
  // The fields are not cleared first: lists grow by what is read, and map keys already present
  // keep their old entry.
  Reader(fields, strings, version, build, bytes).Run();
}

void ReadPrivateData(QDX_PrivateDataFields& fields, QDX_StringsMap& strings, std::uint32_t version,
                     std::int32_t build, InStream& stream) {
  // The stream's own size bounds what it gives; nothing is asked of it by
  // a count read from it.
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (;;) {
    const std::uint32_t n = stream.Read(chunk, sizeof chunk);
    // 0 is the end of the stream. A result above the chunk size cannot be a count of bytes read,
    // and ends the loop before insert would read past the chunk.
    if (n == 0 || n > sizeof chunk) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ReadPrivateData(fields, strings, version, build, bytes);
}
