#include "host/document/object_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::ObjectTable;

std::vector<std::pair<UID, std::string>> Walk(const ObjectTable<std::string>& t) {
  std::vector<std::pair<UID, std::string>> out;
  for (const auto& [uid, value] : t) out.emplace_back(uid, value);
  return out;
}

// UIDs from a hand-written or hostile file: any numbers, in any order.
TEST(ObjectTable, AnyUidsAreKeptInUidOrderWithoutGrowingPastTheirCount) {
  ObjectTable<std::string> t;
  const std::vector<UID> uids = {0xFFFFFFFFu, 5, 1000000000u, 3, 0x7FFFFFFFu, 1, 4096};
  for (UID uid : uids) EXPECT_TRUE(t.emplace(uid, std::to_string(uid)).second) << uid;
  EXPECT_FALSE(t.emplace(5, "again").second);
  EXPECT_EQ(*t.Find(5), "5");
  EXPECT_EQ(t.size(), uids.size());
  EXPECT_LE(t.DenseSize(), 2 * (t.size() + 1) + 1025);
  const std::vector<std::pair<UID, std::string>> want = {
      {1, "1"}, {3, "3"}, {5, "5"}, {4096, "4096"}, {0x7FFFFFFFu, "2147483647"}, {1000000000u, "1000000000"},
      {0xFFFFFFFFu, "4294967295"}};
  std::vector<std::pair<UID, std::string>> sorted = want;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Walk(t), sorted);
  EXPECT_EQ(t.LastUID(), 0xFFFFFFFFu);
  for (UID missing : {0u, 2u, 6u, 4095u, 4097u, 0xFFFFFFFEu}) EXPECT_EQ(t.Find(missing), nullptr) << missing;

  EXPECT_EQ(t.erase(0xFFFFFFFFu), 1u);
  EXPECT_EQ(t.erase(0xFFFFFFFFu), 0u);
  EXPECT_EQ(t.erase(3), 1u);
  EXPECT_EQ(t.erase(2), 0u);
  EXPECT_EQ(t.size(), uids.size() - 2);
  EXPECT_EQ(t.LastUID(), 0x7FFFFFFFu);
  EXPECT_EQ(t.Find(3), nullptr);
}

// Objects above the vector's reach move into it as it grows; none move in memory.
TEST(ObjectTable, GrowingKeepsOrderAndEveryObjectInPlace) {
  ObjectTable<std::string> t;
  std::string* far = t.emplace(6000, "far").first;
  std::string* first = t.emplace(1, "first").first;
  std::vector<std::string*> placed;
  for (UID uid = 2; uid < 6000; ++uid) placed.push_back(t.emplace(uid, std::to_string(uid)).first);
  EXPECT_GE(t.DenseSize(), 6001u);  // all of them found by index now
  EXPECT_EQ(t.Find(6000), far);
  EXPECT_EQ(t.Find(1), first);
  EXPECT_EQ(*far, "far");
  for (UID uid = 2; uid < 6000; ++uid) ASSERT_EQ(t.Find(uid), placed[uid - 2]) << uid;
  UID previous = 0;
  std::size_t n = 0;
  for (const auto& [uid, value] : t) {
    EXPECT_GT(uid, previous);
    previous = uid;
    ++n;
  }
  EXPECT_EQ(n, 6000u);
  EXPECT_EQ(previous, 6000u);
  t.Put(6000, "replaced");
  EXPECT_EQ(t.Find(6000), far);
  EXPECT_EQ(*far, "replaced");
}

TEST(ObjectTable, CopiesAreEqualAndApartAndEqualityIsOfContentOnly) {
  ObjectTable<std::string> a;
  ObjectTable<std::string> b;
  for (UID uid : {1u, 2u, 50000u, 7u}) a.emplace(uid, "v" + std::to_string(uid));
  for (UID uid : {50000u, 7u, 2u, 1u}) b.emplace(uid, "v" + std::to_string(uid));  // another layout
  EXPECT_TRUE(a == b);
  ObjectTable<std::string> c = a;
  EXPECT_TRUE(c == a);
  *c.Find(7) = "changed";
  EXPECT_FALSE(c == a);
  EXPECT_EQ(*a.Find(7), "v7");
  c = a;
  EXPECT_TRUE(c == a);
  c.erase(50000);
  EXPECT_FALSE(c == a);
  c.emplace(50001, "v50000");
  EXPECT_FALSE(c == a);  // same values, another UID
  for (auto& [uid, value] : c) value += "!";
  EXPECT_EQ(*c.Find(1), "v1!");
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.begin(), c.end());
  EXPECT_EQ(c.LastUID(), 0u);
}

// What a watch hears: each object handed out for writing, and the table as
// a whole for whatever can add, remove or reach every object; reads through
// the const table and copies made from it are not heard.
TEST(ObjectTable, AWatchHearsEveryWriteAndNoRead) {
  struct Heard final : host::TableWatch {
    std::vector<UID> uids;
    int all = 0;
    void Touched(UID uid) override { uids.push_back(uid); }
    void TouchedAll() override { ++all; }
  };
  ObjectTable<std::string> table;
  table.emplace(1, "a");
  table.emplace(5000000, "far");
  Heard heard;
  table.Watch(&heard);
  const ObjectTable<std::string>& reader = table;
  EXPECT_EQ(*reader.Find(1), "a");
  EXPECT_TRUE(reader.contains(5000000));
  for (const auto& entry : reader) EXPECT_FALSE(entry.second.empty());
  ObjectTable<std::string> copy(table);
  EXPECT_TRUE(copy == table);
  EXPECT_TRUE(heard.uids.empty());
  EXPECT_EQ(heard.all, 0);

  *table.Find(5000000) = "b";
  EXPECT_EQ(table.Find(7), nullptr);
  EXPECT_EQ(heard.uids, (std::vector<UID>{5000000, 7}));
  EXPECT_EQ(heard.all, 0);

  struct Step {
    const char* what;
    std::function<void(ObjectTable<std::string>&)> write;
  };
  ObjectTable<std::string> other;
  other.emplace(2, "x");
  const std::vector<Step> steps = {
      {"emplace", [](ObjectTable<std::string>& t) { t.emplace(3, "c"); }},
      {"put", [](ObjectTable<std::string>& t) { t.Put(1, "d"); }},
      {"erase", [](ObjectTable<std::string>& t) { t.erase(3); }},
      {"iteration", [](ObjectTable<std::string>& t) { t.begin()->second = "e"; }},
      {"copy assignment", [&](ObjectTable<std::string>& t) { t = other; }},
      {"move assignment", [](ObjectTable<std::string>& t) { t = ObjectTable<std::string>(); }},
      {"clear", [](ObjectTable<std::string>& t) { t.clear(); }},
  };
  for (const Step& step : steps) {
    const int before = heard.all;
    step.write(table);
    EXPECT_GT(heard.all, before) << step.what;
  }
  // The watch stays with its table: a table moved out of it is told it emptied and has none.
  table.emplace(4, "f");
  const int before = heard.all;
  ObjectTable<std::string> moved(std::move(table));
  EXPECT_GT(heard.all, before);
  EXPECT_TRUE(table.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is part of the contract
  const std::size_t uidsBefore = heard.uids.size();
  *moved.Find(4) = "g";
  EXPECT_EQ(heard.uids.size(), uidsBefore);
  table.Watch(nullptr);
}

}  // namespace
