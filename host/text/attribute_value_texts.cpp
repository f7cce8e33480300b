#include "host/text/attribute_value_texts.h"

#include <cmath>
#include <cstdio>

namespace host {

namespace {

std::u16string Number(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::u16string out;
  for (const char* p = buffer; *p; ++p) out.push_back(static_cast<char16_t>(*p));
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
