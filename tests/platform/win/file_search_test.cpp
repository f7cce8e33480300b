/*
 * Checks wildcard matching on pairs of strings, then runs whole searches over real files in a new
 * temporary folder. The fixture makes and removes that folder, Touch fills it, and List collects
 * what First and Next report. The remaining tests drive a search by hand to check its state after
 * a miss, at the end, on a restart and after Close.
 */
#include "platform/win/file_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(MatchesWildcard, HostRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // A pattern must cover the whole name, so "*.indd" refuses "doc.indd.bak". A '*' may take no
  // characters at all, as ".indd" shows, while '?' needs exactly one, so "a?c" refuses both "ac"
  // and "abbc".
  const Case cases[] = {
      {"Doc.indd", "*.indd", true},
      {"DOC.INDD", "*.indd", true},
      {"doc.qdx", "*.QDX", true},
      {"doc.indd.bak", "*.indd", false},
      {"doc.ind", "*.indd", false},
      {".indd", "*.indd", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abbc", "a?c", false},
      {"aXbYc", "a*b*c", true},
      {"abXc", "a*b*c", true},
      {"ab", "a*b*c", false},
      {"mississippi", "*sip*", true},
      {"mississippi", "m*s*s*i", true},
      {"mississippi", "*x*", false},
      {".", "*", true},
      {"..", "*", true},
      {".", "*.indd", false},
      {"noext", "*.*", true},   // a trailing ".*" also takes a name without extension
      {"report", "report.*", true},
      {"reports", "report.*", false},
      {"\xC3\x89T\xC3\x89.txt", "\xC3\xA9t\xC3\xA9.TXT", true},  // Latin-1 letters are caseless
      {"\xC3\xA9", "?", true},          // '?' is one character, not one byte
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??", true},
      {"\xFF", "?", true},              // a stray byte still counts as one character
      {"\xFF", "\xFE", false},
      {"\xFF", "\xC3\xBF", false},      // the byte 0xFF is not the letter U+00FF
      {"a", "", false},
      {"", "*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::MatchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdx-search-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable string, and tmpl holds the
    // real folder name afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  // Returns the names in the order the search reports them; folders, if given, gets one flag for
  // each name at the same index.
  std::vector<std::string> List(const std::string& pattern, std::vector<bool>* folders = nullptr) {
    std::vector<std::string> names;
    win::FileSearch search;
    win::FoundEntry e;
    for (bool more = search.First(dir_.string() + "/" + pattern, &e); more; more = search.Next(&e)) {
      names.push_back(e.name);
      if (folders) folders->push_back(e.isFolder);
    }
    return names;
  }
  std::filesystem::path dir_;
};

TEST_F(FileSearchTest, FixedOrderDotsFirstThenCaselessName) {
  for (const char* n : {"b.indd", "A.INDD", "a.indd", "C.qdx", "_x"}) Touch(n);
  std::filesystem::create_directory(dir_ / "Sub");
  std::vector<bool> folders;
  const std::vector<std::string> all = List("*", &folders);
  // The files were made in another order, so this one comes from the search. "_x" before "A.INDD"
  // fits a comparison in lower case: '_' is 0x5F, below 'a' (0x61) but above 'A' (0x41). "A.INDD"
  // and "a.indd" are equal without case, yet their order is still fixed.
  EXPECT_EQ(all, (std::vector<std::string>{".", "..", "_x", "A.INDD", "a.indd", "b.indd", "C.qdx", "Sub"}));
  EXPECT_EQ(folders, (std::vector<bool>{true, true, false, false, false, false, false, true}));
  EXPECT_EQ(List("*.indd"), (std::vector<std::string>{"A.INDD", "a.indd", "b.indd"}));
  EXPECT_EQ(List("*.QDX"), (std::vector<std::string>{"C.qdx"}));
  // A pattern without wildcards finds the one entry of that name, and the result carries the
  // spelling on disk.
  EXPECT_EQ(List("sub"), (std::vector<std::string>{"Sub"}));
}

TEST_F(FileSearchTest, NothingFoundLeavesNoSearchOpen) {
  Touch("a.txt");
  win::FileSearch search;
  win::FoundEntry e;
  // A marker that shows whether a failed First writes to the entry.
  e.name = "untouched";
  EXPECT_FALSE(search.First(dir_.string() + "/*.indd", &e));
  EXPECT_FALSE(search.IsOpen());
  EXPECT_EQ(e.name, "untouched");
  EXPECT_FALSE(search.First(dir_.string() + "/missing/*", &e));
  EXPECT_FALSE(search.First(dir_.string() + "/a.txt/*", &e));  // not a folder
  EXPECT_FALSE(search.First(dir_.string() + "/", &e));         // no pattern
  EXPECT_FALSE(search.Next(&e));
}

TEST_F(FileSearchTest, FirstRestartsAndCloseEnds) {
  Touch("a.indd");
  Touch("b.indd");
  win::FileSearch search;
  win::FoundEntry e;
  ASSERT_TRUE(search.First(dir_.string() + "/*.indd", &e));
  ASSERT_TRUE(search.Next(&e));
  EXPECT_EQ(e.name, "b.indd");
  EXPECT_FALSE(search.Next(&e));
  // Asking again after the end must keep failing, not start over.
  EXPECT_FALSE(search.Next(&e));
  ASSERT_TRUE(search.First(dir_.string() + "/*.indd", &e));
  EXPECT_EQ(e.name, "a.indd");
  // "b.indd" is still to come at this point, so the failing Next below shows that Close dropped
  // the rest of the search.
  search.Close();
  EXPECT_FALSE(search.IsOpen());
  EXPECT_FALSE(search.Next(&e));
}

}  // namespace
