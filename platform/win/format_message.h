#pragma once
// The stand-in for the OS's printf-style message formatting into a fixed
// buffer. Conversions are those of printf, with one difference: "%ls" takes a
// UTF-16 text (const char16_t*) and writes it as UTF-8. A null text argument
// prints as the empty text. The result is cut to size - 1 bytes.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace win {

constexpr std::size_t kMessageBufferSize = 1024;

// Formats into buf (size bytes, always terminated when size > 0); returns the
// number of bytes written without the terminator.
std::size_t FormatMessageV(char* buf, std::size_t size, const char* format, va_list args);
std::size_t FormatMessage(char* buf, std::size_t size, const char* format, ...);

}  // namespace win
