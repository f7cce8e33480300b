/*
 * Parses the text strictly from left to right and fills the result only once the whole of it has
 * matched, so a rejected text returns the defaults, with build -1.
 */
#include "import/engine/source_data_type.h"

#include <array>

namespace {

// The host names the export writes after "InDesign ".
constexpr std::array<std::u16string_view, 20> kHostNames{
    u"1.5",     u"2.0",     u"CS",      u"CS2",     u"CS3",     u"CS4",     u"CS5",
    u"CS55",    u"CS6",     u"CC",      u"CC_2014", u"CC_2015", u"CC_2017", u"CC_2018",
    u"CC_2019", u"CC_2020", u"CC_2021", u"CC_2022", u"",        u""};

bool KnownName(std::u16string_view name) {
  for (std::u16string_view known : kHostNames) {
    if (known == name) return true;
  }
  return false;
}

// Up to nine decimal digits, whole; false for none or more.
bool Number(std::u16string_view& text, std::int32_t& value) {
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') {
    // A tenth digit fails the number; nine digits reach at most 999999999, which fits in 32 bits.
    if (n == 9) return false;
    value = value * 10 + (text[n] - u'0');
    ++n;
  }
  if (n == 0) return false;
  text.remove_prefix(n);
  return true;
}

}  // namespace

QDX_SourceDataType ParseSourceDataType(std::u16string_view text) {
  QDX_SourceDataType result;
  constexpr std::u16string_view kPrefix = u"InDesign ";
  if (text.substr(0, kPrefix.size()) != kPrefix) return result;
  text.remove_prefix(kPrefix.size());
  const std::size_t open = text.find(u'[');
  if (open == std::u16string_view::npos) return result;
  std::u16string_view name = text.substr(0, open);
  // The full name is tried before the "J" is cut off: "CS3J" becomes "CS3", and "CC_2018J" later
  // compares equal to "CC_2018".
  if (!KnownName(name)) {
    if (name.empty() || name.back() != u'J') return result;
    name.remove_suffix(1);
    if (!KnownName(name)) return result;
  }
  std::u16string_view tag = text.substr(open + 1);
  std::array<std::int32_t, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!Number(tag, numbers[i])) return result;
    const char16_t end = i + 1 < numbers.size() ? u'.' : u']';
    if (tag.empty() || tag.front() != end) return result;
    tag.remove_prefix(1);
  }
  if (!tag.empty()) return result;
  result.m_WellFormed = true;
  result.m_Build = numbers[3];
  // The cap keeps the product from overflowing: 12 gives 120, while 1001 and above give 10000.
  result.m_HostVersion = numbers[0] > 1000 ? 10000 : numbers[0] * 10;
  result.m_CC2018 = name == u"CC_2018";
  // A first number of 12 gives 120 and passes; 13 gives 130 and needs one of the two named hosts.
  result.m_Accepted = name == u"1.5" || result.m_CC2018 || result.m_HostVersion < 130;
  return result;
}
