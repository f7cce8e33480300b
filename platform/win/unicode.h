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
std::size_t Utf16Length(const char16_t* text);

}  // namespace win
