#pragma once
// Looking for units in a text many at a time: a block of units is checked
// without a branch (the compiler runs it several units a step), and only a
// block that holds a hit is looked at unit by unit. The answers are those of
// a plain loop over the units.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The offset of the first unit for which hit holds; text.size() when none.
template <typename Hit>
std::size_t FirstUnitWhere(std::u16string_view text, Hit hit) {
  constexpr std::size_t kBlock = 16;
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned any = 0;
    for (std::size_t k = 0; k < kBlock; ++k) any |= hit(p[i + k]) ? 1U : 0U;
    if (any != 0) break;
  }
  for (; i < n; ++i)
    if (hit(p[i])) return i;
  return n;
}

// Whether a unit of text lies in [low, high]; every unit is looked at.
inline bool HoldsUnitIn(std::u16string_view text, char16_t low, char16_t high) {
  const auto span = static_cast<std::uint16_t>(high - low);
  unsigned any = 0;
  for (const char16_t c : text) any |= static_cast<std::uint16_t>(c - low) <= span ? 1U : 0U;
  return any != 0;
}
