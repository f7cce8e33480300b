// Temporary file names and deletes as the plug-ins ask for them.
#include "platform/win/win_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win/unicode.h"

namespace {

namespace fs = std::filesystem;

// Makes a folder named after the process id and points TMPDIR at it, so the calls under test work
// there and the destructor can remove everything.
class WinFiles : public ::testing::Test {
 protected:
  WinFiles() : dir(fs::temp_directory_path() / ("qdx-winfiles-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* old = ::getenv("TMPDIR");
    // Copied before setenv below, which may invalidate the pointer from getenv.
    saved = old ? old : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~WinFiles() override {
    if (saved.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", saved.c_str(), 1);
    }
    fs::remove_all(dir);
  }
  fs::path dir;
  std::string saved;
};

TEST_F(WinFiles, TheTempPathEndsInASeparatorAndASmallBufferGetsTheSizeNeeded) {
  WCHAR buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  const std::u16string expected = win::Utf8ToUtf16(dir.string() + "/");
  EXPECT_EQ(std::u16string(buffer), expected);
  EXPECT_EQ(n, expected.size());
  WCHAR small[4] = {u'x', u'x', u'x', 0};
  // On success the result leaves out the NUL, but for a buffer that is too small it is the size
  // needed, so it counts the NUL too.
  EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1);
  EXPECT_EQ(small[0], u'x');  // nothing written
}

TEST_F(WinFiles, TempFileNamesAreCreatedExclusivelyWithTheHostsForm) {
  const std::u16string folder = win::Utf8ToUtf16(dir.string());
  WCHAR first[MAX_PATH];
  WCHAR second[MAX_PATH];
  // Number 0 asks for a new file with a number picked by the call. Only the first three characters
  // of the prefix are used, so "QXIlonger" gives "QXI".
  const UINT a = GetTempFileNameW(folder.c_str(), u"QXIlonger", 0, first);
  const UINT b = GetTempFileNameW(folder.c_str(), u"QXI", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  const std::string name = fs::path(win::Utf16ToUtf8(first)).filename().string();
  // Prefix, four characters for the number and ".TMP" make 11, so the ending starts at index 7.
  ASSERT_EQ(name.size(), 3u + 4u + 4u) << name;
  EXPECT_EQ(name.substr(0, 3), "QXI");
  EXPECT_EQ(name.substr(7), ".TMP");
  EXPECT_TRUE(fs::exists(win::Utf16ToUtf8(first)));
  // A given number only names the file.
  WCHAR named[MAX_PATH];
  // The folder need not exist. The backslash becomes a slash, and 0x2A is padded to "002A".
  EXPECT_EQ(GetTempFileNameW(u"\\nowhere", u"QXX", 0x2A, named), 0x2Au);
  EXPECT_EQ(std::u16string(named), u"/nowhere/QXX002A.TMP");
  EXPECT_FALSE(fs::exists("/nowhere/QXX002A.TMP"));
  EXPECT_TRUE(DeleteFileW(first));
  EXPECT_FALSE(DeleteFileW(first));
  // Must be read straight after the failed delete, before another call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(folder.c_str()));  // a folder is no file
  // With number 0 a file has to be created, so here a missing folder does make the call fail.
  EXPECT_EQ(GetTempFileNameW(u"/no-such-folder-qdx", u"QXI", 0, named), 0u);
}

}  // namespace
