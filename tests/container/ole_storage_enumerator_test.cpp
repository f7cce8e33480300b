/*
 * Walks a small compound file with OLEStorageEnumerator and turns its elements into byte records
 * and back. MakeFile builds the tree that the walking, saving and loading tests share, while the
 * tests of bad input start from an empty file and feed in records written by hand. The enumerator
 * stands on one current element: Next and Find move it, and the name, size, open and save calls
 * work on it, so a test has to position it first. LoadElementFrom goes the other way and creates
 * elements in the storage the enumerator was made for.
 */
#include "container/ole_storage_enumerator.h"

#include <gtest/gtest.h>

#include "container/ole_stream.h"
#include "container/ole_test_support.h"
#include "platform/cfb/cfb_test_support.h"
#include "test_streams.h"

namespace {

using cfbtest::Bytes;
using cfbtest::TempDir;
using oletest::ThrownMessage;

// Root: streams "A" (3 bytes), "BB" (5000), "CCC" (0); storage "Sub" with
// class id 0x11.., holding "X" (10) and the empty storage "Empty".
std::string MakeFile(const TempDir& dir) {
  const std::string path = dir.File("e.qdx");
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  file.OpenStream(u"A", kOleCreateMode).Write("abc", 3);
  const Bytes big = cfbtest::Pattern(5000, 1);
  file.OpenStream(u"BB", kOleCreateMode).Write(big.data(), 5000);
  // Opening in create mode is enough to make the element; with no Write it stays at zero length.
  file.OpenStream(u"CCC", kOleCreateMode);
  {
    OLEStorage sub = file.OpenStorage(u"Sub", kOleCreateMode);
    CLSID id;
    id.bytes.fill(0x11);
    sub.SetClass(id);
    sub.OpenStream(u"X", kOleCreateMode).Write("0123456789", 10);
    sub.OpenStorage(u"Empty", kOleCreateMode);
  }
  file.Close();
  return path;
}

std::vector<std::u16string> Names(OLEStorageEnumerator& e) {
  std::vector<std::u16string> names;
  // Restarts the walk wherever the caller left it; afterwards the enumerator is past the end and
  // has no current element.
  e.Reset();
  while (e.Next(1)) names.emplace_back(e.GetName());
  return names;
}

TEST(OleStorageEnumerator, WalksInSiblingOrderAndSteps) {
  TempDir dir;
  OLEStorage file(MakeFile(dir).c_str(), kOleReadMode, nullptr);
  OLEStorageEnumerator e = file.Enumerate();
  // A new enumerator stands before the first element, so there is no name until Next or Find
  // succeeds.
  EXPECT_EQ(e.GetName(), nullptr);
  // Compound files order siblings by name length first and then by upper-cased letters: "A" (1),
  // "BB" (2), then "CCC" before "Sub" (both 3).
  EXPECT_EQ(Names(e), (std::vector<std::u16string>{u"A", u"BB", u"CCC", u"Sub"}));
  e.Reset();
  EXPECT_TRUE(e.Next(3));  // skips two
  EXPECT_EQ(std::u16string(e.GetName()), u"CCC");
  EXPECT_TRUE(e.Next(0));  // stays
  EXPECT_EQ(std::u16string(e.GetName()), u"CCC");
  EXPECT_FALSE(e.IsStorage());
  EXPECT_TRUE(e.Next(1));
  EXPECT_TRUE(e.IsStorage());
  EXPECT_FALSE(e.Next(1));
  EXPECT_EQ(e.GetName(), nullptr);
  EXPECT_FALSE(e.Next(1));
  e.Reset();
  EXPECT_FALSE(e.Next(9));
  // Find succeeds right after a step that ran off the end, so it does not depend on the current
  // position.
  EXPECT_TRUE(e.Find(u"BB"));
  EXPECT_EQ(e.GetSize(), 5000u);
  EXPECT_FALSE(e.Find(u"bb"));  // unit for unit
  EXPECT_TRUE(e.Find(u"Sub"));
  // The size of a storage is the sum of the streams inside it: 10 for "X" and nothing for "Empty".
  EXPECT_EQ(e.GetSize(), 10u);
  EXPECT_EQ(e.OpenStorage(kOleReadMode).GetClassId()->bytes[5], 0x11);
  EXPECT_TRUE(e.Find(u"A"));
  char buf[3];
  EXPECT_EQ(e.OpenStream(kOleReadMode).Read(buf, 3), 3u);
  // 3 + 5000 + 0 + 10, nested streams included.
  EXPECT_EQ(file.GetTotalSize(), 5013u);
}

TEST(OleStorageEnumerator, AStorageOpenedWriteOnlyHasNoElementsToWalk) {
  TempDir dir;
  OLEStorage file(dir.File("w.qdx").c_str(), kOleCreateMode, nullptr);
  file.OpenStream(u"A", kOleCreateMode).Write("abc", 3);
  OLEStorageEnumerator e = file.Enumerate();
  EXPECT_FALSE(e.Next(1));
  EXPECT_FALSE(e.Find(u"A"));
  // The three bytes written do not count here, in line with an enumerator that finds no elements.
  EXPECT_EQ(file.GetTotalSize(), 0u);
  file.Close();
}

// The element record of "Sub": kind, name, class id, its children in
// order, then 0xFF; the empty storage's list is the single byte 0xFF.
TEST(OleStorageEnumerator, SavesElementRecordsByteForByte) {
  TempDir dir;
  OLEStorage file(MakeFile(dir).c_str(), kOleReadMode, nullptr);
  OLEStorageEnumerator e = file.Enumerate();
  ASSERT_TRUE(e.Find(u"Sub"));
  qdx_test::RecordingOutStream out;
  e.SaveElementTo(out);
  // Kind 1 is a storage. The length 4 counts UTF-16 units with the terminator, so "Sub" takes 8
  // bytes after it.
  Bytes want = {1, 4, 0, 0, 0, 'S', 0, 'u', 0, 'b', 0, 0, 0};
  want.insert(want.end(), 16, 0x11);
  // Kind 0 is a stream: after the name come a 4-byte size and the data, with no class id and no
  // closing 0xFF.
  const Bytes x = {0, 2, 0, 0, 0, 'X', 0, 0, 0, 10, 0, 0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  want.insert(want.end(), x.begin(), x.end());
  const Bytes empty = {1, 6, 0, 0, 0, 'E', 0, 'm', 0, 'p', 0, 't', 0, 'y', 0, 0, 0};
  want.insert(want.end(), empty.begin(), empty.end());
  // MakeFile gives "Empty" no class id, so its 16 bytes are zero.
  want.insert(want.end(), 16, 0);
  want.push_back(0xFF);  // the empty storage's list
  want.push_back(0xFF);  // the list of "Sub"
  EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.end()), want);
}

TEST(OleStorageEnumerator, LoadsSavedElementsBackToTheSameTree) {
  TempDir dir;
  qdx_test::RecordingOutStream out;
  {
    OLEStorage file(MakeFile(dir).c_str(), kOleReadMode, nullptr);
    OLEStorageEnumerator e = file.Enumerate();
    while (e.Next(1)) e.SaveElementTo(out);
  }
  const std::string copy = dir.File("copy.qdx");
  {
    OLEStorage file(copy.c_str(), kOleCreateMode, nullptr);
    OLEStorageEnumerator e(file);
    // Pieces of 7 bytes split names, sizes and data across reads, so the loader has to join
    // partial reads.
    qdx_test::VectorInStream in(out.bytes, 7);  // delivered in small pieces
    int loaded = 0;
    while (e.LoadElementFrom(in)) ++loaded;
    // One call loads one top-level element with all that is inside it, so "X" and "Empty" are not
    // counted.
    EXPECT_EQ(loaded, 4);
    file.Close();
  }
  const cfbtest::TreeNode original = cfbtest::ReadTreeFile(dir.File("e.qdx"));
  const cfbtest::TreeNode loaded = cfbtest::ReadTreeFile(copy);
  EXPECT_EQ(cfbtest::Listing(loaded), cfbtest::Listing(original));
  EXPECT_EQ(loaded.children.at(3).clsid, original.children.at(3).clsid);
}

TEST(OleStorageEnumerator, DamagedRecordsCreateNothing) {
  struct Case {
    const char* what;
    Bytes record;
  } cases[] = {
      {"nothing", {}},
      {"end of a list", {0xFF}},
      {"unknown kind", {7, 2, 0, 0, 0, 'A', 0, 0, 0}},
      {"name length cut short", {0, 2, 0}},
      {"name cut short", {0, 3, 0, 0, 0, 'A', 0}},
      {"name length beyond any name", {0, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0}},
      {"empty name length", {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh file for each case keeps the check for no children from seeing leftovers of an
    // earlier record.
    TempDir dir;
    OLEStorage file(dir.File("d.qdx").c_str(), kOleCreateMode, nullptr);
    OLEStorageEnumerator e(file);
    qdx_test::VectorInStream in(c.record);
    EXPECT_FALSE(e.LoadElementFrom(in)) << c.what;
    file.Close();
    EXPECT_TRUE(cfbtest::ReadTreeFile(dir.File("d.qdx")).children.empty()) << c.what;
  }
}

TEST(OleStorageEnumerator, AStreamRecordShorterThanItsSizeFails) {
  TempDir dir;
  OLEStorage file(dir.File("s.qdx").c_str(), kOleCreateMode, nullptr);
  OLEStorageEnumerator e(file);
  // Two of the four size bytes are there. The name was complete, so the stream has been created by
  // the time the call returns false.
  qdx_test::VectorInStream no_size({0, 2, 0, 0, 0, 'A', 0, 0, 0, 1, 0});
  EXPECT_FALSE(e.LoadElementFrom(no_size));  // the stream exists, empty
  // The size promises 10 bytes and 2 follow; once the size is known, missing data throws instead
  // of returning false.
  qdx_test::VectorInStream short_data({0, 2, 0, 0, 0, 'B', 0, 0, 0, 10, 0, 0, 0, 'x', 'y'});
  EXPECT_EQ(ThrownMessage([&] { e.LoadElementFrom(short_data); }),
            "Data cannot be written to 'B' for reasons other than no access or space");
  file.Close();
}

}  // namespace
