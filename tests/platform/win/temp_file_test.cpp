/*
 * Checks how the temporary folder is taken from TMPDIR and how unique files are created in a
 * folder. Each test gets its own folder, and the fixture puts TMPDIR back afterwards, since the
 * environment belongs to the whole process.
 */
#include "platform/win/temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

namespace {

class TempFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qdx-win-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because a later setenv may invalidate the pointer from getenv. had_ keeps an
    // unset variable apart from an empty one.
    if (old) old_ = old;
    had_ = old != nullptr;
  }
  void TearDown() override {
    if (had_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string old_;
  bool had_ = false;
};

TEST_F(TempFile, FolderComesFromAnAbsoluteTmpdir) {
  ::setenv("TMPDIR", dir_.c_str(), 1);
  EXPECT_EQ(win::GetTempFolder(), dir_.string() + "/");
  ::setenv("TMPDIR", (dir_.string() + "/").c_str(), 1);
  // A separator that is already there is not doubled.
  EXPECT_EQ(win::GetTempFolder(), dir_.string() + "/");
  for (const char* bad : {"relative/dir", "", "/no/such/folder/here"}) {
    ::setenv("TMPDIR", bad, 1);
    EXPECT_EQ(win::GetTempFolder(), "/tmp/") << bad;
  }
}

TEST_F(TempFile, CreatesDistinctEmptyFilesThatStay) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    const std::string p = win::CreateUniqueFile(dir_.string(), "QXX");
    ASSERT_FALSE(p.empty());
    // insert reports false for a name that was handed out before.
    EXPECT_TRUE(names.insert(p).second) << p;
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "readable by others";
    const std::filesystem::path path(p);
    EXPECT_EQ(path.parent_path(), dir_);
    EXPECT_EQ(path.filename().string().size(), 3u + 6u + 4u);
  }
}

TEST_F(TempFile, RefusesWhatWouldLeaveTheFolder) {
  // Cleared first, so that EINVAL below can only come from this call.
  errno = 0;
  EXPECT_EQ(win::CreateUniqueFile(dir_.string(), "../QXX"), "");
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(win::CreateUniqueFile((dir_ / "missing").string(), "QXX"), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
