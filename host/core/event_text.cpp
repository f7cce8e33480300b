/*
 * Writes the numbers into the pattern when the text is read; Str builds a pattern's text through
 * AppendTo, so both give the same result.
 */
#include "host/core/event_text.h"

#include <charconv>

namespace host {

void EventText::AppendTo(std::string& out) const {
  if (!m_Pattern) {
    out += m_Text;
    return;
  }
  std::size_t next = 0;
  for (const char* p = m_Pattern; *p; ++p) {
    // Once the numbers run out, a '%' is kept as it stands: "%/%" with the single number 7 gives
    // "7/%".
    if (*p != '%' || next >= m_Count) {
      out.push_back(*p);
      continue;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, m_Numbers[next++]).ptr;
    out.append(digits, end);
  }
}

std::string EventText::Str() const {
  if (!m_Pattern) return m_Text;
  std::string out;
  AppendTo(out);
  return out;
}

}  // namespace host
