/*
 * Compares, measures and searches zero-terminated texts of 8-bit or UTF-16 units. The public
 * overloads forward to shared templates, which widen units to 32 bits so both kinds can be
 * compared, and the search tries the comparison at successive positions.
 */
#include "container/bounded_string.h"

namespace {

std::int32_t Widen(char16_t u) { return static_cast<std::int32_t>(u); }
// The signedness of plain char varies by platform; the cast fixes it, so byte 0xE9 is -23 and
// differs from UTF-16 unit 0x00E9, 233.
std::int32_t Widen(char c) { return static_cast<std::int32_t>(static_cast<signed char>(c)); }

template <typename A, typename B>
std::int32_t Compare(const A* a, const B* b, std::uint32_t n, std::uint32_t* counter) {
  std::uint32_t i = 0;
  // Testing a alone for the end suffices: a 0 in b differs from any nonzero unit of a and stops
  // the loop.
  while (n > 0 && a[i] != 0 && Widen(a[i]) == Widen(b[i])) {
    ++i;
    if (counter) --*counter;
    --n;
  }
  return n == 0 ? 0 : Widen(a[i]) - Widen(b[i]);
}

template <typename T>
std::uint32_t Length(const T* s, std::uint32_t max) {
  std::uint32_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

}  // namespace

std::int32_t BoundedCompare(const char16_t* a, const char16_t* b, std::uint32_t n, std::uint32_t* counter) {
  return Compare(a, b, n, counter);
}

std::int32_t BoundedCompare(const char16_t* a, const char* b, std::uint32_t n, std::uint32_t* counter) {
  return Compare(a, b, n, counter);
}

std::int32_t BoundedCompare(const char* a, const char* b, std::uint32_t n, std::uint32_t* counter) {
  return Compare(a, b, n, counter);
}

std::uint32_t BoundedLength(const char* s, std::uint32_t max) { return Length(s, max); }
std::uint32_t BoundedLength(const char16_t* s, std::uint32_t max) { return Length(s, max); }

const char16_t* BoundedFind(const char16_t* text, const char16_t* pattern, std::uint32_t n,
                            std::uint32_t* counter) {
  const std::uint32_t m = BoundedLength(pattern, kNoBound);
  while (n >= m) {
    if (text[0] == 0) break;
    if (BoundedCompare(text, pattern, m, nullptr) == 0) break;
    ++text;
    if (counter) --*counter;
    --n;
  }
  // Fewer than m units remain: "cd" in "abcd" with n = 3 gives null.
  if (n < m) return nullptr;
  return (text[0] != 0 || m == 0) ? text : nullptr;
}
