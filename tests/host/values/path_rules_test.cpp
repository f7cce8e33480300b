// Paths as the plug-ins build them, in a jail: '\' read as '/', no drive
// letters, a rooted path only under the drive root, nothing outside the
// jail; and the file object and list over them.
#include "host/values/path_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/values/afile.h"
#include "host/values/file_utils.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder as its jail, with the drive root inside it. The rules are global
// to the process, so they are saved and put back afterwards.
class Jailed : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart; a folder left behind under
  // the same name is removed first.
  Jailed() : dir(fs::temp_directory_path() / ("qdx-jail-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir / "drive");
    // Must come before the assignment below, which overwrites the rules the destructor restores.
    saved = host::CurrentPathRules();
    host::CurrentPathRules() = host::PathRules{(dir / "drive").string(), {dir.string()}};
  }
  ~Jailed() override {
    host::CurrentPathRules() = saved;
    fs::remove_all(dir);
  }
  std::string In(const std::string& rel) const { return (dir / rel).string(); }

  fs::path dir;
  host::PathRules saved;
};

TEST_F(Jailed, PathsAreMadeNativeOrRefused) {
  const std::string d = dir.string();
  struct Case {
    std::u16string text;
    std::string native;  // empty: refused
  };
  // ".." is resolved in the text, as neither x nor y exists on disk. The path "\..\..\etc\passwd"
  // starts at the drive root and climbs out of both it and the jail, so it is refused.
  const Case cases[] = {
      {PMString::FromUtf8(d + "\\sub\\a.qdx").GetUTF16(), d + "/sub/a.qdx"},
      {PMString::FromUtf8(d + "/x/../y").GetUTF16(), d + "/y"},
      {u"\\Sub\\a.qdx", d + "/drive/Sub/a.qdx"},  // an empty folder text joined with "\"
      {u"\\..\\..\\etc\\passwd", ""},
      {u"C:\\Users\\a", ""},
      {u"c:/x", ""},
      {u"\\\\server\\share", ""},
      {u"relative\\a.qdx", ""},
      {u"/etc/passwd", ""},  // outside the jail
      {PMString::FromUtf8(d + "/../x").GetUTF16(), ""},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IDFile(PMString(c.text)).GetPath(), c.native) << PMString(c.text).GetPlatformString();
  // Only for the rest of this test; the fixture's destructor brings the old rules back.
  host::CurrentPathRules().driveRoot.clear();
  EXPECT_EQ(IDFile(PMString(u"\\Sub")).GetPath(), "");  // without a drive root never "/Sub"
}

TEST_F(Jailed, AppendingANameNeverLeavesTheFolder) {
  IDFile folder(PMString::FromUtf8(dir.string()));
  FileUtils::AppendPath(&folder, PMString("sub\\a.indd"));
  EXPECT_EQ(folder.GetPath(), In("sub/a.indd"));
  IDFile climbing(PMString::FromUtf8(In("sub")));
  // From sub, two steps up lead out of the jail, and the object is emptied instead of keeping its
  // former path.
  FileUtils::AppendPath(&climbing, PMString("..\\..\\x"));
  EXPECT_TRUE(climbing.IsEmpty());
  // An empty file object stays empty, so a name appended after a refusal does not become a path of
  // its own.
  IDFile refused;
  FileUtils::AppendPath(&refused, PMString("x"));
  EXPECT_TRUE(refused.IsEmpty());
}

TEST_F(Jailed, TheFileObjectMakesFoldersDeletesAndKeepsToTheJail) {
  using adobe::afl::AFile;
  const IDFile deep(PMString::FromUtf8(In("a\\b\\c")));
  // Without the flag only the last folder may be made, and its parents a and b are missing; with
  // the flag they are made too.
  EXPECT_FALSE(AFile(deep).MakeDirectory(false));
  EXPECT_TRUE(AFile(deep).MakeDirectory(true));
  EXPECT_TRUE(AFile(deep).GetAttribute(AFile::kDirectory));
  EXPECT_TRUE(AFile(deep).Exists());
  const IDFile file(In("a/b/f.indb"));
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // looked at.
  std::ofstream(file.GetPath()) << "x";
  EXPECT_FALSE(AFile(file).GetAttribute(AFile::kDirectory));
  {
    AFile f(file);
    // Only marks the file: it still exists inside the block and goes when f is destroyed.
    f.DeleteOnDestroy(true);
    EXPECT_TRUE(fs::exists(file.GetPath()));
  }
  EXPECT_FALSE(fs::exists(file.GetPath()));
  EXPECT_TRUE(AFile(deep).Delete());
  EXPECT_FALSE(AFile(IDFile(In("a"))).Delete());  // not empty

  // A neighbour of the jail folder. The call must fail and also leave nothing on disk.
  const fs::path outside = fs::temp_directory_path() / ("qdx-outside-" + std::to_string(::getpid()));
  EXPECT_FALSE(AFile(IDFile(outside.string())).MakeDirectory(true));
  EXPECT_FALSE(fs::exists(outside));

  // The text alone is judged: "/a/b" is valid although it lies outside the jail. A path must be
  // absolute and free of characters such as '?', '<', '|' and control codes.
  const std::pair<const char*, bool> valid[] = {{"/a/b", true}, {"", false}, {"a/b", false}, {"/a/b?", false},
                                                {"/a/<b>", false}, {"/a/b|c", false}, {"/a/\x01", false}};
  for (const auto& [path, ok] : valid) EXPECT_EQ(AFile(IDFile(path)).HasValidPath(), ok) << path;
}

TEST(SysFileList, GivesItsFilesByPosition) {
  SysFileList list;
  // Positions outside the list, negative ones included, give null, so callers have to check the
  // result.
  EXPECT_EQ(list.GetNthFile(0), nullptr);
  list.Append(IDFile("/a"));
  list.Append(IDFile("/b"));
  EXPECT_EQ(list.Length(), 2);
  EXPECT_EQ(list.GetNthFile(1)->GetPath(), "/b");
  EXPECT_EQ(list.GetNthFile(2), nullptr);
  EXPECT_EQ(list.GetNthFile(-1), nullptr);
}

}  // namespace
