#pragma once
// UTF-16 <-> UTF-8 conversion. Container and document text is UTF-16
// (char16_t); paths and messages are UTF-8. Unpaired surrogates become U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace win {

std::string Utf16ToUtf8(std::u16string_view text);
// Converts at most max_units code units of a zero-terminated text (a null
// pointer is the empty text).
std::string Utf16ToUtf8(const char16_t* text, std::size_t max_units = static_cast<std::size_t>(-1));
std::u16string Utf8ToUtf16(std::string_view text);

// One UTF-8 sequence, as Utf8ToUtf16 reads it: the code point starting at
// text[i] and its length in bytes, or a length of 0 when no sound sequence
// starts there (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF). Inline: readers call it per character.
struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;
};
inline Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    return {b0, 1};
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07u;
  }
  if (len == 0 || len > text.size() - i) return {};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3Fu);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, len};
}
std::size_t Utf16Length(const char16_t* text);

}  // namespace win
