#pragma once
// The names of the 41 private slots, in the order the private data carries
// them to the import (which holds no copy of the names): slot k holds the
// value of the attribute named by entry k. Never reorder or insert rows.
#include <array>
#include <cstddef>

#include "export/walk/attr_slots.h"

// Each name fits a fixed field of 41 units, as the table has always been kept.
constexpr std::size_t kPrivateAttrNameUnits = 41;

inline constexpr std::array<const char16_t*, kPrivateSlotCount> kPrivateAttrTable = {
    u"cTypeface",          u"EmptyFontAttribute",    u"cLeading",              u"EmptyFontAttribute",
    u"cLigatures",         u"cOldStyleFigures",      u"cNoBreak",              u"cHorizontalScale",
    u"cVerticalScale",     u"cBaselineShift",        u"cSkew",                 u"EmptyFontAttribute",
    u"cStrokeColor",       u"cColor",                u"cStrokeWeight",         u"cStrokeGradientAngle",
    u"cStrokeGradientLength", u"cStrokeGradientCenter", u"cStrokeTint",        u"cColorTint",
    u"pDropCapLines",      u"pDropCapCharacters",    u"cBeforeSpace",          u"cAfterSpace",
    u"cCharRotate",        u"cOverprint",            u"cStrokeOverprint",      u"cOTFeatureList",
    u"cOTFDiscLig",        u"cOTFFractions",         u"cOTFOrdinal",           u"cOTFSwaAlt",
    u"cOTFTitlAlt",        u"cOTFContAlt",           u"cFigureStyle",          u"cOTFStylisticSets",
    u"cOTFPositionForm",   u"cPageNumType",          u"cUnderlineOffset",      u"cUnderlineWeightOffset",
    u"cUnderlineType",
};

// Slots the writer fills itself besides the by-name ones.
constexpr std::size_t kPrivateTypeface = 0;     // a typeface style no bold/italic rule covers
constexpr std::size_t kPrivateSpecialGlyph = 1;  // "1" for a run with a special glyph
constexpr std::size_t kPrivateHScale = 7;
constexpr std::size_t kPrivateVScale = 8;
constexpr std::size_t kPrivateColor = 13;        // a colour neither RGB nor CMYK
constexpr std::size_t kPrivateUnderlineType = 40;
