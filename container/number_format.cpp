/*
 * Formats a number as ASCII in a local array with std::to_chars, then lets Store widen it to
 * UTF-16 and cut it to the caller's buffer.
 */
#include "container/number_format.h"

#include <charconv>
#include <cstddef>

namespace {

// One unit is kept for the terminator: "123456" with capacity 4 becomes "123", and capacity 1
// gives an empty text.
void Store(const char* text, std::size_t n, std::int32_t capacity, char16_t* buffer) {
  if (capacity <= 0 || !buffer) return;
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  if (n > room) n = room;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  buffer[n] = 0;
}

}  // namespace

void FormatDouble(double value, std::int32_t capacity, char16_t* buffer) {
  // 309 digits before the point at most, six after, sign and point.
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  Store(text, static_cast<std::size_t>(r.ptr - text), capacity, buffer);
}

void FormatLong(std::uint32_t value, std::int32_t capacity, char16_t* buffer, bool hex) {
  char text[16];
  // Sixteen characters are enough: hexadecimal needs at most 8, and -2147483648 needs 11.
  const auto r = hex ? std::to_chars(text, text + sizeof text, value, 16)
                     : std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(value), 10);
  Store(text, static_cast<std::size_t>(r.ptr - text), capacity, buffer);
}
