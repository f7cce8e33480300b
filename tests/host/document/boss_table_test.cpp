// The table of a document's object bosses: found by UID wherever the UID
// lies, never moved, destroyed in UID order.
#include "host/document/boss_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using host::BossTable;

std::vector<UID> g_Gone;

struct Logged {
  Logged(UID u, bool fail) : uid(u) {
    if (fail) throw std::runtime_error("refused");
  }
  ~Logged() { g_Gone.push_back(uid); }
  Logged(const Logged&) = delete;
  Logged& operator=(const Logged&) = delete;
  UID uid;
};

TEST(BossTables, FindWhatWasMadeWhereverItsUIDLies) {
  struct Make {
    UID uid;
    std::size_t denseBound;  // what the data's objects reach at that time
  };
  struct Case {
    const char* name;
    std::vector<Make> makes;
  };
  const Case cases[] = {
      {"in order, below the bound", {{1, 10}, {2, 10}, {3, 10}}},
      {"out of order", {{7, 10}, {1, 10}, {9, 10}, {0, 10}}},
      {"beyond the bound: a side map", {{5, 10}, {4000000000u, 10}, {10, 10}, {11, 10}}},
      {"the bound grows over UIDs made beyond it", {{12, 10}, {30, 10}, {2, 10}, {3, 20}, {25, 40}, {50, 40}}},
      {"nothing dense", {{100, 0}, {7, 0}, {4294967295u, 0}}},
      // More than a block of bosses, so that earlier ones must stay where they are.
      {"many", [] {
         std::vector<Make> m;
         for (UID u = 300; u-- > 0;) m.push_back({u * 3, 500});
         return m;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Gone.clear();
    std::map<UID, const Logged*> made;
    {
      BossTable<Logged> table;
      for (const Make& m : c.makes) {
        EXPECT_EQ(table.Find(m.uid), nullptr);
        made[m.uid] = &table.Make(m.uid, m.denseBound, m.uid, false);
        EXPECT_EQ(table.size(), made.size());
        for (const auto& [uid, boss] : made) ASSERT_EQ(table.Find(uid), boss) << uid;
      }
      for (UID probe : {UID{0}, UID{8}, UID{13}, UID{1000}, UID{4294967294u}}) {
        if (!made.count(probe)) {
          EXPECT_EQ(table.Find(probe), nullptr) << probe;
        }
      }
      std::vector<UID> order;
      table.ForEach([&](const Logged& boss) { order.push_back(boss.uid); });
      std::vector<UID> sorted;
      for (const auto& [uid, boss] : made) sorted.push_back(uid);
      EXPECT_EQ(order, sorted);
      EXPECT_TRUE(g_Gone.empty());
    }
    std::vector<UID> sorted;
    for (const auto& [uid, boss] : made) sorted.push_back(uid);
    EXPECT_EQ(g_Gone, sorted);  // in UID order
  }
}

// A boss whose making fails leaves the table as it was, below and beyond the
// dense bound, at the end of a block and inside one.
TEST(BossTables, AFailedMakingLeavesNothingBehind) {
  for (const UID failing : {UID{3}, UID{64}, UID{900}}) {
    SCOPED_TRACE(failing);
    g_Gone.clear();
    {
      BossTable<Logged> table;
      for (UID u = 0; u < 64; ++u) {
        if (u != failing) table.Make(u, 100, u, false);
      }
      EXPECT_THROW(table.Make(failing, 100, failing, true), std::runtime_error);
      EXPECT_EQ(table.Find(failing), nullptr);
      EXPECT_EQ(table.size(), failing < 64 ? 63u : 64u);
      std::size_t seen = 0;
      table.ForEach([&](const Logged&) { ++seen; });
      EXPECT_EQ(seen, table.size());
      // Made later, it is found like any other.
      EXPECT_EQ(table.Make(failing, 100, failing, false).uid, failing);
      EXPECT_EQ(table.Find(failing)->uid, failing);
      table.Clear();
      EXPECT_EQ(table.size(), 0u);
      EXPECT_EQ(table.Find(failing), nullptr);
      EXPECT_EQ(g_Gone.size(), failing < 64 ? 64u : 65u);
    }
    EXPECT_EQ(g_Gone.size(), failing < 64 ? 64u : 65u);  // not twice
  }
}

// A table whose block cannot be had (its room is more than memory can give)
// keeps no entry for the boss it could not make.
struct Vast {
  explicit Vast(UID u) : uid(u) {}
  UID uid;
  unsigned char room[std::size_t{1} << 58];  // a block of these overflows size_t
};

TEST(BossTables, ABlockThatCannotBeHadLeavesNothingBehind) {
  for (const std::size_t denseBound : {std::size_t{0}, std::size_t{100}}) {
    SCOPED_TRACE(denseBound);
    BossTable<Vast> table;
    EXPECT_THROW(table.Make(7, denseBound, UID{7}), std::bad_alloc);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Find(7), nullptr);
    std::size_t seen = 0;
    table.ForEach([&](const Vast&) { ++seen; });
    EXPECT_EQ(seen, 0u);
  }
}

}  // namespace
