/*
 * Formats doubles with std::to_chars, which ignores the locale, and widens the ASCII result to
 * UTF-16.
 */
#include "export/walk/number_texts.h"

#include <charconv>

namespace {

// 309 integer digits, the point, 16 decimals and a sign fit with room.
std::u16string Fixed(double value, int decimals, std::size_t width) {
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  const std::size_t n = static_cast<std::size_t>(r.ptr - text);
  // Left padding up to the width: 3.5 with two decimals is "3.50", so width 6 puts two spaces
  // before it.
  std::u16string out(n < width ? width - n : 0, u' ');
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  return out;
}

}  // namespace

std::u16string FormatReal16(double value) { return Fixed(value, 16, 0); }

std::u16string FormatFixed6_2(double value) { return Fixed(value, 2, 6); }
