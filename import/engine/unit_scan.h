#pragma once
// Looking for units in a text many at a time: a block of units is checked
// without a branch (the compiler runs it several units a step), and only a
// block that holds a hit is looked at unit by unit. The answers are those of
// a plain loop over the units.
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether a unit of text lies in [lowA, highA] and whether one lies in
// [lowB, highB]: both in one pass, every unit looked at, eight units a step
// where the compiler has vectors of them.
struct HoldsBoth {
  bool a;
  bool b;
};
inline HoldsBoth HoldsUnitsIn(std::u16string_view text, char16_t lowA, char16_t highA, char16_t lowB,
                              char16_t highB) {
  const auto spanA = static_cast<std::uint16_t>(highA - lowA);
  const auto spanB = static_cast<std::uint16_t>(highB - lowB);
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool a = false;
  bool b = false;
#if defined(__GNUC__)
  using Units = std::uint16_t __attribute__((vector_size(16)));
  constexpr std::size_t kStep = sizeof(Units) / sizeof(char16_t);
  auto any = [](Units v) {
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return (half[0] | half[1]) != 0;
  };
  const Units lowsA = Units{} + static_cast<std::uint16_t>(lowA);
  const Units spansA = Units{} + spanA;
  const Units lowsB = Units{} + static_cast<std::uint16_t>(lowB);
  const Units spansB = Units{} + spanB;
  Units heldA = Units{};
  Units heldB = Units{};
  for (; i + kStep <= n; i += kStep) {
    Units v;
    std::memcpy(&v, p + i, sizeof v);
    heldA |= reinterpret_cast<Units>((v - lowsA) <= spansA);
    heldB |= reinterpret_cast<Units>((v - lowsB) <= spansB);
  }
  a = any(heldA);
  b = any(heldB);
#endif
  for (; i < n; ++i) {
    if (static_cast<std::uint16_t>(p[i] - lowA) <= spanA) a = true;
    if (static_cast<std::uint16_t>(p[i] - lowB) <= spanB) b = true;
  }
  return {a, b};
}

// The offset of the first unit equal to `stop` (text.size() when none) and
// whether a unit in [low, high] stands before it: FirstUnitWhere and
// HoldsUnitIn over the units it passed, in one pass, eight units a step
// where the compiler has vectors of them.
struct StopScan {
  std::size_t stop;
  bool holds;
};
inline StopScan FirstStopHolding(std::u16string_view text, char16_t stop, char16_t low, char16_t high) {
  const auto span = static_cast<std::uint16_t>(high - low);
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool holds = false;
#if defined(__GNUC__)
  using Units = std::uint16_t __attribute__((vector_size(16)));
  constexpr std::size_t kStep = sizeof(Units) / sizeof(char16_t);
  auto any = [](Units v) {
    std::uint64_t half[2];
    std::memcpy(half, &v, sizeof half);
    return (half[0] | half[1]) != 0;
  };
  const Units stops = Units{} + static_cast<std::uint16_t>(stop);
  const Units lows = Units{} + static_cast<std::uint16_t>(low);
  const Units spans = Units{} + span;
  Units held = Units{};
  for (; i + kStep <= n; i += kStep) {
    Units v;
    std::memcpy(&v, p + i, sizeof v);
    if (any(reinterpret_cast<Units>(v == stops))) break;
    held |= reinterpret_cast<Units>((v - lows) <= spans);
  }
  holds = any(held);
#endif
  for (; i < n; ++i) {
    if (p[i] == stop) return {i, holds};
    if (static_cast<std::uint16_t>(p[i] - low) <= span) holds = true;
  }
  return {n, holds};
}
