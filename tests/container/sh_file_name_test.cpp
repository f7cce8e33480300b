/*
 * Checks how a file name object splits a path into drive, folder, base name and extension, joins
 * them again, and finds or creates names on disk. The parts persist between calls, so several
 * tests reuse one object to show what a later SetPath replaces. Tests that touch the disk run in
 * the TempNames fixture, which redirects TMPDIR to a scratch folder. The last test covers
 * ConcatStrings, which is independent of the rest.
 */
#include "container/sh_file_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "container/concat_strings.h"
#include "test_streams.h"

namespace {

using qdx_test::MessageOf;
using qdx_test::ScratchDir;

struct Parts {
  std::string drive, dir, base, ext;
};

Parts PartsOf(sh_FileName& f) { return {f.GetDrive(), f.GetDirectory(), f.GetBaseName(), f.GetExtension()}; }

TEST(sh_FileName, SetPathSplitsAndComposesBack) {
  // The folder runs up to and including the last slash, and the extension starts after the last
  // dot of what remains. So "archive.tar.gz" gives "archive.tar" and "gz", the dot in "/a.b/c"
  // does not count, and ".profile" is all extension with an empty base name.
  struct Case {
    const char* path;
    Parts parts;
    const char* full;
  } const cases[] = {
      {"/dir/file.txt", {"", "/dir/", "file", "txt"}, "/dir/file.txt"},
      {"archive.tar.gz", {"", "", "archive.tar", "gz"}, "archive.tar.gz"},
      {"/dir/", {"", "/dir/", "", ""}, "/dir/"},
      {".profile", {"", "", "", "profile"}, ".profile"},
      {"./rel/x.y/name", {"", "./rel/x.y/", "name", ""}, "./rel/x.y/name"},
      {"/a.b/c", {"", "/a.b/", "c", ""}, "/a.b/c"},
      // no drive on this platform: "c:" is part of the name
      {"c:name.ini", {"", "", "c:name", "ini"}, "c:name.ini"},
      {"back\\slash.txt", {"", "", "back\\slash", "txt"}, "back\\slash.txt"},
  };
  for (const Case& c : cases) {
    sh_FileName f;
    f.SetPath(c.path);
    const Parts p = PartsOf(f);
    EXPECT_EQ(p.drive, c.parts.drive) << c.path;
    EXPECT_EQ(p.dir, c.parts.dir) << c.path;
    EXPECT_EQ(p.base, c.parts.base) << c.path;
    EXPECT_EQ(p.ext, c.parts.ext) << c.path;
    EXPECT_STREQ(f.GetFullPath(), c.full) << c.path;
  }
}

TEST(sh_FileName, PartsMissingFromThePathKeepTheirValues) {
  sh_FileName f;
  f.SetDrive("D");
  f.SetPath("/plugins/id.ini");
  // A path without a folder or extension leaves the earlier ones in place, so an object used again
  // can mix parts of two paths.
  f.SetPath("bare");
  EXPECT_EQ(PartsOf(f).drive, "D");
  EXPECT_EQ(PartsOf(f).dir, "/plugins/");
  EXPECT_EQ(PartsOf(f).base, "bare");
  EXPECT_EQ(PartsOf(f).ext, "ini");
  // The base name is the exception: a path ending in a slash empties it, while the extension
  // stays.
  f.SetPath("/other/");
  EXPECT_EQ(PartsOf(f).base, "");
  EXPECT_EQ(PartsOf(f).ext, "ini");
}

TEST(sh_FileName, ComposingGetters) {
  sh_FileName f;
  EXPECT_STREQ(f.GetFolder(), "");
  EXPECT_STREQ(f.GetFullPath(), "");
  // A bare folder name gets a slash on both sides, but one that starts with "./" gets only the
  // closing slash.
  f.SetDirectory("dir");
  EXPECT_STREQ(f.GetFolder(), "/dir/");
  f.SetDirectory("./x");
  EXPECT_STREQ(f.GetFolder(), "./x/");  // a relative folder stays relative
  f.SetDirectory("/x/");
  EXPECT_STREQ(f.GetFolder(), "/x/");
  f.SetBaseName("id");
  EXPECT_STREQ(f.GetFileName(), "id");
  f.SetExtension("ini");
  EXPECT_STREQ(f.GetFileName(), "id.ini");
  EXPECT_STREQ(f.GetFullPath(), "/x/id.ini");
  // The colon is added when composing. With a drive, even an empty folder yields a slash, whereas
  // with neither the result is empty.
  f.SetDrive("C");
  EXPECT_STREQ(f.GetFolder(), "C:/x/");
  f.SetDirectory("");
  EXPECT_STREQ(f.GetFolder(), "C:/");
  // the settings reader's way: folder by SetPath, then name and extension
  sh_FileName g;
  // The closing slash matters: without it "Plug-Ins" would be taken as the base name.
  g.SetPath("/opt/host/Plug-Ins/");
  g.SetBaseName("idSpecFonts");
  g.SetExtension("map");
  EXPECT_STREQ(g.GetFullPath(), "/opt/host/Plug-Ins/idSpecFonts.map");
}

// Points TMPDIR at a fresh scratch folder for each test and puts the old state back afterwards, so
// temporary files stay out of the real folder.
class TempNames : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    // Copied before setenv runs, because the pointer from getenv may not survive a change to the
    // variable.
    if (had_) old_ = old;
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ScratchDir dir_;
  // Tells an unset TMPDIR from an empty one, so that TearDown can unset it again.
  bool had_ = false;
  std::string old_;
};

TEST_F(TempNames, CreateTempNameMakesAndKeepsAFreshFile) {
  sh_FileName a;
  sh_FileName b;
  a.CreateTempName("QXX");
  b.CreateTempName("QXX");
  const std::string pa = a.GetFullPath();
  const std::string pb = b.GetFullPath();
  EXPECT_NE(pa, pb);
  for (const std::string& p : {pa, pb}) {
    const std::filesystem::path path(p);
    EXPECT_EQ(path.parent_path(), dir_.path());
    EXPECT_EQ(path.filename().string().rfind("QXX", 0), 0u) << p;
    EXPECT_EQ(path.extension(), ".tmp");
    // Stops here if the file is missing, since file_size would throw.
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << p;
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  sh_FileName c;
  // Without a prefix the name starts with "tmp".
  c.CreateTempName(nullptr);
  EXPECT_EQ(std::string(c.GetBaseName()).rfind("tmp", 0), 0u);
}

TEST_F(TempNames, CreateTempFileUsesItsOwnFolder) {
  const std::filesystem::path sub = dir_.path() / "sub";
  std::filesystem::create_directory(sub);
  sh_FileName f;
  // CreateTempFile works in the folder held by the object, unlike CreateTempName, which goes by
  // TMPDIR.
  f.SetPath((sub.string() + "/").c_str());
  f.CreateTempFile("QXI");
  EXPECT_EQ(std::filesystem::path(f.GetFullPath()).parent_path(), sub);
  EXPECT_TRUE(std::filesystem::exists(f.GetFullPath()));
}

TEST_F(TempNames, FailureMessage) {
  const std::string expect = "Internal error: 'PM: System cannot create temporary file'";
  sh_FileName f;
  // Appending an empty component gives a closing slash, so "missing" is read as a folder, one that
  // does not exist.
  f.SetPath((dir_.path() / "missing" / "").string().c_str());
  EXPECT_EQ(MessageOf([&] { f.CreateTempFile("QXX"); }), expect);
  EXPECT_EQ(MessageOf([&] { f.CreateTempFile("a/b"); }), expect);
  // Root may write to a folder whatever its mode, so this case runs only for other users. The mode
  // is restored afterwards so the scratch folder can be cleaned up.
  if (::geteuid() != 0) {
    ::chmod(dir_.path().c_str(), 0500);
    sh_FileName g;
    EXPECT_EQ(MessageOf([&] { g.CreateTempName("QXX"); }), expect);
    ::chmod(dir_.path().c_str(), 0700);
  }
}

TEST_F(TempNames, FindFreeNameSkipsExistingFilesAndDoesNotAdvancePastAFreeOne) {
  sh_FileName f;
  f.SetPath((dir_.path().string() + "/").c_str());
  f.SetExtension("dat");
  f.FindFreeName("zz");
  const std::string first = f.GetFullPath();
  // FindFreeName creates no file, so the name is still free and comes back unchanged. Only once
  // the next statement has created that file must the search move on.
  f.FindFreeName("zz");
  EXPECT_EQ(f.GetFullPath(), first);
  std::ofstream(first).put('x');
  f.FindFreeName("zz");
  const std::string second = f.GetFullPath();
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(std::string(f.GetBaseName()).rfind("zz", 0), 0u);
  EXPECT_EQ(std::string(f.GetExtension()), "dat");
}

TEST(ConcatStrings, JoinsWholeStrings) {
  // The explicit lengths keep the embedded zeros: 4 + 3 units give 7, where joining by terminator
  // would stop early.
  EXPECT_EQ(ConcatStrings(std::u16string(u"ab\0c", 4), std::u16string(u"d\0e", 3)), std::u16string(u"ab\0cd\0e", 7));
  // Any type with a matching Append can be joined, not just standard strings.
  struct Host {
    std::u16string text;
    void Append(const Host& o) { text += o.text; }
  };
  EXPECT_EQ(ConcatStrings(Host{u"x"}, Host{u"y"}).text, u"xy");
}

}  // namespace
