/*
 * Keeps properties in a map keyed by id and writes them as a property set stream with one section.
 * SaveTo lays the stream out in a Bytes buffer, because the offsets and sizes near its start are
 * known only after the values, and patches those in later. Records packed inside the property
 * kRawPropertiesId are unpacked by RawRecords and written first, then the other properties in map
 * order. Save puts the finished bytes into a named stream of a storage.
 */
#include "container/property_set.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/mem_file.h"
#include "container/ole_storage.h"
#include "container/ole_stream.h"

namespace {

// VT codes of the stored values.
constexpr std::uint32_t kVT_Empty = 0;
constexpr std::uint32_t kVT_I2 = 2;
constexpr std::uint32_t kVT_I4 = 3;
constexpr std::uint32_t kVT_R4 = 4;
constexpr std::uint32_t kVT_R8 = 5;
constexpr std::uint32_t kVT_Bool = 11;
constexpr std::uint32_t kVT_I1 = 16;
constexpr std::uint32_t kVT_UI2 = 18;
constexpr std::uint32_t kVT_UI4 = 19;
constexpr std::uint32_t kVT_LPStr = 30;
constexpr std::uint32_t kVT_LPWStr = 31;
constexpr std::uint32_t kVT_FileTime = 64;
constexpr std::uint32_t kVT_CF = 71;

// The header fields before the section add up to this: 2 + 2 + 4 + 16 + 4 + 16 + 4 bytes. Value
// offsets count from here.
constexpr std::uint32_t kSectionStart = 48;

// Output buffer that grows at its end. PutU32At overwrites four bytes that must already be there,
// so space for later values is reserved with Zeros.
class Bytes {
 public:
  void U16(std::uint16_t v) {
    unsigned char b[2];
    PutU16(b, v);
    Raw(b, 2);
  }
  void U32(std::uint32_t v) {
    unsigned char b[4];
    PutU32(b, v);
    Raw(b, 4);
  }
  void Raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    m_Data.insert(m_Data.end(), c, c + n);
  }
  void Zeros(std::size_t n) { m_Data.insert(m_Data.end(), n, 0); }
  // A size of 10 gets 2 zero bytes; for 12 the outer remainder turns 4 into 0. Since the section
  // starts at a multiple of 4, offsets counted from it are aligned as well.
  void PadTo4() { Zeros((4 - m_Data.size() % 4) % 4); }
  void PutU32At(std::size_t at, std::uint32_t v) { PutU32(m_Data.data() + at, v); }
  std::size_t Size() const { return m_Data.size(); }
  const std::vector<unsigned char>& Data() const { return m_Data; }

 private:
  std::vector<unsigned char> m_Data;
};

struct RawRecord {
  std::uint32_t id;
  std::uint32_t vt;
  Variant value;
};

// The complete raw records of property 0xFFFF8001. A record that cannot be
// read whole (or a FILETIME with fewer than 8 bytes) ends them.
std::vector<RawRecord> RawRecords(const Variant& value) {
  std::vector<RawRecord> records;
  if (value.GetTag() != Variant::kULongArray) return records;
  MemFile block;
  // The array's bytes go through a MemFile so that Variant::Read can take its value from them as
  // from a stream. The block holds a count, then for each record an id, a type code and a value.
  block.Write(value.GetData(), value.GetByteSize());
  block.Seek(0, kSeekBegin);
  unsigned char word[4];
  if (block.Read(word, 4) != 4) return records;
  const std::uint32_t n = GetU32(word);
  // The count comes from the data, so it reserves no memory, and a count too high just ends at the
  // first record that cannot be read.
  for (std::uint32_t i = 0; i < n; ++i) {
    unsigned char head[8];
    if (block.Read(head, 8) != 8) break;
    RawRecord r{GetU32(head), GetU32(head + 4), Variant()};
    if (!r.value.Read(block)) break;
    // SaveTo copies 8 bytes of a FILETIME without looking at its length, so a shorter value must
    // not get past here.
    if (r.vt == kVT_FileTime && (!r.value.IsArray() || r.value.GetByteSize() < 8)) break;
    records.push_back(std::move(r));
  }
  return records;
}

// Units of a zero-terminated text held in an array of `width`-byte units,
// with the terminator; a text without one counts as if it had it.
std::uint32_t TextUnits(const Variant& v, std::uint32_t width) {
  const std::uint32_t units = v.GetByteSize() / width;
  const unsigned char* p = v.GetData();
  for (std::uint32_t i = 0; i < units; ++i) {
    bool zero = true;
    for (std::uint32_t b = 0; b < width; ++b) zero = zero && p[i * width + b] == 0;
    // With width 2, the bytes 41 00 00 00 give 2: one unit of text and the terminator. The bytes
    // 41 00 alone give 2 as well, through the return below.
    if (zero) return i + 1;
  }
  return units + 1;
}

void WriteText(Bytes& out, const Variant& v, std::uint32_t vt, std::uint32_t width) {
  out.U32(vt);
  // An array without room for one unit is written as length 0, with no terminator.
  if (v.GetByteSize() < width) {
    out.U32(0);
    return;
  }
  const std::uint32_t units = TextUnits(v, width);
  out.U32(units * width);
  // TextUnits may count one unit more than the array holds, so the copy is limited to what is
  // there and zeros supply the rest: "ab" without a terminator gives units 3, held 2 and one zero
  // byte.
  const std::uint32_t held = std::min(units, v.GetByteSize() / width) * width;
  out.Raw(v.GetData(), held);
  out.Zeros(units * width - held);
}

// Writes a type code and the value behind it, unpadded; SaveTo pads afterwards. A tag without a
// case of its own becomes an empty value, which is the type code alone.
void WriteValue(Bytes& out, const Variant& v) {
  unsigned char b[8] = {};
  switch (v.GetTag()) {
    case Variant::kBool:
      out.U32(kVT_Bool);
      b[0] = v.GetValue()[0] ? 1 : 0;
      out.Raw(b, 1);
      break;
    case Variant::kShort:
      out.U32(kVT_I2);
      out.U16(static_cast<std::uint16_t>(v.AsInteger()));
      break;
    case Variant::kFloat: {
      out.U32(kVT_R4);
      const auto f = static_cast<float>(v.AsDouble());
      std::uint32_t bits;
      // The bits are copied, since a cast to an integer would convert the number instead.
      std::memcpy(&bits, &f, 4);
      out.U32(bits);
      break;
    }
    case Variant::kChar:
      out.U32(kVT_I1);
      out.Raw(v.GetValue(), 1);
      break;
    case Variant::kLong:
      out.U32(kVT_I4);
      out.U32(static_cast<std::uint32_t>(v.AsInteger()));
      break;
    case Variant::kDouble: {
      out.U32(kVT_R8);
      const double d = v.AsDouble();
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      PutU64(b, bits);
      out.Raw(b, 8);
      break;
    }
    case Variant::kCharArray:
      WriteText(out, v, kVT_LPStr, 1);
      break;
    case Variant::kUShort:
      out.U32(kVT_UI2);
      out.U16(static_cast<std::uint16_t>(v.AsInteger()));
      break;
    case Variant::kWCharArray:
      WriteText(out, v, kVT_LPWStr, 2);
      break;
    case Variant::kULong:
      out.U32(kVT_UI4);
      out.U32(static_cast<std::uint32_t>(v.AsInteger()));
      break;
    default:
      out.U32(kVT_Empty);
      break;
  }
}

}  // namespace

void PS_StatImpl::Write(OutStream& out) const { out.Write(m_FormatId, sizeof m_FormatId); }

bool PS_StatImpl::Read(InStream& in) {
  // Collected in a local array first, so that input ending early leaves m_FormatId as it was.
  unsigned char id[16];
  std::uint32_t got = 0;
  while (got < sizeof id) {
    const std::uint32_t n = in.Read(id + got, static_cast<std::uint32_t>(sizeof id) - got);
    if (n == 0) return false;
    got += n;
  }
  std::memcpy(m_FormatId, id, sizeof id);
  return true;
}

PropertySet::PropertySet(const char16_t* streamName) : m_StreamName(streamName ? streamName : u"") {}

PropertySet::~PropertySet() = default;

// A property whose id is already present is replaced, so an id occurs once.
void PropertySet::Set(const Property& property) { m_Properties.insert_or_assign(property.id, property); }

Property& PropertySet::At(std::uint32_t index) {
  if (index >= m_Properties.size()) ThrowFilterException("No property at position %u", static_cast<unsigned>(index));
  // The position is counted along the map, so it may shift when another property is set; the id
  // does not.
  return std::next(m_Properties.begin(), index)->second;
}

const Property& PropertySet::At(std::uint32_t index) const {
  if (index >= m_Properties.size()) ThrowFilterException("No property at position %u", static_cast<unsigned>(index));
  return std::next(m_Properties.begin(), index)->second;
}

const Property* PropertySet::Get(std::int32_t id) const {
  // Ids are kept unsigned, so a negative argument finds the high ones: -32767 is 0xFFFF8001.
  const auto it = m_Properties.find(static_cast<std::uint32_t>(id));
  return it == m_Properties.end() ? nullptr : &it->second;
}

void PropertySet::SaveTo(OutStream& out) const {
  const auto raw_it = m_Properties.find(kRawPropertiesId);
  const std::vector<RawRecord> raw = raw_it == m_Properties.end() ? std::vector<RawRecord>{} : RawRecords(raw_it->second.value);
  // The raw property is replaced by its records and so leaves the count: 5 properties including
  // it, with 3 records inside, make 4 + 3 = 7 entries.
  const std::uint32_t kept = Count() - (raw_it == m_Properties.end() ? 0 : 1);
  const auto entries = static_cast<std::uint32_t>(kept + raw.size());

  Bytes b;
  b.U16(0xFFFE);
  b.U16(0);
  b.U32(0x00020004);
  b.Zeros(16);
  b.U32(1);
  b.Zeros(16);  // format id: all zero
  b.U32(kSectionStart);
  b.Zeros(8);   // section size and count, below
  const std::size_t table = b.Size();
  // The table starts at byte 56 with 8 bytes per entry. The number of entry calls below must equal
  // entries, or slot would run on into the values.
  b.Zeros(8 * static_cast<std::size_t>(entries));
  std::size_t slot = table;
  // Must be called just before its value is written, because the buffer's current end is taken as
  // the value's offset. With 7 entries the first value lies at byte 112, which is stored as 64.
  auto entry = [&](std::uint32_t id) {
    b.PutU32At(slot, id);
    b.PutU32At(slot + 4, static_cast<std::uint32_t>(b.Size() - kSectionStart));
    slot += 8;
  };
  for (const RawRecord& r : raw) {
    entry(r.id);
    b.U32(r.vt);
    if (r.vt == kVT_FileTime) {
      b.Raw(r.value.GetData(), 8);
    } else if (r.vt == kVT_CF) {
      const std::uint32_t n = r.value.IsArray() ? r.value.GetByteSize() : 0;
      b.U32(n);
      if (n) b.Raw(r.value.GetData(), n);
    }
    b.PadTo4();
  }
  for (const auto& [id, property] : m_Properties) {
    if (id == kRawPropertiesId) continue;
    entry(id);
    // Property 0 is the format's dictionary, which has no type code, so its value goes out as a
    // bare 32-bit number.
    if (id == 0) {
      b.U32(static_cast<std::uint32_t>(property.value.AsInteger()));
    } else {
      WriteValue(b, property.value);
    }
    b.PadTo4();
  }
  // Sizes are stored in 32 bits. The check comes before out receives anything, so a set that is
  // too large writes nothing.
  if (b.Size() > 0xFFFFFFFFu) ThrowFilterException("The property set is too large");
  b.PutU32At(kSectionStart, static_cast<std::uint32_t>(b.Size() - kSectionStart));
  b.PutU32At(kSectionStart + 4, entries);
  out.Write(b.Data().data(), static_cast<std::uint32_t>(b.Size()));
}

void PropertySet::Save(OLEStorage storage) const {
  MemFile bytes;
  // The bytes are complete before the stream is created, so an exception from SaveTo leaves the
  // storage untouched.
  SaveTo(bytes);
  OLEStream stream(storage, m_StreamName.c_str(), kOleCreateMode);
  stream.Write(bytes.GetData(), bytes.GetSize());
}
