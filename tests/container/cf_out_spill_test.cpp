// The code-file writer under a memory budget so small that its tables go to
// the temporary file and back all the time: the same code file byte for
// byte, the same refusals and the same continued tables, the file gone
// afterwards, and a failing file failing the storage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/cf_out_folder.h"
#include "container/cf_spill_support.h"
#include "container/code_file_test_support.h"
#include "container/test_streams.h"
#include "platform/cfb/space_limited_file_io.h"

namespace {

using cftest::Bytes;
using cftest::CodeFileLayout;
using qdx_test::MessageOf;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

constexpr std::uint32_t kSets = 60;
constexpr std::uint32_t kItems = 300;  // 18,000 folders, 54,000 names: many blocks of each table

void Put(std::unique_ptr<CF_OutStream> stream, const std::string& data) {
  stream->Write(data.data(), static_cast<std::uint32_t>(data.size()));
  stream->Close();
}

// Sets of items of two streams each, then, with the first blocks long gone
// to the file: a stream open all along, a folder opened again (its table
// continued, its names refused again, its index rewritten, renumbered),
// names given whole that meet names made in folders, further element
// numbers (so the directory is sorted), a rename. Every expectation holds
// under any budget.
void WriteTree(const Storage& s) {
  auto root = CreateRootFolder(s);
  auto early = root->CreateStream("early", 0, kCF_Store);
  early->Write("open all along", 14);
  for (std::uint32_t set = 0; set < kSets; ++set) {
    auto folder = root->CreateFolder("Set", set);
    for (std::uint32_t item = 0; item < kItems; ++item) {
      auto sub = folder->CreateFolder("Item", item);
      Put(sub->CreateStream("a", 0, kCF_Store), std::to_string(set * kItems + item));
      Put(sub->CreateStream("b", 0, kCF_Store), "b");
      sub->Close();
    }
    folder->Close();
  }
  early->Close();

  auto again = root->CreateFolder("Set", 0);
  auto item = again->CreateFolder("Item", 5);
  EXPECT_EQ(MessageOf([&] { item->CreateStream("a", 0, kCF_Store); }),
            "The code file already holds the stream '\\x010\\x015\\x01a' number 0");
  Put(item->CreateStream("c", 0, kCF_Store), "late");
  item->Close();
  again->CreateFolder("Extra", 0)->Close();  // index kItems, after the items
  std::vector<std::uint32_t> table(kItems);
  for (std::uint32_t k = 0; k < kItems; ++k) table[k] = kItems - 1 - k;
  again->Renumber(table);
  again->Close();

  // The member "a" of item 7 of set 3, given whole: one name, so a further
  // element number is a second record of it and number 0 is refused.
  const std::string whole = "\x01" "3\x01" "7\x01" "a";
  EXPECT_EQ(MessageOf([&] { s->CreateStream(whole.c_str(), 0, kCF_Store); }),
            "The code file already holds the stream '\\x013\\x017\\x01a' number 0");
  Put(s->CreateStream(whole.c_str(), 9, kCF_Store), "nine");
  Put(s->CreateStream("whole", 0, kCF_Store), "w");
  auto renamed = root->CreateStream("before", 0, kCF_Store);
  renamed->Write("r", 1);
  root->RenameStream("before", 0, "after", 2);
  renamed->Close();
  root->Close();
  s->Finish();
}

struct Written {
  Bytes codeFile;
  Bytes properties;
  bool spilled;
  std::size_t inMemoryBeforeFinish;
};

Written Write(std::size_t budget, const cftest::ScratchTempFolder& temp) {
  cftest::ContainerFile file;
  Written w{};
  {
    OLEStorage root(file.Path().c_str(), kOleCreateMode, nullptr);
    {
      OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
      const Storage s = CF_OLEOutStorage::Create(sub, false, budget);
      WriteTree(s);
      w.spilled = s->HasSpilled();
      EXPECT_TRUE(temp.SpillFiles().empty()) << "kept past the finish";
    }
    root.Close();
  }
  w.codeFile = file.CodeFile();
  w.properties = file.PropertySetBytes();
  return w;
}

TEST(CF_OLEOutStorage, ATinyBudgetWritesTheSameCodeFileByteForByte) {
  cftest::ScratchTempFolder temp;
  const Written roomy = Write(std::size_t{8} << 20, temp);  // room for the whole tree
  const Written tiny = Write(0, temp);
  EXPECT_FALSE(roomy.spilled);
  EXPECT_TRUE(tiny.spilled);
  EXPECT_TRUE(roomy.codeFile == tiny.codeFile);
  EXPECT_EQ(roomy.properties, tiny.properties);
  // What the tree's checks above rely on, read back.
  const CodeFileLayout layout(tiny.codeFile);
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x01" "5\x01" "c", 0)), Bytes({'l', 'a', 't', 'e'}));
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "3\x01" "7\x01" "a", 9)), Bytes({'n', 'i', 'n', 'e'}));
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "early", 0)).size(), 14u);
  EXPECT_NE(layout.Find("\x01" "after", 2), nullptr);
  EXPECT_EQ(layout.Find("\x01" "before", 0), nullptr);
  // Set 0's index, written again: "Extra" 0 first (by name bytes), renumbered to 299.
  const Bytes index = layout.Stored(*layout.Find("\x01" "0\x02", 0));
  ASSERT_EQ(index.size(), kItems * (4 + 5 + 8) + (4 + 6 + 8));
  EXPECT_EQ(std::string(index.begin() + 4, index.begin() + 9), "Extra");
  EXPECT_EQ(GetU32(&index[14]), kItems - 1);
  EXPECT_EQ(GetU32(&index[18 + 13]), kItems - 1);  // "Item" 0
  EXPECT_EQ(layout.entryCount, 2 * kSets * kItems + kSets * kItems + kSets + 1 /*early*/ + 1 /*c*/ + 1 /*Extra's index*/ +
                                   1 /*nine*/ + 1 /*whole*/ + 1 /*after*/ + 1 /*root's index*/);
}

// The tables' memory stays at the budget however many names come.
TEST(CF_OLEOutStorage, TheTablesKeepToTheirBudget) {
  cftest::ScratchTempFolder temp;
  cftest::ContainerFile file;
  OLEStorage root(file.Path().c_str(), kOleCreateMode, nullptr);
  OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
  const Storage s = CF_OLEOutStorage::Create(sub, false, 0);
  auto folder = CreateRootFolder(s);
  std::size_t most = 0;
  for (std::uint32_t k = 0; k < 40000; ++k) {
    auto item = folder->CreateFolder("Item", k);
    Put(item->CreateStream("a", 0, kCF_Store), "a");
    item->Close();
    if (k % 1000 == 0) most = std::max(most, s->TableBytesInMemory());
  }
  // At least four blocks each: names 24, flags 1, records 16, folders 40, children 20 bytes an entry.
  EXPECT_LE(most, 4u * 4096 * (24 + 1 + 16 + 40 + 20));
  EXPECT_TRUE(s->HasSpilled());
  folder->Close();
  s->Finish();
}

// A temporary file that cannot be made, fills up or cannot be read back
// fails the storage: never a crash, the finish refused, the file gone.
TEST(CF_OLEOutStorage, AFailingTemporaryFileFailsTheStorage) {
  struct Case {
    const char* what;
    cftest::SpillFileOpener::Wrap wrap;
    const char* finish;  // what the first Finish says
  };
  const Case cases[] = {
      {"refused", [](std::unique_ptr<cfb::FileIo>) { return std::unique_ptr<cfb::FileIo>(); },
       "The code file is incomplete"},
      {"full at once",
       [](std::unique_ptr<cfb::FileIo> f) { return std::make_unique<cfb::SpaceLimitedFileIo>(std::move(f), 0); },
       "The code file is incomplete"},
      {"full after a megabyte",
       [](std::unique_ptr<cfb::FileIo> f) { return std::make_unique<cfb::SpaceLimitedFileIo>(std::move(f), 1 << 20); },
       "The code file is incomplete"},
      {"unreadable",
       [](std::unique_ptr<cfb::FileIo> f) { return std::make_unique<cftest::ReadFailingFileIo>(std::move(f), 0); },
       "Disk fault"},
  };
  for (const Case& c : cases) {
    cftest::ScratchTempFolder temp;
    cftest::SpillFileOpener opener(c.wrap);
    cftest::ContainerFile file;
    {
      OLEStorage root(file.Path().c_str(), kOleCreateMode, nullptr);
      OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
      const Storage s = CF_OLEOutStorage::Create(sub, false, 0);
      auto folder = CreateRootFolder(s);
      std::string thrown = "<no FilterException>";
      try {
        for (std::uint32_t k = 0; k < 30000; ++k) {
          auto item = folder->CreateFolder("Item", k);
          Put(item->CreateStream("a", 0, kCF_Store), "a");
          item->Close();
        }
        folder->Close();
      } catch (const FilterException& e) {
        thrown = e.Message();  // a block read back where the walk needs it
      }
      if (std::string(c.finish) != "Disk fault") {
        EXPECT_EQ(thrown, "<no FilterException>") << c.what;
        EXPECT_TRUE(s->IsFailed()) << c.what;
      }
      const std::string first = MessageOf([&] { s->Finish(); });
      if (thrown == "<no FilterException>") {
        EXPECT_EQ(first, c.finish) << c.what;
      } else {
        EXPECT_EQ(thrown, "Disk fault") << c.what;
      }
      EXPECT_EQ(MessageOf([&] { s->Finish(); }), "The code file is incomplete") << c.what;
      EXPECT_FALSE(s->IsFinished()) << c.what;
    }
    EXPECT_TRUE(temp.SpillFiles().empty()) << c.what;
  }
}

}  // namespace
