#include "export/walk/colour_parser.h"

#include <charconv>
#include <limits>

#include "container/bounded_string.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr std::int32_t kTokenMax = 255;

}  // namespace

ColorValueParser::ColorValueParser(const char16_t* text) : m_Text(text ? text : u"") {
  m_Token[0] = 0;
  if (BoundedFind(m_Text, u"RGB")) {
    m_Mode = 1;
  } else if (BoundedFind(m_Text, u"CMYK")) {
    m_Mode = 2;
  }
}

const char16_t* ColorValueParser::NextToken() {
  m_Token[0] = 0;
  while (m_Text[m_Pos] != 0 && !IsDigit(m_Text[m_Pos])) ++m_Pos;
  if (m_Text[m_Pos] == 0) return m_Token;
  std::int32_t n = 0;
  while (n < kTokenMax && (IsDigit(m_Text[m_Pos]) || m_Text[m_Pos] == u'.')) m_Token[n++] = m_Text[m_Pos++];
  m_Token[n] = 0;
  while (m_Text[m_Pos] == u'.' || m_Text[m_Pos] == u'-') ++m_Pos;
  return m_Token;
}

std::int32_t ColorValueParser::NextComponent() {
  const char16_t* token = NextToken();
  // The token is ASCII digits and points; from_chars reads its longest
  // number the way atof does in the "C" locale, and never looks at the
  // process locale.
  char ascii[kTokenMax + 1];
  std::int32_t n = 0;
  while (token[n] != 0) {
    ascii[n] = static_cast<char>(token[n]);
    ++n;
  }
  double value = 0;
  if (std::from_chars(ascii, ascii + n, value).ec != std::errc()) value = 0;
  const double scaled = value * (m_Mode == 1 ? 255.0 : 100.0);
  // A number past the 32-bit range has no colour meaning; converting it
  // unchecked would be undefined.
  if (scaled >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(scaled);
}
