#pragma once
// The characters that travel as names instead of text, and the breaks that
// become a named run after a style run. The import carries an identical
// copy of both tables and searches them by name, first row first, so the
// row order is part of the file format: "page_break" must map back to 3
// and "tabulator" alone to U+0009. Never reorder or insert rows.
#include <cstddef>
#include <cstdint>

struct SpecialCharEntry {
  const char16_t* name;  // null: written as text, with the row's flag
  const char16_t* data;  // null: no data text
  char16_t character;
  std::uint8_t flag;
};

struct BreakTypeEntry {
  const char16_t* name;
  std::uint32_t code;  // the break kind of a style (0x210)
};

inline constexpr std::size_t kSpecialCharRows = 6;
inline constexpr std::size_t kBreakTypeRows = 5;

extern const SpecialCharEntry SpecialCharTable[kSpecialCharRows];
extern const BreakTypeEntry BreakTypeTable[kBreakTypeRows];

// The first row of the character: name, data and flag through the pointers
// (the texts are static, never freed) and true. Without a row, false and
// nothing stored.
bool LookupSpecialChar(char16_t character, const char16_t** name, const char16_t** data, std::uint8_t* flag);

// The name of the first row with this break code and true; false and
// nothing stored for a code without a row (0 included).
bool LookupBreakType(std::uint32_t code, const char16_t** name);
