#include "import/engine/unit_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The block scans against the plain loops they replace: every length around
// the block's size, a hit at every place (the first of two counts), none.
std::size_t PlainFirst(std::u16string_view t, char16_t a, char16_t b) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == a || t[i] == b) return i;
  return t.size();
}

bool PlainHolds(std::u16string_view t, char16_t low, char16_t high) {
  for (char16_t c : t)
    if (c >= low && c <= high) return true;
  return false;
}

struct Hit {
  char16_t unit;
  char16_t low;
  char16_t high;
};

// FirstStopHolding with the return as its stop, as the two plain loops give it.
void ExpectFirstStopHolding(std::u16string_view t, const Hit& h) {
  const std::size_t stop = PlainFirst(t, u'\r', u'\r');
  const StopScan scan = FirstStopHolding(t, u'\r', h.low, h.high);
  EXPECT_EQ(scan.stop, stop) << t.size();
  EXPECT_EQ(scan.holds, PlainHolds(t.substr(0, stop), h.low, h.high)) << t.size() << " stop " << stop;
}

TEST(UnitScan, AnswersAsThePlainLoops) {
  const Hit hits[] = {{u'\r', u'\r', u'\r'},         {0xD800, 0xD800, 0xDBFF}, {0xDBFF, 0xD800, 0xDBFF},
                      {0x0016, 0x0016, 0x001F},      {0x001F, 0x0016, 0x001F}, {0xFEFF, 0xFEFF, 0xFEFF},
                      {0xFFFF, 0xFEFF, 0xFFFF},      {0x0000, 0x0000, 0x001F}};
  // Units beside each range, which never count.
  const std::u16string filler = {u'a', 0x0015, 0x0020, 0xD7FF, 0xDC00, 0xFEFE, u'z'};
  for (const Hit& h : hits) {
    for (std::size_t n = 0; n <= 49; ++n) {
      std::u16string base;
      for (std::size_t i = 0; i < n; ++i) {
        const char16_t f = filler[i % filler.size()];
        base.push_back(f >= h.low && f <= h.high ? u'a' : f);
      }
      auto first = [&](char16_t c) { return c == h.unit || c == h.high; };
      EXPECT_EQ(FirstUnitWhere(base, first), PlainFirst(base, h.unit, h.high)) << n;
      EXPECT_EQ(HoldsUnitIn(base, h.low, h.high), PlainHolds(base, h.low, h.high)) << n;
      ExpectFirstStopHolding(base, h);
      for (std::size_t at = 0; at < n; ++at) {
        std::u16string t = base;
        t[at] = h.unit;
        if (at + 3 < n) t[at + 3] = h.unit;
        EXPECT_EQ(FirstUnitWhere(t, first), PlainFirst(t, h.unit, h.high)) << n << " " << at;
        EXPECT_EQ(FirstUnitWhere(t, first), at);
        EXPECT_EQ(HoldsUnitIn(t, h.low, h.high), PlainHolds(t, h.low, h.high)) << n << " " << at;
        EXPECT_TRUE(HoldsUnitIn(t, h.low, h.high));
        // Two ranges in one pass: each answered as its own plain loop.
        const HoldsBoth both = HoldsUnitsIn(t, 0x0016, 0x0017, h.low, h.high);
        EXPECT_EQ(both.a, PlainHolds(t, 0x0016, 0x0017)) << n << " " << at;
        EXPECT_TRUE(both.b);
        EXPECT_EQ(HoldsUnitsIn(base, h.low, h.high, 0xFEFF, 0xFEFF).a, PlainHolds(base, h.low, h.high)) << n;
        EXPECT_EQ(HoldsUnitsIn(t, h.low, h.high, 0xFEFF, 0xFEFF).b, PlainHolds(t, 0xFEFF, 0xFEFF)) << n << " " << at;
        // A view that starts and ends inside the text.
        if (at > 0) {
          EXPECT_EQ(FirstUnitWhere(std::u16string_view(t).substr(1), first), at - 1);
        }
        EXPECT_EQ(HoldsUnitIn(std::u16string_view(t).substr(0, at), h.low, h.high),
                  PlainHolds(std::u16string_view(t).substr(0, at), h.low, h.high));
        ExpectFirstStopHolding(t, h);
        // The stop after a unit of the range, and a unit of the range after the stop.
        if (at + 1 < n) {
          std::u16string u = base;
          u[at] = h.low;
          u[at + 1] = u'\r';
          ExpectFirstStopHolding(u, h);
          u[at] = u'\r';
          u[at + 1] = h.high;
          ExpectFirstStopHolding(u, h);
        }
      }
    }
  }
}

}  // namespace
