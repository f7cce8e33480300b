/*
 * Builds folder trees over a storage, finishes it and looks up the resulting stream names in the
 * parsed code file. A sub-folder's prefix is its parent's prefix, \x01 and its index among the
 * parent's children in hexadecimal; a folder's own index stream is its prefix with \x02, and a
 * data stream adds \x01 and its name. A folder has to be closed, or still exist when Finish runs:
 * one destroyed while open makes the storage fail.
 */
#include "container/cf_out_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "container/code_file_test_support.h"
#include "container/test_streams.h"

namespace {

using cftest::Bytes;
using cftest::CodeFileLayout;
using cftest::ContainerFile;
using qdx_test::MessageOf;
using Storage = std::shared_ptr<CF_OLEOutStorage>;

// Builds the bytes expected for one index record: the name's length with its NUL, the name, the
// NUL left by the zero fill, the number and the child's index. For "StoriesSet/" (11 bytes) that
// is 12 at offset 0, the number at 16 and the index at 20, 24 bytes in all.
Bytes Record(const std::string& name, std::uint32_t number, std::uint32_t index) {
  Bytes b(4 + name.size() + 1 + 8, 0);
  PutU32(b.data(), static_cast<std::uint32_t>(name.size() + 1));
  std::copy(name.begin(), name.end(), b.begin() + 4);
  PutU32(b.data() + 5 + name.size(), number);
  PutU32(b.data() + 9 + name.size(), index);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CF_OutFolder, IndexRecordsAreOrderedByNameThenSignedNumber) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    auto doc = root->CreateFolder("Document[]/", 0);
    for (const char* name : {"StylesSet/", "TextVariablesSet/", "StoriesSet/"}) doc->CreateFolder(name, 0)->Close();
    doc->CreateFolder("Item[]/", 1)->Close();
    doc->CreateFolder("Item[]/", 0xFFFFFFFFu)->Close();
    doc->Close();
    root->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  const auto* index = layout.Find("\x01" "0\x02", 0);
  ASSERT_NE(index, nullptr);
  // The last field is the order of creation, which sorting must not change: StylesSet/ was made
  // first and keeps 0 although it comes fourth here. 0xFFFFFFFF counts as -1 and so precedes 1.
  EXPECT_EQ(layout.Stored(*index), Concat({Record("Item[]/", 0xFFFFFFFFu, 4), Record("Item[]/", 1, 3),
                                           Record("StoriesSet/", 0, 2), Record("StylesSet/", 0, 0),
                                           Record("TextVariablesSet/", 0, 1)}));
  EXPECT_EQ(Record("StoriesSet/", 0, 2).size(), std::string("StoriesSet/").size() + 13);
  EXPECT_EQ(layout.Stored(*layout.Find("\x02", 0)), Record("Document[]/", 0, 0));
  // A folder without sub-folders has an empty index: one empty chunk.
  const auto* leaf = layout.Find("\x01" "0\x01" "2\x02", 0);
  ASSERT_NE(leaf, nullptr);
  // No data come before this chunk list, so its one record gives the list's own offset with length
  // 0.
  EXPECT_EQ(layout.ChunkList(leaf->chunkListOffset), (std::vector<cftest::ChunkRecord>{{leaf->chunkListOffset, 0}}));
}

TEST(CF_OutFolder, StreamsAndSubFoldersGetComposedNames) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    std::unique_ptr<CF_OutFolder> last;
    // 4097 children are needed to reach index 4096, the first with four hexadecimal digits. 10
    // becomes "A", 255 "FF" and 4096 "1000": upper case, without padding.
    for (std::uint32_t i = 0; i < 4097; ++i) {
      auto f = root->CreateFolder("F", i);
      if (i == 10 || i == 255 || i == 4096) {
        auto stream = f->CreateStream("!1:Unicodes", 0, kCF_Choose);
        stream->Write("u", 1);
        stream->Close();
      }
      f->Close();
    }
    root->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_NE(layout.Find("\x01" "A\x01!1:Unicodes", 0), nullptr);
  EXPECT_NE(layout.Find("\x01" "FF\x01!1:Unicodes", 0), nullptr);
  EXPECT_NE(layout.Find("\x01" "1000\x01!1:Unicodes", 0), nullptr);
  EXPECT_NE(layout.Find("\x01" "1000\x02", 0), nullptr);
}

TEST(CF_OutFolder, ASecondObjectOfTheSameFolderContinuesItsChildTable) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    // Both objects stand for the same name and number, so they share one list of children: "A/"
    // gets index 0 through the first and "B/" index 1 through the second.
    auto first = root->CreateFolder("Story[]/", 3);
    auto second = root->CreateFolder("Story[]/", 3);
    auto a = first->CreateFolder("A/", 0);
    auto b = second->CreateFolder("B/", 0);  // must not get the prefix of "A/"
    for (auto* f : {a.get(), b.get()}) {
      auto stream = f->CreateStream("data", 0, kCF_Choose);
      stream->Write(f == a.get() ? "a" : "b", 1);
      stream->Close();
      f->Close();
    }
    first->Close();
    second->Close();
    // Opened again after its index was written: the index is written anew.
    auto third = root->CreateFolder("Story[]/", 3);
    // The count goes on from the earlier objects, so "C/" gets index 2 and the prefixes of "A/"
    // and "B/" stay their own.
    third->CreateFolder("C/", 0)->Close();
    third->Close();
    root->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x01" "0\x01" "data", 0)), Bytes{'a'});
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x01" "1\x01" "data", 0)), Bytes{'b'});
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "0\x02", 0)),
            Concat({Record("A/", 0, 0), Record("B/", 0, 1), Record("C/", 0, 2)}));
  // Three CreateFolder calls for Story[]/ 3 leave a single record in the root.
  EXPECT_EQ(layout.Stored(*layout.Find("\x02", 0)), Record("Story[]/", 3, 0));
}

TEST(CF_OutFolder, FoldersAreClosedExplicitly) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    { auto lost = root->CreateFolder("lost/", 0); }
    // The folder was destroyed without Close, which marks the storage failed at once, before any
    // Finish.
    EXPECT_TRUE(s->IsFailed());
    root->Close();
    EXPECT_EQ(MessageOf([&] { root->CreateFolder("x", 0); }), "The folder of the code file is closed");
    EXPECT_EQ(MessageOf([&] { root->CreateStream("x", 0, kCF_Choose); }), "The folder of the code file is closed");
    EXPECT_EQ(MessageOf([&] { s->Finish(); }), "The code file is incomplete");
  });

  // A folder still open at the finish gets its index there; its object stays
  // valid and inert.
  ContainerFile open;
  std::unique_ptr<CF_OutFolder> kept;
  open.Write(false, [&](const Storage& s) {
    kept = CreateRootFolder(s);
    kept->CreateFolder("sub/", 0)->Close();
    s->Finish();
  });
  // This folder was never closed by its owner, so the refusal comes from the finished storage and
  // has its message, not the one for a closed folder. Close afterwards is accepted.
  EXPECT_EQ(MessageOf([&] { kept->CreateFolder("x", 0); }), "The code file is already complete");
  kept->Close();
  kept.reset();
  const CodeFileLayout layout(open.CodeFile());
  EXPECT_EQ(layout.Stored(*layout.Find("\x02", 0)), Record("sub/", 0, 0));
}

// The folders still open at the finish write their indexes there, in the
// order of their prefixes' bytes (where those chunks lie is part of the
// file); a folder closed before keeps the index it wrote then.
TEST(CF_OutFolder, FoldersOpenAtTheFinishWriteTheirIndexesInPrefixOrder) {
  ContainerFile file;
  std::vector<std::unique_ptr<CF_OutFolder>> kept;
  file.Write(false, [&](const Storage& s) {
    kept.push_back(CreateRootFolder(s));
    // Sub-folders 0 to 17 of the root: prefixes "\x01" "0" ... "\x01" "11",
    // so byte order ("\x01" "1" < "\x01" "10" < "\x01" "2") is not the order made.
    for (std::uint32_t n = 0; n < 18; ++n) kept.push_back(kept.front()->CreateFolder("Item[]/", n));
    // kept[0] is the root, so kept[n + 1] is sub-folder n: kept[2] is 1, kept[11] is 10 ("A") and
    // kept[5] is 4.
    kept[2]->CreateFolder("Inner/", 0)->Close();
    kept.push_back(kept[11]->CreateFolder("Deep/", 0));  // prefix "\x01" "A" "\x01" "0"
    kept[5]->Close();  // closed: its index is written now, not at the finish
    s->Finish();
  });
  for (auto& f : kept) f->Close();
  const CodeFileLayout layout(file.CodeFile());
  std::vector<std::string> prefixes = {""};
  for (std::uint32_t n = 0; n < 18; ++n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(n));
    prefixes.push_back(std::string("\x01") + hex);
  }
  prefixes.push_back("\x01" "A" "\x01" "0");
  // std::string compares bytes as unsigned, which is the order expected of Finish: the root's
  // empty prefix first, and "\x01" "A" directly before "\x01" "A" "\x01" "0", which extends it.
  std::sort(prefixes.begin(), prefixes.end());
  std::uint32_t last = 0;
  for (const std::string& prefix : prefixes) {
    const auto* index = layout.Find(prefix + "\x02", 0);
    ASSERT_NE(index, nullptr) << prefix;
    const std::uint32_t at = index->chunkListOffset;
    // Sub-folder 4 wrote its index when it was closed, so it must lie before the root's, the first
    // one written at the finish. It is left out of the rising sequence, where its low offset would
    // count as out of order.
    if (prefix == "\x01" "4") {
      EXPECT_LT(at, layout.Find("\x02", 0)->chunkListOffset);
      continue;
    }
    EXPECT_GT(at, last) << "the index of '" << prefix << "' is out of order";
    last = at;
  }
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "1\x02", 0)), Record("Inner/", 0, 0));
  EXPECT_EQ(layout.Stored(*layout.Find("\x01" "A\x02", 0)), Record("Deep/", 0, 0));
}

TEST(CF_OutFolder, RenumberChangesTheRecordsOnly) {
  ContainerFile file;
  file.Write(false, [](const Storage& s) {
    auto root = CreateRootFolder(s);
    root->CreateFolder("a", 0)->Close();
    root->CreateFolder("a", 1)->Close();
    // Entry i is the new index for child i: the records of children 0 and 1 then end in 7 and 9,
    // while their element numbers stay 0 and 1.
    const std::uint32_t table[] = {7, 9};
    root->Renumber(table);
    const std::uint32_t short_table[] = {7};
    // The shorter table has no entry 1, so the call throws; the records read back below still hold
    // 7 and 9.
    EXPECT_EQ(MessageOf([&] { root->Renumber(short_table); }), "No folder number for element 1");
    root->Close();
    s->Finish();
  });
  const CodeFileLayout layout(file.CodeFile());
  EXPECT_EQ(layout.Stored(*layout.Find("\x02", 0)), Concat({Record("a", 0, 7), Record("a", 1, 9)}));
  EXPECT_NE(layout.Find("\x01" "1\x02", 0), nullptr);  // the sub-folders keep their prefixes
}

}  // namespace
