/*
 * Compares SectorList with a plain vector that holds every sector number. Each case's appends go
 * both to the list and to Flat, and then size, ends, single look-ups and run lengths must agree.
 * FlatRunFrom finds the expected run length by scanning the vector. A second test clears a list
 * after a look-up and fills it again, so that nothing of the old content may show through.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cfb/file_state.h"

namespace {

using cfb::detail::SectorList;

// Appends (first sector, count), in order.
using Appends = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// What a plain list of every sector answers.
std::vector<std::uint32_t> Flat(const Appends& appends) {
  std::vector<std::uint32_t> out;
  for (const auto& [first, n] : appends) {
    // A count of 0 adds nothing, so the append {99, 0} leaves no trace in the expected list.
    for (std::uint32_t k = 0; k < n; ++k) out.push_back(first + k);
  }
  return out;
}

// Counts the sector at i itself, so the result is at least 1; i must be a valid index. For
// 0,1,2,3,9,10,11, index 1 gives 3 (sectors 1 to 3) and index 4 gives 3 (9 to 11).
std::size_t FlatRunFrom(const std::vector<std::uint32_t>& flat, std::size_t i) {
  std::size_t k = 1;
  while (i + k < flat.size() && flat[i + k] == flat[i] + k) ++k;
  return k;
}

struct Case {
  std::string name;
  Appends appends;
  // True when all appends together form one ascending sequence without a gap; the empty list
  // counts as one run too.
  bool one_run;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"nothing", {}, true},
      {"one sector", {{7, 1}}, true},
      {"one run in one append", {{3, 100}}, true},
      {"appends that join", {{10, 2}, {12, 5}, {17, 1}}, true},
      {"empty appends change nothing", {{10, 2}, {99, 0}, {12, 1}}, true},
      {"a run broken once", {{0, 4}, {9, 3}}, false},
      {"broken, then joining the new run", {{0, 4}, {9, 3}, {12, 2}, {14, 1}}, false},
      {"single sectors, none following", {{5, 1}, {3, 1}, {8, 1}, {1, 1}, {20, 1}}, false},
      {"going back and on", {{100, 3}, {50, 2}, {103, 4}, {52, 1}}, false},
      {"a run that goes back to sector 0", {{6, 2}, {0, 6}}, false},
      {"interrupted now and then", {{0, 1000}, {2000, 1}, {1000, 1000}, {2001, 5}, {3000, 1}}, false},
      {"last sectors of the 32-bit range", {{0xFFFFFFF0u, 5}, {0, 1}, {0xFFFFFFF5u, 4}}, false},
  };
  return cases;
}

TEST(SectorList, AnswersAsAPlainListForEveryIndexInOrderAndOutOfOrder) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    SectorList list;
    for (const auto& [first, n] : c.appends) list.Append(first, n);
    const std::vector<std::uint32_t> flat = Flat(c.appends);
    ASSERT_EQ(list.size(), flat.size());
    EXPECT_EQ(list.empty(), flat.empty());
    EXPECT_EQ(list.OneRun(), c.one_run);
    // An empty list has no front or back, and the modulo below would divide by zero.
    if (flat.empty()) continue;
    EXPECT_EQ(list.front(), flat.front());
    EXPECT_EQ(list.back(), flat.back());
    // Forward, backward and strided, so every way a look-up is found is taken.
    for (std::size_t i = 0; i < flat.size(); ++i) {
      ASSERT_EQ(list[i], flat[i]) << "forward at " << i;
      ASSERT_EQ(list.RunFrom(i), FlatRunFrom(flat, i)) << "run from " << i;
    }
    for (std::size_t i = flat.size(); i-- > 0;) ASSERT_EQ(list[i], flat[i]) << "backward at " << i;
    // The index wraps round, and n limits the look-ups to flat.size(), so the loop ends even where
    // a step revisits indexes: with 7 sectors, step 7 stays at index 0.
    for (std::size_t step : {7u, 333u}) {
      for (std::size_t i = 0, n = 0; n < flat.size(); i = (i + step) % flat.size(), ++n) {
        ASSERT_EQ(list[i], flat[i]) << "step " << step << " at " << i;
      }
    }
  }
}

TEST(SectorList, ClearedListStartsAgainAsOneRun) {
  SectorList list;
  list.Append(0, 4);
  list.Append(9, 1);
  ASSERT_FALSE(list.OneRun());
  (void)list[4];  // leaves a remembered run behind
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.OneRun());
  list.Append(40, 2);
  list.Append(42, 1);
  EXPECT_TRUE(list.OneRun());
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2], 42u);
  list.Append(1, 1);
  EXPECT_EQ(list[3], 1u);
  // The list is now 40, 41, 42, 1, so the first run is 3 long and the last sector stands alone.
  EXPECT_EQ(list.RunFrom(0), 3u);
  EXPECT_EQ(list.RunFrom(3), 1u);
}

}  // namespace
