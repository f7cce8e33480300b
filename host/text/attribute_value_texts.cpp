#include "host/text/attribute_value_texts.h"

#include <charconv>
#include <cmath>

namespace host {

namespace {

// Fifteen significant digits, trailing zeros dropped, in the "C" form
// whatever the process locale and never with an exponent: the colour text
// parser reads digits and points only, so "5e-05" would be two numbers.
std::u16string Number(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[400];  // the fixed text of the largest double has 309 digits
  auto rounded = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  double nearest = 0;
  std::from_chars(buffer, rounded.ptr, nearest);
  const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, nearest, std::chars_format::fixed);
  std::u16string out;
  for (const char* p = buffer; p != fixed.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

}  // namespace

std::u16string ScaleText(double fraction) { return Number(fraction); }

std::u16string UnnamedColorText(std::int32_t colorSpace, const std::vector<double>& components) {
  std::u16string out = colorSpace == 5 ? u"RGB" : colorSpace == 6 ? u"CMYK" : u"";
  for (double c : components) {
    if (!out.empty()) out.push_back(u' ');
    out += Number(c);
  }
  return out;
}

}  // namespace host
