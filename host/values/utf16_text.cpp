/*
 * Scans UTF-16 text by index, without locale or shared state. The two parsers walk the same way:
 * skip blanks, take a sign, take digits, then let Tail decide whether anything but blanks follows.
 * ParseInteger accumulates the value itself and saturates, while ParseReal copies the accepted
 * characters to an ASCII buffer for std::from_chars.
 */
#include "host/values/utf16_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace host {

namespace {

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsBlank(char16_t u) { return u == u' ' || u == u'\t'; }
bool IsDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Upper-case letters lie 0x20 below their lower-case forms in both ranges. 0xD7 is the
// multiplication sign, not a letter, so it is left out.
char16_t Fold(char16_t u) {
  if (u >= u'A' && u <= u'Z') return static_cast<char16_t>(u + 0x20);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char16_t>(u + 0x20);
  return u;
}

std::size_t SkipBlanks(std::u16string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

std::int32_t ToIndex(std::size_t i) {
  return i > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(i);
}

// Status after the number ended at i.
NumberParse Tail(std::u16string_view text, std::size_t i) {
  // Trailing blanks are accepted but not counted as taken: "12  " is kOk with end 2, "12 x" is
  // kTrailingText, also with end 2.
  return SkipBlanks(text, i) == text.size() ? NumberParse::kOk : NumberParse::kTrailingText;
}

}  // namespace

std::int32_t CountCodePoints(std::u16string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++n) {
    // Steps over the low half only when it really follows, so a lone surrogate still counts as
    // one.
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) ++i;
  }
  return ToIndex(n);
}

bool IsWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i])) {
      if (i + 1 >= text.size() || !IsLow(text[i + 1])) return false;
      ++i;
    } else if (IsLow(text[i])) {
      return false;
    }
  }
  return true;
}

// The order is by unit, not by code point: a surrogate pair sorts before U+E000 to U+FFFF. When
// one text is the start of the other, the shorter comes first.
int CompareUtf16(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = caseSensitive ? a[i] : Fold(a[i]);
    const char16_t y = caseSensitive ? b[i] : Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

ParsedNumber ParseInteger(std::u16string_view text) {
  ParsedNumber out;
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const std::size_t digits = i;
  double value = 0;
  bool overflow = false;
  // The negative side reaches one further, so "-2147483648" is in range while "2147483648" is not.
  // A double holds both limits exactly.
  const double limit = negative ? 2147483648.0 : 2147483647.0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i] - u'0');
    if (value > limit) {
      // Digits are still consumed after an overflow, so end lies behind the whole number; each
      // further digit exceeds the limit again and the value stays there.
      value = limit;
      overflow = true;
    }
    ++i;
  }
  // Blanks or a sign alone are not taken: "  -x" reports end 0 with the default kNoNumber.
  if (i == digits) {
    out.end = 0;
    return out;
  }
  out.value = negative ? -value : value;
  out.end = ToIndex(i);
  // Overflow takes precedence over trailing text.
  out.status = overflow ? NumberParse::kOutOfRange : Tail(text, i);
  return out;
}

ParsedNumber ParseReal(std::u16string_view text) {
  ParsedNumber out;
  std::size_t i = SkipBlanks(text, 0);
  std::string ascii;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    // Only a minus is copied, because from_chars does not accept a leading plus.
    if (text[i] == u'-') ascii.push_back('-');
    ++i;
  }
  // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." is not.
  std::size_t mantissa = 0;
  while (i < text.size() && IsDigit(text[i])) {
    ascii.push_back(static_cast<char>(text[i++]));
    ++mantissa;
  }
  if (i < text.size() && text[i] == u'.') {
    ascii.push_back('.');
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      ascii.push_back(static_cast<char>(text[i++]));
      ++mantissa;
    }
  }
  if (mantissa == 0) return out;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // The exponent is read ahead with j, and i moves only if digits follow: "12em" gives 12 with
    // end 2 and kTrailingText.
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent.push_back(static_cast<char>(text[j]));
      ++j;
    }
    const std::size_t first = j;
    while (j < text.size() && IsDigit(text[j])) exponent.push_back(static_cast<char>(text[j++]));
    if (j > first) {  // an "e" without digits is not part of the number
      ascii += exponent;
      i = j;
    }
  }
  double value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  out.end = ToIndex(i);
  if (result.ec == std::errc::result_out_of_range) {
    out.value = 0;
    out.status = NumberParse::kOutOfRange;
    return out;
  }
  out.value = value;
  out.status = Tail(text, i);
  return out;
}

std::u16string AsciiToUtf16(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
  // signed.
  for (const char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace host
