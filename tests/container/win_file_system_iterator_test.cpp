/*
 * Runs WinFileSystemIterator over real temporary folders and checks matching, order and the state
 * it keeps between calls. SetFolder names the folder, FindFirst starts a search with a pattern and
 * gives the first entry, and FindNext gives the others until it returns false. Count follows the
 * entries handed out by the current search.
 */
#include "container/win_file_system_iterator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives each test an empty folder of its own, so that counts and positions can be compared
// exactly.
class WinFileSystemIteratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdx-iter-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in tmpl, so dir_ can take its value only after
    // the call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the file is on disk before a scan
  // starts.
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  // Every path one scan returns.
  std::vector<std::string> Scan(WinFileSystemIterator& it, const char* pattern) {
    // The one entry is overwritten by each FindNext, so its path is copied out first.
    std::vector<std::string> paths;
    IDFile entry;
    for (bool more = it.FindFirst(entry, pattern); more; more = it.FindNext(entry)) {
      paths.push_back(entry.GetPath());
    }
    return paths;
  }
  std::string Path(const std::string& name) const { return dir_.string() + "/" + name; }

  std::filesystem::path dir_;
};

// A mixed folder of 300 files (more than one scan of the old iterator could
// reach) plus sub-folders, names in both cases.
TEST_F(WinFileSystemIteratorTest, ListsEveryMatchingEntryOfALargeFolder) {
  // Odd numbers get the upper-case extension, so a pattern that minds case would find only 75 of
  // the 150 documents.
  for (int i = 0; i < 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "doc%03d.%s", i, i % 2 ? "INDD" : "indd");
    Touch(name);
    std::snprintf(name, sizeof name, "Box%03d.qdx", i);
    Touch(name);
  }
  std::filesystem::create_directory(dir_ / "Sub");
  std::filesystem::create_directory(dir_ / "books.indd");  // a folder matches like a file

  WinFileSystemIterator it;
  // The folder without a trailing separator, the pattern with one in front
  // (the host writes "\*"; here the separator is '/').
  it.SetFolder(IDFile(dir_.string()));
  const std::vector<std::string> all = Scan(it, "/*");
  // 150 documents, 150 boxes, two sub-folders and the entries "." and ".." make 304.
  ASSERT_EQ(all.size(), 304u);
  EXPECT_EQ(it.Count(), 304u);
  EXPECT_EQ(all[0], Path("."));
  EXPECT_EQ(all[1], Path(".."));
  EXPECT_EQ(all[2], Path("books.indd"));
  // The order ignores case: "books" comes before "Box" because 'o' sorts before 'x'. By plain byte
  // values the capital B would come first. The boxes fill 3 to 152, so the documents begin at 153.
  EXPECT_EQ(all[3], Path("Box000.qdx"));
  EXPECT_EQ(all[153], Path("doc000.indd"));
  EXPECT_EQ(all[154], Path("doc001.INDD"));
  EXPECT_EQ(all.back(), Path("Sub"));

  const std::vector<std::string> docs = Scan(it, "/*.indd");
  // The 150 documents and the folder books.indd; "." and ".." don't match this pattern.
  ASSERT_EQ(docs.size(), 151u);
  EXPECT_EQ(docs.front(), Path("books.indd"));
  EXPECT_EQ(docs.back(), Path("doc149.INDD"));

  const std::vector<std::string> boxes = Scan(it, "/*.QDX");
  ASSERT_EQ(boxes.size(), 150u);
  EXPECT_EQ(boxes.front(), Path("Box000.qdx"));
  EXPECT_EQ(it.Count(), 150u);
}

TEST_F(WinFileSystemIteratorTest, EntriesJoinTheFolderAndTellFolders) {
  Touch("a.indd");
  std::filesystem::create_directory(dir_ / "sub");
  WinFileSystemIterator it;
  it.SetFolder(IDFile(dir_.string() + "/"));  // a trailing separator is not doubled
  // The two dot entries come with "*" as well, and both are folders, so a caller that descends
  // into sub-folders has to skip them.
  EXPECT_EQ(Scan(it, "*"), (std::vector<std::string>{Path("."), Path(".."), Path("a.indd"), Path("sub")}));
  EXPECT_TRUE(it.IsDirectory(IDFile(Path("sub"))));
  EXPECT_TRUE(it.IsDirectory(IDFile(Path("."))));
  EXPECT_FALSE(it.IsDirectory(IDFile(Path("a.indd"))));
  EXPECT_FALSE(it.IsDirectory(IDFile(Path("missing"))));
}

TEST_F(WinFileSystemIteratorTest, FindFirstRestartsAndFailuresLeaveNoSearch) {
  Touch("a.indd");
  Touch("b.indd");
  WinFileSystemIterator it;
  IDFile entry(std::string("untouched"));
  EXPECT_FALSE(it.FindNext(entry));  // no search open yet
  EXPECT_FALSE(it.FindFirst(entry, "/*.indd"));  // no folder: not the root
  EXPECT_EQ(entry.GetPath(), "untouched");

  it.SetFolder(IDFile(dir_.string()));
  ASSERT_TRUE(it.FindFirst(entry, "/*.indd"));
  EXPECT_EQ(entry.GetPath(), Path("a.indd"));
  ASSERT_TRUE(it.FindFirst(entry, "/*.indd"));  // restarts, count back to 1
  EXPECT_EQ(entry.GetPath(), Path("a.indd"));
  EXPECT_EQ(it.Count(), 1u);
  ASSERT_TRUE(it.FindNext(entry));
  EXPECT_EQ(entry.GetPath(), Path("b.indd"));
  EXPECT_FALSE(it.FindNext(entry));
  // Asking again after the end stays false, and entry keeps the last path found.
  EXPECT_FALSE(it.FindNext(entry));
  EXPECT_EQ(entry.GetPath(), Path("b.indd"));

  entry = IDFile(std::string("untouched"));
  EXPECT_FALSE(it.FindFirst(entry, "/*.pdf"));
  EXPECT_EQ(it.Count(), 0u);
  EXPECT_FALSE(it.FindNext(entry));
  // A missing folder can be set; it is FindFirst that reports it, by returning false.
  it.SetFolder(IDFile(Path("missing")));
  EXPECT_FALSE(it.FindFirst(entry, "/*"));
  EXPECT_EQ(entry.GetPath(), "untouched");
}

}  // namespace
