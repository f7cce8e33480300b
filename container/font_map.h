#pragma once
// The font-substitution map "idSpecFonts.map": sections "[" font name "]",
// each followed by exactly four key lines DefaultRegular, DefaultBold,
// DefaultItalic and DefaultBoldItalic (any other key counts as one of the
// four and is ignored). Reading ends at the first thing that is not a
// well-formed section; an incomplete last section is dropped. When a font
// name occurs twice, the first section stays.
#include <cstdint>
#include <cstdio>

#include "container/ini_options.h"

// Fills the map from the file and closes it (null reads nothing).
void ReadFontMap(IniOptions::FontMap& map, std::FILE* file);

// 0 when the map is empty, a name is null, the style name is empty or the font
// is not in the map; 2, 3, 4, 5 when the style is the font's regular, bold,
// italic, bold-italic name (tested in that order); 1 when none matches.
// Names are compared as UTF-8.
std::int32_t LookupFontStyle(IniOptions& options, const char16_t* fontName, const char16_t* styleName);
