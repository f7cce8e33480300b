#pragma once
// The 32-bit hash that orders the code file's name table. The first four
// bytes fill the high-order end of the value (a shorter name leaves the low
// bytes 0), then every further byte, taken as a signed byte, is shifted in.
// Writer and reader must agree on it bit for bit; it is never a lookup key
// on its own.
#include <cstdint>
#include <string_view>

std::uint32_t HashName(std::string_view name);
// HashName of a name of at least four bytes whose HashName is h, followed by more.
std::uint32_t HashNameContinue(std::uint32_t h, std::string_view more);
