// One name, however it is reached: a folder's member, a member whose text
// holds a mark byte (composed whole), or the full name given whole, in
// folders small enough to walk their own lists and large enough to be
// indexed, and before and after the first name given whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "container/cf_out_folder.h"
#include "container/cf_spill_support.h"
#include "container/code_file_test_support.h"
#include "container/hash_name.h"
#include "container/test_streams.h"

namespace {

using cftest::Bytes;
using cftest::CodeFileLayout;
using cftest::ContainerFile;
using qdx_test::MessageOf;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

void Put(std::unique_ptr<CF_OutStream> stream, const std::string& data) {
  stream->Write(data.data(), static_cast<std::uint32_t>(data.size()));
  stream->Close();
}

// The routes to the stream "\x01" "0\x01" "data" (member "data" of the
// root's sub-folder 0).
enum class Route { kMember, kMarkedMember, kWhole };

std::unique_ptr<CF_OutStream> Create(Route route, const Storage& s, CF_OutFolder& root, CF_OutFolder& sub,
                                     std::uint32_t number) {
  switch (route) {
    case Route::kMember:
      return sub.CreateStream("data", number, kCF_Store);
    case Route::kMarkedMember:
      return root.CreateStream("0\x01" "data", number, kCF_Store);
    case Route::kWhole:
      break;
  }
  return s->CreateStream("\x01" "0\x01" "data", number, kCF_Store);
}

TEST(CF_OutFolder, ANameIsOneWhicheverWayItIsReached) {
  const Route routes[] = {Route::kMember, Route::kMarkedMember, Route::kWhole};
  for (const int others : {0, 3, 20}) {  // names made in the sub-folder before: a short list, or indexed
    for (const Route first : routes) {
      for (const Route second : routes) {
        const std::string what = "others " + std::to_string(others) + ", routes " +
                                 std::to_string(static_cast<int>(first)) + "/" + std::to_string(static_cast<int>(second));
        ContainerFile file;
        file.Write(false, [&](const Storage& s) {
          auto root = CreateRootFolder(s);
          auto sub = root->CreateFolder("Sub", 0);
          for (int i = 0; i < others; ++i) Put(sub->CreateStream(("x" + std::to_string(i)).c_str(), 0, kCF_Store), "x");
          Put(Create(first, s, *root, *sub, 0), "first");
          EXPECT_EQ(MessageOf([&] { Create(second, s, *root, *sub, 0); }),
                    "The code file already holds the stream '\\x010\\x01data' number 0")
              << what;
          Put(Create(second, s, *root, *sub, 1), "second");
          // Names made after the first name given whole are found both ways too.
          Put(s->CreateStream("\x01" "0\x01" "later", 0, kCF_Store), "whole");
          EXPECT_EQ(MessageOf([&] { sub->CreateStream("later", 0, kCF_Store); }),
                    "The code file already holds the stream '\\x010\\x01later' number 0")
              << what;
          sub->Close();
          root->Close();
          s->Finish();
        });
        const CodeFileLayout layout(file.CodeFile());
        const auto* a = layout.Find("\x01" "0\x01" "data", 0);
        const auto* b = layout.Find("\x01" "0\x01" "data", 1);
        ASSERT_NE(a, nullptr) << what;
        ASSERT_NE(b, nullptr) << what;
        EXPECT_EQ(a->nameId, b->nameId) << what;
        EXPECT_EQ(layout.Stored(*a), Bytes({'f', 'i', 'r', 's', 't'})) << what;
        EXPECT_EQ(layout.Stored(*b), Bytes({'s', 'e', 'c', 'o', 'n', 'd'})) << what;
        EXPECT_EQ(std::count_if(layout.names.begin(), layout.names.end(),
                                [](const cftest::NameRecord& n) { return n.name == "\x01" "0\x01" "data"; }),
                  1)
            << what;
        EXPECT_EQ(layout.names.size(), static_cast<std::size_t>(others) + 4) << what;  // data, later, two indexes
      }
    }
  }
}

// Folders past the length of their own lists (children, sub-folders, names)
// keep one table across openings, as small ones do.
TEST(CF_OutFolder, LargeFoldersContinueTheirTablesWhenOpenedAgain) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    {
      auto big = root->CreateFolder("Big", 0);
      for (std::uint32_t n = 0; n < 30; ++n) {
        auto child = big->CreateFolder("c", n);
        Put(child->CreateStream("v", 0, kCF_Store), std::to_string(n));
        child->Close();
      }
      big->Close();
    }
    auto again = root->CreateFolder("Big", 0);
    auto seventh = again->CreateFolder("c", 7);  // the same child, the same prefix
    Put(seventh->CreateStream("late", 0, kCF_Store), "late");
    EXPECT_EQ(MessageOf([&] { seventh->CreateStream("v", 0, kCF_Store); }),
              "The code file already holds the stream '\\x010\\x017\\x01v' number 0");
    seventh->Close();
    again->CreateFolder("d", 0)->Close();  // a new child after the 30
    again->Close();
    root->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x01" "7\x01" "late", 0)), Bytes({'l', 'a', 't', 'e'}));
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x01" "1D\x01v", 0)), Bytes({'2', '9'}));
  const Bytes index = layout.Stored(*layout.Find("\x01" "0\x02", 0));
  ASSERT_EQ(index.size(), 31u * (4 + 2 + 8));
  // "c" 0 to 29 with indexes 0 to 29, then "d" 0 with 30.
  for (std::uint32_t k = 0; k < 31; ++k) {
    const unsigned char* p = index.data() + k * 14;
    EXPECT_EQ(GetU32(p), 2u);
    EXPECT_EQ(p[4], k < 30 ? 'c' : 'd');
    EXPECT_EQ(GetU32(p + 6), k < 30 ? k : 0u);
    EXPECT_EQ(GetU32(p + 10), k);
  }
}

// Only open folders are looked in, so a closed large folder's children and
// sub-folders leave the indexes: folder after folder of 30 children costs
// them nothing more (they would otherwise grow with every child the
// container has), and a folder opened again finds its children again.
TEST(CF_OLEOutStorage, ClosedLargeFoldersCostTheIndexesNothing) {
  cftest::ScratchTempFolder temp;
  ContainerFile file;
  std::size_t bytes = 0;
  {
    OLEStorage root(file.Path().c_str(), kOleCreateMode, nullptr);
    {
      OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
      const Storage s = CF_OLEOutStorage::Create(sub, false, 0);  // the tables keep to their least blocks
      auto top = CreateRootFolder(s);
      auto writeStory = [&](std::uint32_t n) {
        auto story = top->CreateFolder("Story", n);
        for (std::uint32_t k = 0; k < 30; ++k) story->CreateFolder("P", k)->Close();
        story->Close();
      };
      for (std::uint32_t n = 0; n < 4000; ++n) {
        writeStory(n);  // 120,000 children in all
        bytes = std::max(bytes, s->FolderIndexBytes());
      }
      // A story opened again finds its children again.
      auto again = top->CreateFolder("Story", 17);
      auto seventh = again->CreateFolder("P", 7);
      Put(seventh->CreateStream("v", 0, kCF_Store), "seven");
      seventh->Close();
      again->CreateFolder("Q", 0)->Close();
      again->Close();
      top->Close();
      s->Finish();
    }
    root.Close();
  }
  // What the open top folder's 4,000 stories take (8,192 slots each); the
  // 124,000 children and sub-folders in all would take 262,144.
  EXPECT_LE(bytes, std::size_t{2 * 8192 * 8});
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "11\x01" "7\x01v", 0)), Bytes({'s', 'e', 'v', 'e', 'n'}));
  const Bytes index = layout.Stored(*layout.Find("\x01" "11\x02", 0));
  ASSERT_EQ(index.size(), 31u * (4 + 2 + 8));
  EXPECT_EQ(index[30 * 14 + 4], 'Q');
  EXPECT_EQ(GetU32(&index[30 * 14 + 10]), 30u);  // after the 30, not a second "P" 7
}

// The name table holds every name of `made` (in the order of first use)
// once with the id of its first use, in the order of HashName, then bytes.
void ExpectOrderedByHashThenBytes(const CodeFileLayout& layout, const std::vector<std::string>& made) {
  ASSERT_EQ(layout.names.size(), layout.nameCount);
  ASSERT_EQ(layout.names.size(), made.size());
  std::map<std::string, std::uint32_t> idOf;
  for (std::size_t k = 0; k < made.size(); ++k) idOf[made[k]] = static_cast<std::uint32_t>(k);
  for (std::size_t i = 0; i < layout.names.size(); ++i) {
    const auto& name = layout.names[i];
    ASSERT_EQ(idOf.count(name.name), 1u) << i;
    EXPECT_EQ(name.nameId, idOf[name.name]) << i;
    if (i == 0) continue;
    const auto& before = layout.names[i - 1];
    const std::uint32_t ha = HashName(before.name), hb = HashName(name.name);
    ASSERT_TRUE(ha < hb || (ha == hb && before.name < name.name)) << i;
  }
}

std::string Hex(std::uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(n));
  return text;
}

// Thousands of names, many in runs of one HashName (it keeps little more
// than the last bytes of a long name): one table, in the order of the hash
// and then of the bytes, each name once with the id of its first use.
TEST(CF_OLEOutStorage, ManyNamesAreOrderedByHashThenBytes) {
  ContainerFile file;
  std::vector<std::string> made;  // every name in the order of first use
  file.Write(false, [&](const Storage& s) {
    auto root = CreateRootFolder(s);
    for (std::uint32_t i = 0; i < 100; ++i) {
      auto item = root->CreateFolder("Item[]/", i);
      const std::string itemPrefix = "\x01" + Hex(i);
      for (std::uint32_t j = 0; j < 60; ++j) {
        auto sub = item->CreateFolder("Sub[]/", j);
        const std::string prefix = itemPrefix + "\x01" + Hex(j);
        for (const char* leaf : {"m_NameRef", "m_ValueRef"}) {
          Put(sub->CreateStream(leaf, 0, kCF_Store), "v");
          made.push_back(prefix + "\x01" + leaf);
        }
        sub->Close();
        made.push_back(prefix + "\x02");
      }
      item->Close();
      made.push_back(itemPrefix + "\x02");
    }
    Put(s->CreateStream("whole", 0, kCF_Store), "w");
    made.push_back("whole");
    root->Close();
    made.push_back("\x02");
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  ExpectOrderedByHashThenBytes(layout, made);
  std::set<std::uint32_t> hashes;
  for (const auto& name : layout.names) hashes.insert(HashName(name.name));
  EXPECT_LT(hashes.size(), 3 * layout.names.size() / 4);  // the runs this is about
}

// Names of more bytes than the writer sorts at once (it deals them out a
// group of hash ranges at a time): still one table in the one order, runs of
// one hash (the same last bytes) included, given whole and in folders.
TEST(CF_OLEOutStorage, NamesOfManyMegabytesAreOrderedAcrossTheWholeTable) {
  ContainerFile file;
  std::vector<std::string> made;
  const std::string middle(240, 'x');
  file.Write(false, [&](const Storage& s) {
    auto root = CreateRootFolder(s);
    for (std::uint32_t i = 0; i < 8; ++i) {
      auto folder = root->CreateFolder("Part[]/", i);
      for (std::uint32_t j = 0; j < 5000; ++j) {
        const std::string text = Hex(j) + middle + Hex(j % 500);
        Put(folder->CreateStream(text.c_str(), 0, kCF_Store), "");
        made.push_back("\x01" + Hex(i) + "\x01" + text);
      }
      folder->Close();
      made.push_back("\x01" + Hex(i) + "\x02");
    }
    for (std::uint32_t j = 0; j < 2000; ++j) {
      const std::string name = "whole" + Hex(j) + middle + Hex(j % 300);
      Put(s->CreateStream(name.c_str(), 0, kCF_Store), "");
      made.push_back(name);
    }
    root->Close();
    made.push_back("\x02");
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  std::size_t bytes = 0;
  for (const std::string& name : made) bytes += name.size();
  ASSERT_GT(bytes, std::size_t{9} << 20);  // more than one group
  ExpectOrderedByHashThenBytes(layout, made);
}

// Under the least budget the sorted runs are many and each is read through
// a small window: names far longer than a window (up to the longest there
// can be) and names whose head a window cuts still come out whole, in order.
TEST(CF_OLEOutStorage, LongNamesComeThroughTheMergeWindowsWhole) {
  cftest::ScratchTempFolder temp;
  ContainerFile file;
  std::vector<std::string> made;
  {
    OLEStorage root(file.Path().c_str(), kOleCreateMode, nullptr);
    {
      OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
      const Storage s = CF_OLEOutStorage::Create(sub, false, 0);
      for (std::uint32_t j = 0; j < 700; ++j) {
        std::size_t length = 20 + j % 61;
        if (j % 9 == 0) length = 17000 + 37 * j;
        if (j == 350) length = 0xFFFF;
        std::string name = Hex(j) + "-";
        name.resize(length, static_cast<char>('a' + j % 26));
        Put(s->CreateStream(name.c_str(), 0, kCF_Store), "");
        made.push_back(name);
      }
      s->Finish();
      EXPECT_TRUE(s->HasSpilled());
    }
    root.Close();
  }
  const CodeFileLayout layout(file.CodeFile());
  ExpectOrderedByHashThenBytes(layout, made);
}

// Folders nested deeper than the writer keeps prefixes for, and shallower
// ones whose prefixes are shorter than the four bytes the hash starts with:
// every name whole in the table, in the one order.
TEST(CF_OLEOutStorage, NamesInDeepAndShallowFoldersAreMadeInFull) {
  ContainerFile file;
  std::vector<std::string> made;
  file.Write(false, [&](const Storage& s) {
    auto root = CreateRootFolder(s);
    Put(root->CreateStream("a", 0, kCF_Store), "");
    made.push_back("\x01" "a");
    std::vector<std::unique_ptr<CF_OutFolder>> chain;
    std::string prefix;
    for (std::uint32_t depth = 0; depth < 40; ++depth) {
      CF_OutFolder& parent = chain.empty() ? *root : *chain.back();
      // Several children, so the chain's folder numbers are spread out.
      for (std::uint32_t k = 0; k < 3; ++k) {
        auto side = parent.CreateFolder("Side[]/", k);
        Put(side->CreateStream("s", 0, kCF_Store), "");
        made.push_back(prefix + "\x01" + Hex(k) + "\x01" "s");
        side->Close();
        made.push_back(prefix + "\x01" + Hex(k) + "\x02");
      }
      chain.push_back(parent.CreateFolder("Deep[]/", 0));
      prefix += "\x01" "3";  // the fourth child of its parent
      Put(chain.back()->CreateStream("d", 0, kCF_Store), "");
      made.push_back(prefix + "\x01" "d");
    }
    while (!chain.empty()) {
      chain.back()->Close();
      made.push_back(prefix + "\x02");
      chain.pop_back();
      prefix.resize(prefix.size() - 2);
    }
    root->Close();
    made.push_back("\x02");
    s->Finish();
  });
  ExpectOrderedByHashThenBytes(CodeFileLayout(file.CodeFile()), made);
}

}  // namespace
