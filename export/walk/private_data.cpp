/*
 * Gives equal attribute records a common key while the walk runs, then writes them and the other
 * collected data as one binary stream. RegisterPrivateAttrs checks the last record used, then an
 * index by value, and adds a new record if both miss. WritePrivateData later resolves the string
 * references through the strings map, so that map must still hold them at that point.
 */
#include "export/walk/private_data.h"

#include <cstring>
#include <vector>

#include "container/little_endian.h"
#include "export/walk/qdx_document_info.h"

namespace {

// The values two records must share to be one: the character style and
// every slot but the paragraph-level ones (20-23).
bool SameCharacterValues(const PrivateAttrRecord& a, const PrivateAttrRecord& b) {
  if (a.m_Values[PrivateAttrRecord::kCharStyle] != b.m_Values[PrivateAttrRecord::kCharStyle]) return false;
  for (std::size_t k = 0; k < kPrivateSlotCount; ++k) {
    if (k >= 20 && k <= 23) continue;  // paragraph-level slots
    if (a.Slot(k) != b.Slot(k)) return false;
  }
  return true;
}

// 1 character style + slots 0-19 + slots 24-40 = 38 values; a change in the slot count that is not
// carried over to the match type stops the build here.
static_assert(std::tuple_size_v<QDX_DocumentInfo::PrivateAttrMatch> == 1 + 20 + (kPrivateSlotCount - 24));

// Must cover exactly the values SameCharacterValues compares, or the shortcut and the index would
// disagree on which records are equal. Slots 0-19 land in match[1] to match[20], slots 24-40 in
// match[21] to match[37].
QDX_DocumentInfo::PrivateAttrMatch CharacterValues(const PrivateAttrRecord& record) {
  QDX_DocumentInfo::PrivateAttrMatch match{};
  const std::uint32_t* slots = &record.m_Values[PrivateAttrRecord::kFirstSlot];
  match[0] = record.m_Values[PrivateAttrRecord::kCharStyle];
  std::memcpy(&match[1], slots, 20 * sizeof(std::uint32_t));
  std::memcpy(&match[21], slots + 24, (kPrivateSlotCount - 24) * sizeof(std::uint32_t));
  return match;
}

// Little-endian u32 values onto the stream.
class U32Writer {
 public:
  explicit U32Writer(OutStream& out) : m_Out(out) {}
  void Put(std::uint32_t v) {
    unsigned char bytes[4];
    // Bytes are placed explicitly, so the stream does not depend on the machine's byte order.
    PutU32(bytes, v);
    m_Out.Write(bytes, 4);
  }
  template <class Vector>
  void PutVector(const Vector& values) {
    Put(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values) Put(v);
  }

 private:
  OutStream& m_Out;
};

}  // namespace

std::uint32_t RegisterPrivateAttrs(QDX_DocumentInfo& context, const PrivateAttrRecord& record) {
  // Keys only grow, so the key an index entry keeps is the lowest held with
  // these values: the one a search of the records in key order would find.
  // Each set of values is held under one key only, so any record found
  // with them is that one.
  if (context.m_LastPrivateAttr && SameCharacterValues(*context.m_LastPrivateAttr, record))
    return context.m_LastPrivateAttrKey;
  QDX_DocumentInfo::PrivateAttrMatch match = CharacterValues(record);
  std::uint32_t key = 0;
  if (const auto found = context.m_PrivateAttrIndex.find(match); found != context.m_PrivateAttrIndex.end()) {
    key = found->second;
  } else {
    // Incremented before use, so a counter starting at 0 gives 1 as the first key.
    key = ++context.m_PrivateAttrKey;
    // The whole record is stored, including the paragraph style and slots 20-23, which the match
    // leaves out. A later record that differs only in those gets this key, and the first one's
    // values stay.
    context.m_PrivateAttrs[key] = record;
    context.m_PrivateAttrIndex.emplace(match, key);
  }
  // Points at the stored record, not at the argument, which may be gone by the next call.
  context.m_LastPrivateAttr = &context.m_PrivateAttrs.at(key);
  context.m_LastPrivateAttrKey = key;
  return key;
}

void WritePrivateString(QDX_DocumentInfo& context, std::uint32_t reference, OutStream& stream) {
  U32Writer out(stream);
  const char16_t* text = reference == 0xFFFFFFFFu ? nullptr : context.GetStringsMap()->GetString(reference);
  // No reference and an unknown reference are written alike, as the marker without any units.
  if (!text) {
    out.Put(0xFFFFFFFFu);
    return;
  }
  const std::u16string_view units(text);
  out.Put(static_cast<std::uint32_t>(units.size()));
  // An empty string is a length of 0 and nothing more, which keeps it distinct from the 0xFFFFFFFF
  // of no value.
  if (units.empty()) return;
  std::vector<unsigned char> bytes(units.size() * 2);
  // Two bytes per unit, low byte first: "on" goes out as 02 00 00 00, then 6F 00 6E 00.
  for (std::size_t i = 0; i < units.size(); ++i) PutU16(&bytes[2 * i], units[i]);
  stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The sections carry no tags or offsets, so a reader finds them by order and counts alone. Adding,
// dropping or moving one shifts everything after it, and the import must change with it.
void WritePrivateData(QDX_DocumentInfo& context, OutStream& stream) {
  U32Writer out(stream);

  out.Put(static_cast<std::uint32_t>(context.m_PrivateAttrs.size()));
  for (const auto& [key, record] : context.m_PrivateAttrs) {
    out.Put(key);
    WritePrivateString(context, record.m_Values[PrivateAttrRecord::kParaStyle], stream);
    WritePrivateString(context, record.m_Values[PrivateAttrRecord::kCharStyle], stream);
    // Unset slots are written too, as the marker, so the strings of a record keep their positions.
    for (std::size_t k = 0; k < kPrivateSlotCount; ++k) WritePrivateString(context, record.Slot(k), stream);
  }

  out.PutVector(context.m_PlaceHolderTypes);
  out.PutVector(context.m_SeeUIDs);
  out.PutVector(context.m_IndexMarks);

  out.Put(static_cast<std::uint32_t>(context.m_Tables.size()));
  for (const auto& [index, table] : context.m_Tables) {
    out.Put(index);
    out.Put(table.m_CharCount);
    out.Put(table.m_TableUID);
  }

  out.Put(static_cast<std::uint32_t>(context.m_RGBColors.size()));
  for (const auto& [nameRef, rgb] : context.m_RGBColors) {
    // The colour name is a strings-map reference and goes out as text; the components follow as
    // plain numbers without a count.
    WritePrivateString(context, nameRef, stream);
    for (std::uint32_t c : rgb) out.Put(c);
  }
  out.Put(static_cast<std::uint32_t>(context.m_CMYKColors.size()));
  for (const auto& [nameRef, cmyk] : context.m_CMYKColors) {
    WritePrivateString(context, nameRef, stream);
    for (std::uint32_t c : cmyk) out.Put(c);
  }

  // A single number with no count before it, unlike the sections around it.
  out.Put(context.m_ItemNumber);
  out.PutVector(context.m_Footnotes);

  out.Put(static_cast<std::uint32_t>(context.m_Bookmarks.size()));
  for (const auto& [key, uid] : context.m_Bookmarks) {
    out.Put(key);
    out.Put(uid);
  }

  out.PutVector(context.m_Endnotes);
}
