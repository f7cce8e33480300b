#pragma once
// Typeface style names to the container's "bold" and "italic".
#include <cstdint>

#include "export/walk/attr_slots.h"

class QDX_DocumentInfo;

// Sets standard slots 1 ("bold") and 2 ("italic") to references of "on" or
// "off" from the style name that typefaceStyleRef names, or keeps the name
// itself in private slot 0 ("cTypeface"). A font that "idSpecFonts.map"
// lists (the family in standard slot 0) decides by its own four style
// names; for any other font the names "Bold", "Italic", "Bold Italic" and
// "Regular" decide, compared exactly. A style no rule covers goes to
// private slot 0 when privateSlots (kPrivateSlotCount slots) is given and
// "bold" is not set yet; else nothing changes. typefaceStyleRef
// 0xFFFFFFFF (no "cTypeface"), or a reference the strings map does not
// hold, changes nothing.
void ApplyFontStyle(QDX_DocumentInfo& context, std::uint32_t typefaceStyleRef, StandardAttrSlots& standard,
                    std::int32_t* privateSlots);
