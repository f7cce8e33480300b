#pragma once
// Bounded comparison, length and search over zero-terminated texts. n bounds
// the units looked at (0xFFFFFFFF: no bound); an optional counter is counted
// down once per equal unit (or, in BoundedFind, per position skipped).
// 8-bit units compare as SIGNED bytes, UTF-16 units as unsigned 16-bit, so a
// byte 0x80 or above sorts below every ASCII byte.
#include <cstdint>

constexpr std::uint32_t kNoBound = 0xFFFFFFFFu;

// Compares at most n units, stopping at the end of a; 0 when they agree,
// otherwise a[i] - b[i] at the first difference.
std::int32_t BoundedCompare(const char16_t* a, const char16_t* b, std::uint32_t n = kNoBound,
                            std::uint32_t* counter = nullptr);
std::int32_t BoundedCompare(const char16_t* a, const char* b, std::uint32_t n = kNoBound,
                            std::uint32_t* counter = nullptr);
std::int32_t BoundedCompare(const char* a, const char* b, std::uint32_t n = kNoBound,
                            std::uint32_t* counter = nullptr);

// Units before the first 0 unit, at most max.
std::uint32_t BoundedLength(const char* s, std::uint32_t max);
std::uint32_t BoundedLength(const char16_t* s, std::uint32_t max);

// The first occurrence of pattern that begins within the first n - m + 1
// positions of text (m = pattern length), or null. An empty pattern is found
// at once, also in an empty text.
const char16_t* BoundedFind(const char16_t* text, const char16_t* pattern, std::uint32_t n = kNoBound,
                            std::uint32_t* counter = nullptr);
