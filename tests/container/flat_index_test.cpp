#include "container/flat_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Every value the reference holds is found under its key, and a key it
// does not hold finds nothing.
void ExpectSame(const CF_FlatIndex& index, const std::map<std::uint32_t, std::uint64_t>& reference,
                const std::vector<std::uint64_t>& keys, const std::string& what) {
  ASSERT_EQ(index.Size(), reference.size()) << what;
  for (const auto& [value, key] : reference) {
    const std::uint32_t found = index.Find(key, [&](std::uint32_t v) { return v == value; });
    ASSERT_EQ(found, value) << what << ": value " << value;
  }
  for (std::uint32_t v = 0; v < keys.size(); ++v) {
    if (reference.count(v)) continue;
    ASSERT_EQ(index.Find(keys[v], [&](std::uint32_t w) { return w == v; }), CF_FlatIndex::kNone)
        << what << ": removed value " << v;
  }
}

// Keys whose slots collide (a few distinct hashes for many values, so the
// clusters are long and wrap around the table's end) and keys all apart;
// pairs taken out from the front, the back, every other one and at random:
// every pair left is still found, none taken out is.
TEST(CF_FlatIndex, PairsTakenOutLeaveEveryOtherPairFound) {
  struct Case {
    std::string name;
    std::uint32_t count;
    std::uint64_t distinctKeys;  // 0: every value its own key
  };
  const Case cases[] = {
      {"all apart", 500, 0},
      {"long clusters", 500, 7},
      {"one key", 60, 1},
      {"few, small table", 40, 3},
  };
  enum class Order { kFront, kBack, kEveryOther, kRandom };
  for (const Case& c : cases) {
    for (const Order order : {Order::kFront, Order::kBack, Order::kEveryOther, Order::kRandom}) {
      const std::string what = c.name + ", order " + std::to_string(static_cast<int>(order));
      CF_FlatIndex index;
      std::map<std::uint32_t, std::uint64_t> reference;
      std::vector<std::uint64_t> keys;
      for (std::uint32_t v = 0; v < c.count; ++v) {
        keys.push_back(c.distinctKeys ? v % c.distinctKeys : 0x9E3779B97F4A7C15ull * (v + 1));
        index.Add(keys[v], v);
        reference[v] = keys[v];
      }
      std::vector<std::uint32_t> out;
      for (std::uint32_t v = 0; v < c.count; ++v) {
        if (order == Order::kFront && v < c.count / 2) out.push_back(v);
        if (order == Order::kBack && v >= c.count / 2) out.push_back(c.count - 1 - (v - c.count / 2));
        if (order == Order::kEveryOther && v % 2 == 1) out.push_back(v);
      }
      if (order == Order::kRandom) {
        std::mt19937 random(c.count);
        for (std::uint32_t v = 0; v < c.count; ++v) {
          if (random() % 3 != 0) out.push_back(v);
        }
        std::shuffle(out.begin(), out.end(), random);
      }
      for (std::size_t k = 0; k < out.size(); ++k) {
        ASSERT_TRUE(index.Remove(keys[out[k]], out[k])) << what;
        reference.erase(out[k]);
        ASSERT_FALSE(index.Remove(keys[out[k]], out[k])) << what << ": taken out twice";
        if (k % 16 == 0) ExpectSame(index, reference, keys, what);
      }
      ExpectSame(index, reference, keys, what);
      // Pairs added again after removals are found beside the others.
      for (std::uint32_t v : out) {
        index.Add(keys[v], v);
        reference[v] = keys[v];
      }
      ExpectSame(index, reference, keys, what + ", added again");
    }
  }
}

TEST(CF_FlatIndex, RemovingFromAnEmptyOrEmptiedIndexFindsNothing) {
  CF_FlatIndex index;
  EXPECT_FALSE(index.Remove(5, 0));
  index.Add(5, 0);
  EXPECT_FALSE(index.Remove(5, 1));  // the key, but another value
  EXPECT_FALSE(index.Remove(6, 0));
  EXPECT_TRUE(index.Remove(5, 0));
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_EQ(index.Find(5, [](std::uint32_t) { return true; }), CF_FlatIndex::kNone);
  // The room stays for the pairs to come.
  const std::size_t slots = index.SlotCount();
  for (std::uint32_t v = 0; v < 40; ++v) index.Add(v, v);
  for (std::uint32_t v = 0; v < 40; ++v) EXPECT_TRUE(index.Remove(v, v));
  for (std::uint32_t v = 0; v < 40; ++v) index.Add(v + 100, v);
  EXPECT_EQ(index.SlotCount(), slots);
}

}  // namespace
