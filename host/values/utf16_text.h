#pragma once
// Helpers over UTF-16 text shared by the string types: code point counts,
// validity, caseless comparison and "C"-locale number parsing.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Code points, a surrogate pair counting once and a lone surrogate once.
std::int32_t CountCodePoints(std::u16string_view text);
// True when every surrogate is part of a pair.
bool IsWellFormedUtf16(std::u16string_view text);
// Unit-by-unit comparison; caseless folds ASCII and Latin-1 letters only.
int CompareUtf16(std::u16string_view a, std::u16string_view b, bool caseSensitive);

enum class NumberParse : std::int32_t {
  kOk = 0,            // the whole text (apart from surrounding blanks) was the number
  kNoNumber = 1,      // no digits where the number should start
  kTrailingText = 2,  // a number followed by other text; the number is still returned
  kOutOfRange = 3,    // too large: integers give the nearest 32-bit value, reals 0
};

struct ParsedNumber {
  double value = 0;
  NumberParse status = NumberParse::kNoNumber;
  std::int32_t end = 0;  // index of the first unit not taken
};

// [blanks][+|-]digits   (decimal, "C" locale)
ParsedNumber ParseInteger(std::u16string_view text);
// [blanks][+|-]digits[.digits][(e|E)[+|-]digits], or .digits   ("C" locale)
ParsedNumber ParseReal(std::u16string_view text);

std::u16string AsciiToUtf16(std::string_view ascii);

}  // namespace host
