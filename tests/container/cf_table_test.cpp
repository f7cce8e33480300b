// The writer's tables with a temporary file behind them: every entry kept
// whatever goes out to the file and back, never more than the budget in
// memory, the file made only when needed and gone afterwards, and a failing
// file costing memory, never an entry.
#include "container/cf_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "container/cf_spill_support.h"
#include "container/test_streams.h"
#include "platform/cfb/space_limited_file_io.h"

namespace {

using qdx_test::MessageOf;

struct Entry {
  std::uint32_t a, b, c, d;
  bool operator==(const Entry&) const = default;
};
using Table = CF_Table<Entry>;
constexpr std::size_t kBlock = Table::kBlockSize;

Entry Make(std::uint32_t i) { return Entry{i, ~i, i * 2654435761u, 7}; }

// A mix of appends, reads and changes in scattered and in sequential order,
// mirrored in a vector.
void Exercise(Table& table, std::vector<Entry>& model, std::size_t limit, std::size_t entries) {
  std::uint32_t x = 12345;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  while (model.size() < entries) {
    table.push_back(Make(static_cast<std::uint32_t>(model.size())));
    model.push_back(Make(static_cast<std::uint32_t>(model.size())));
    if (model.size() % 97 == 0) {
      const std::size_t i = next() % model.size();
      ASSERT_EQ(std::as_const(table)[i], model[i]) << i;
      table[i].d = next();
      model[i].d = table[i].d;
    }
    if (model.size() % 5000 == 0) {
      // Every block once: the last one, half filled, goes out and must come back for the next append.
      for (std::size_t i = 0; i < model.size(); i += kBlock) ASSERT_EQ(std::as_const(table)[i], model[i]) << i;
    }
    ASSERT_LE(table.ResidentBytes(), limit * Table::kBlockBytes);
  }
  for (std::size_t i = model.size(); i-- > 0;) {  // newest first, as the writer's lists go
    ASSERT_EQ(std::as_const(table)[i], model[i]) << i;
  }
}

TEST(CF_Table, EveryEntryOutlivesItsTripsToTheFileWithinTheBudget) {
  for (const std::size_t limit : {Table::kLeastResident, std::size_t{7}}) {
    cftest::ScratchTempFolder temp;
    CF_SpillFile spill;
    Table table;
    table.SpillTo(&spill, limit);
    std::vector<Entry> model;
    Exercise(table, model, limit, 12 * kBlock + 5);
    EXPECT_TRUE(spill.Created()) << limit;
    EXPECT_FALSE(spill.Failed()) << limit;
    // A budget below the least is raised to it.
    EXPECT_LE(table.ResidentBytes(), limit * Table::kBlockBytes);
    EXPECT_EQ(table.size(), model.size());
  }
}

TEST(CF_Table, TheFileIsMadeOnlyWhenNeededAndRemovedAfterwards) {
  cftest::ScratchTempFolder temp;
  {
    CF_SpillFile spill;
    Table table;
    table.SpillTo(&spill, 4);
    for (std::uint32_t i = 0; i < 4 * kBlock; ++i) table.push_back(Make(i));
    EXPECT_FALSE(spill.Created());
    EXPECT_TRUE(temp.SpillFiles().empty());
    table.push_back(Make(0));  // a fifth block
    EXPECT_TRUE(spill.Created());
    EXPECT_EQ(temp.SpillFiles().size(), 1u);
  }
  EXPECT_TRUE(temp.SpillFiles().empty());  // gone with its object
  CF_SpillFile removed;
  EXPECT_TRUE(removed.Write(0, "x", 1));
  removed.Remove();
  EXPECT_TRUE(temp.SpillFiles().empty());
  EXPECT_FALSE(removed.Write(0, "x", 1));  // nothing after Remove
}

// A file that cannot be made or fills up keeps the blocks in memory: nothing
// is lost, the file says it failed. A file that cannot be read back throws
// where an entry is asked for (TryAt: null).
TEST(CF_Table, AFailingFileCostsMemoryNeverAnEntry) {
  struct Case {
    const char* what;
    cftest::SpillFileOpener::Wrap wrap;
  };
  const Case cases[] = {
      {"refused", [](std::unique_ptr<cfb::FileIo>) { return std::unique_ptr<cfb::FileIo>(); }},
      {"full at once",
       [](std::unique_ptr<cfb::FileIo> f) { return std::make_unique<cfb::SpaceLimitedFileIo>(std::move(f), 0); }},
      {"full after three blocks",
       [](std::unique_ptr<cfb::FileIo> f) {
         return std::make_unique<cfb::SpaceLimitedFileIo>(std::move(f), 3 * Table::kBlockBytes + 100);
       }},
  };
  for (const Case& c : cases) {
    cftest::ScratchTempFolder temp;
    cftest::SpillFileOpener opener(c.wrap);
    CF_SpillFile spill;
    Table table;
    table.SpillTo(&spill, 4);
    std::vector<Entry> model;
    for (std::uint32_t i = 0; i < 12 * kBlock; ++i) {
      table.push_back(Make(i));
      model.push_back(Make(i));
    }
    EXPECT_TRUE(spill.Failed()) << c.what;
    EXPECT_GT(table.ResidentBytes(), 4 * Table::kBlockBytes) << c.what;
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(std::as_const(table)[i], model[i]) << c.what << " " << i;
  }

  cftest::ScratchTempFolder temp;
  cftest::SpillFileOpener opener([](std::unique_ptr<cfb::FileIo> f) {
    return std::make_unique<cftest::ReadFailingFileIo>(std::move(f), 0);
  });
  CF_SpillFile spill;
  Table table;
  table.SpillTo(&spill, 4);
  for (std::uint32_t i = 0; i < 6 * kBlock; ++i) table.push_back(Make(i));
  EXPECT_EQ(MessageOf([&] { (void)std::as_const(table)[0]; }), "Disk fault");
  EXPECT_EQ(table.TryAt(1), nullptr);
  EXPECT_TRUE(spill.Failed());
  // The blocks in memory still answer; the budget holds.
  EXPECT_EQ(std::as_const(table)[6 * kBlock - 1], Make(6 * kBlock - 1));
  EXPECT_LE(table.ResidentBytes(), 4 * Table::kBlockBytes);
}

// A table brought down to a smaller budget (the writer's finish, where the
// names are read once in order) gives its blocks to the file at once, keeps
// every entry, changed ones too, and goes on appending within the new budget;
// blocks that would go to a full file stay.
TEST(CF_Table, KeepingFewerBlocksKeepsEveryEntry) {
  struct Case {
    const char* what;
    std::size_t before, after;
    std::size_t fileRoom;  // 0: no limit
    bool shrinks;
  };
  const Case cases[] = {
      {"to the least", 10, 0, 0, true},
      {"to a few more than the least", 10, 6, 0, true},
      {"to more than it holds", 10, 20, 0, false},
      {"file full at once", 10, 0, 1, false},
  };
  for (const Case& c : cases) {
    cftest::ScratchTempFolder temp;
    cftest::SpillFileOpener opener([&](std::unique_ptr<cfb::FileIo> f) -> std::unique_ptr<cfb::FileIo> {
      if (c.fileRoom == 0) return f;
      return std::make_unique<cfb::SpaceLimitedFileIo>(std::move(f), c.fileRoom);
    });
    CF_SpillFile spill;
    Table table;
    table.SpillTo(&spill, c.before);
    std::vector<Entry> model;
    for (std::uint32_t i = 0; i < 14 * kBlock + 9; ++i) {
      table.push_back(Make(i));
      model.push_back(Make(i));
    }
    // Changed after their last trip out: the file's copies are older.
    for (std::size_t i = 3; i < model.size(); i += 2 * kBlock) {
      table[i].d = 99;
      model[i].d = 99;
    }
    const std::size_t held = table.ResidentBytes();
    table.KeepAtMost(c.after);
    const std::size_t limit = std::max(c.after, Table::kLeastResident);
    if (c.shrinks) {
      EXPECT_EQ(table.ResidentBytes(), limit * Table::kBlockBytes) << c.what;
    } else {
      EXPECT_EQ(table.ResidentBytes(), held) << c.what;
    }
    for (std::uint32_t i = 0; i < 2 * kBlock; ++i) {
      table.push_back(Make(i + 7));
      model.push_back(Make(i + 7));
    }
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(std::as_const(table)[i], model[i]) << c.what << " " << i;
    if (c.shrinks) {
      EXPECT_LE(table.ResidentBytes(), limit * Table::kBlockBytes) << c.what;
    }
  }
  // Without a file the blocks stay.
  Table alone;
  for (std::uint32_t i = 0; i < 6 * kBlock; ++i) alone.push_back(Make(i));
  const std::size_t held = alone.ResidentBytes();
  alone.KeepAtMost(0);
  EXPECT_EQ(alone.ResidentBytes(), held);
  EXPECT_EQ(std::as_const(alone)[5 * kBlock + 1], Make(5 * kBlock + 1));
}

}  // namespace
