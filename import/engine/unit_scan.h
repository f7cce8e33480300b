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

namespace unit_scan {
#if defined(__GNUC__)
// Eight units, in a vector the compiler runs in one step where it has one.
using Units = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t kStep = sizeof(Units) / sizeof(char16_t);
inline Units Splat(char16_t unit) { return Units{} + static_cast<std::uint16_t>(unit); }
inline Units Load(const char16_t* p) {
  Units v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Whether any lane is set.
inline bool Any(Units v) {
  std::uint64_t half[2];
  std::memcpy(half, &v, sizeof half);
  return (half[0] | half[1]) != 0;
}
// The lanes of v in [low, low + span].
inline Units InRange(Units v, Units low, Units span) { return reinterpret_cast<Units>((v - low) <= span); }
#endif
}  // namespace unit_scan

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
  using namespace unit_scan;
  const Units lowsA = Splat(lowA), spansA = Splat(spanA), lowsB = Splat(lowB), spansB = Splat(spanB);
  Units heldA = Units{};
  Units heldB = Units{};
  for (; i + kStep <= n; i += kStep) {
    const Units v = Load(p + i);
    heldA |= InRange(v, lowsA, spansA);
    heldB |= InRange(v, lowsB, spansB);
  }
  a = Any(heldA);
  b = Any(heldB);
#endif
  for (; i < n; ++i) {
    if (static_cast<std::uint16_t>(p[i] - lowA) <= spanA) a = true;
    if (static_cast<std::uint16_t>(p[i] - lowB) <= spanB) b = true;
  }
  return {a, b};
}

// Whether a unit of text lies in [low, high]; every unit is looked at.
inline bool HoldsUnitIn(std::u16string_view text, char16_t low, char16_t high) {
  return HoldsUnitsIn(text, low, high, low, high).a;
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
  using namespace unit_scan;
  const Units stops = Splat(stop), lows = Splat(low), spans = Splat(span);
  Units held = Units{};
  for (; i + kStep <= n; i += kStep) {
    const Units v = Load(p + i);
    if (Any(reinterpret_cast<Units>(v == stops))) break;
    held |= InRange(v, lows, spans);
  }
  holds = Any(held);
#endif
  for (; i < n; ++i) {
    if (p[i] == stop) return {i, holds};
    if (static_cast<std::uint16_t>(p[i] - low) <= span) holds = true;
  }
  return {n, holds};
}
