/*
 * Both string types wrap a std::u16string. 8-bit text is converted from UTF-8 on the way in and
 * back to it by GetPlatformString, while comparison, code point counting and number parsing go to
 * the shared UTF-16 helpers. Positions and counts given to the editing and searching methods pass
 * through Clamp first, and sizes and found positions go back through Units. Translate depends on
 * one process-wide function pointer, so it changes nothing until SetStringTranslator has been
 * called.
 */
#include "host/values/pm_string.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <limits>

#include "host/values/utf16_text.h"
#include "platform/win/unicode.h"

namespace {

// Saturates instead of wrapping, so a huge size cannot turn into a negative length or be mistaken
// for the -1 of a failed search.
std::int32_t Units(std::size_t n) {
  return n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(n);
}

// Negative values become 0 before the cast, which would otherwise turn them into huge sizes.
std::size_t Clamp(std::int32_t position, std::size_t size) {
  if (position <= 0) return 0;
  const auto p = static_cast<std::size_t>(position);
  return p > size ? size : p;
}

std::int32_t ErrorOf(host::NumberParse status) {
  switch (status) {
    case host::NumberParse::kOk:
      return PMString::kNoError;
    case host::NumberParse::kNoNumber:
      return PMString::kNotANumber;
    case host::NumberParse::kTrailingText:
      return PMString::kTrailingText;
    case host::NumberParse::kOutOfRange:
      return PMString::kOutOfRange;
  }
  return PMString::kNotANumber;
}

}  // namespace

PMString::PMString(const char* utf8) : m_Text(utf8 ? win::Utf8ToUtf16(utf8) : std::u16string()) {}
PMString::PMString(const char16_t* text) : m_Text(text ? text : u"") {}
PMString::PMString(std::u16string text) : m_Text(std::move(text)) {}
PMString::PMString(const WideString& text) : m_Text(text.GetUTF16()) {}

PMString PMString::FromUtf8(std::string_view utf8) { return PMString(win::Utf8ToUtf16(utf8)); }

std::int32_t PMString::Length() const { return Units(m_Text.size()); }
std::int32_t PMString::CharCount() const { return host::CountCodePoints(m_Text); }

// The sign is tested before the cast; the index equal to the length also gives 0.
char16_t PMString::operator[](std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Text.size()) return 0;
  return m_Text[static_cast<std::size_t>(index)];
}

void PMString::Append(const char* utf8) {
  if (utf8) m_Text += win::Utf8ToUtf16(utf8);
}

void PMString::AppendW(const char16_t* text) {
  if (text) m_Text += text;
}

void PMString::Insert(std::int32_t position, const PMString& text) {
  m_Text.insert(Clamp(position, m_Text.size()), text.m_Text);
}

// The count is clamped to what remains after start: on 5 units, Remove(3, 10) erases the last 2,
// and a negative count erases nothing.
void PMString::Remove(std::int32_t position, std::int32_t count) {
  const std::size_t start = Clamp(position, m_Text.size());
  m_Text.erase(start, Clamp(count, m_Text.size() - start));
}

void PMString::Truncate(std::int32_t count) {
  m_Text.resize(m_Text.size() - Clamp(count, m_Text.size()));
}

std::int32_t PMString::Compare(bool16 caseSensitive, const PMString& other) const {
  return host::CompareUtf16(m_Text, other.m_Text, caseSensitive != 0);
}

bool16 PMString::IsEqual(const PMString& other, bool16 caseSensitive) const {
  return Compare(caseSensitive, other) == 0 ? kTrue : kFalse;
}

// An empty what matches at once, so the result is then the clamped from.
std::int32_t PMString::IndexOfString(const PMString& what, std::int32_t from) const {
  const std::size_t at = m_Text.find(what.m_Text, Clamp(from, m_Text.size()));
  return at == std::u16string::npos ? -1 : Units(at);
}

std::int32_t PMString::LastIndexOfWChar(char16_t unit) const {
  const std::size_t at = m_Text.rfind(unit);
  return at == std::u16string::npos ? -1 : Units(at);
}

std::int32_t PMString::GetAsNumber(std::int32_t* error, std::int32_t* position) const {
  const host::ParsedNumber n = host::ParseInteger(m_Text);
  if (error) *error = ErrorOf(n.status);
  if (position) *position = n.end;
  // ParseInteger holds the value within the 32-bit range, so the cast loses nothing; without
  // digits it is 0.
  return static_cast<std::int32_t>(n.value);
}

PMReal PMString::GetAsDouble(std::int32_t* error, std::int32_t* position) const {
  const host::ParsedNumber n = host::ParseReal(m_Text);
  if (error) *error = ErrorOf(n.status);
  if (position) *position = n.end;
  return n.value;
}

void PMString::AsNumber(std::int32_t value) {
  m_Text = host::AsciiToUtf16(std::to_string(value));
}

void PMString::AsNumber(PMReal value, std::int32_t precision, bool16, bool16) {
  // to_chars would write a NaN or an infinity as a word, not as digits.
  if (!std::isfinite(value)) value = 0;
  precision = std::clamp(precision, 0, 15);
  // For 0.125 with precision 2 the scaled value is 12.5, which rounds to 13 and is written as
  // "0.13".
  const double scale = std::pow(10.0, precision);
  // Half away from zero, on the scaled value (std::round's rule).
  double rounded = std::round(value * scale) / scale;
  // -0.001 with precision 2 rounds to negative zero, which compares equal to 0 and is replaced,
  // giving "0.00".
  if (rounded == 0) rounded = 0;  // no "-0"
  // The largest double has 309 digits before the point; with a sign, the point and 15 decimals
  // that is 326 characters.
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, precision);
  m_Text = host::AsciiToUtf16(std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
}

std::string PMString::GetPlatformString() const { return win::Utf16ToUtf8(m_Text); }

WideString::WideString(const char16_t* text) : m_Text(text ? text : u"") {}
WideString::WideString(std::u16string text) : m_Text(std::move(text)) {}

std::int32_t WideString::Length() const { return Units(m_Text.size()); }
std::int32_t WideString::CharCount() const { return host::CountCodePoints(m_Text); }

char16_t WideString::operator[](std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_Text.size()) return 0;
  return m_Text[static_cast<std::size_t>(index)];
}

namespace {
host::StringTranslator g_Translator = nullptr;
}

void host::SetStringTranslator(StringTranslator translator) { g_Translator = translator; }

void PMString::Translate() {
  // The lookup fills a separate string, so a failed one leaves the key intact. The translatable
  // flag stays set: a second call looks up the translated text as if it were a key.
  if (!m_Translatable || !g_Translator) return;
  std::u16string text;
  if (g_Translator(m_Text, &text)) m_Text = std::move(text);
}
