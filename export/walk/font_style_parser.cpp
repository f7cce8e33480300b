/*
 * Turns a typeface style name into "on" or "off" references for bold and italic. The font map is
 * asked first, with the family from slot 0; its code, or a plain name comparison when the font is
 * not listed, picks the branch.
 */
#include "export/walk/font_style_parser.h"

#include "container/bounded_string.h"
#include "container/font_map.h"
#include "container/qdx_records.h"
#include "export/walk/qdx_document_info.h"

namespace {

enum FontStyleCode : std::int32_t { kNotListed = 0, kNoMatch = 1, kRegular = 2, kBold = 3, kItalic = 4, kBoldItalic = 5 };

bool Is(const char16_t* style, const char16_t* name) { return BoundedCompare(style, name) == 0; }

}  // namespace

void ApplyFontStyle(QDX_DocumentInfo& context, std::uint32_t typefaceStyleRef, StandardAttrSlots& standard,
                    std::int32_t* privateSlots) {
  if (typefaceStyleRef == kQDX_None) return;
  QDX_StringsMap_Out& strings = *context.GetStringsMap();
  const char16_t* style = strings.GetString(typefaceStyleRef);
  if (!style) return;

  std::int32_t code = kNotListed;
  // Without a family there is nothing to look up, so the code stays kNotListed and the names
  // decide.
  if (standard.m_Slots[0] != kNoSlotValue) {
    code = LookupFontStyle(context.m_Options, strings.GetString(static_cast<std::uint32_t>(standard.m_Slots[0])),
                           style);
  }
  // A listed font never falls back to the names: with code 1 even a style called "Bold" reaches
  // the last branch.
  const bool byName = code == kNotListed;
  bool bold = false;
  bool italic = false;
  if (code == kBold || (byName && Is(style, u"Bold"))) {
    bold = true;
  } else if (code == kItalic || (byName && Is(style, u"Italic"))) {
    italic = true;
  } else if (code == kBoldItalic || (byName && Is(style, u"Bold Italic"))) {
    bold = italic = true;
  } else if (!(code == kRegular || (byName && Is(style, u"Regular")))) {
    if (standard.m_Slots[1] == kNoSlotValue && privateSlots) {
      privateSlots[0] = static_cast<std::int32_t>(strings.AddString(style));
    }
    // Slots 1 and 2 stay as they were on this path.
    return;
  }
  // "bold" first: a text new to the map gets its reference in that order.
  standard.m_Slots[1] = static_cast<std::int32_t>(strings.AddString(bold ? u"on" : u"off"));
  standard.m_Slots[2] = static_cast<std::int32_t>(strings.AddString(italic ? u"on" : u"off"));
}
