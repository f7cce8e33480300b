/*
 * Real files in scratch folders, and the device /dev/full, take the disk file classes through
 * opening, seeking, reading, writing and closing. Failures are checked by their message text,
 * which MessageOf gets from the throwing call. The retry test swaps the process-wide sleep handler
 * for one that records into g_waits, and has to put the old one back before it ends.
 */
#include "container/disk_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/sleep.h"
#include "platform/win/unicode.h"
#include "test_streams.h"

namespace {

using qdx_test::MessageOf;
using qdx_test::ScratchDir;

// Shared by the whole test program, so it is cleared before each open whose waits are counted.
std::vector<std::uint32_t> g_waits;
void RecordWait(std::uint32_t ms) { g_waits.push_back(ms); }

TEST(DiskFile, WriteCloseReadBack) {
  ScratchDir dir;
  const std::string path = dir.File("data.bin");
  OutDiskFile out(path.c_str(), "wb");
  out.Write("hello world", 11);
  EXPECT_EQ(out.Seek(0, kSeekCurrent), 11u);
  // Moves back over the 'w' of "world"; the one-byte write replaces it and leaves the length at
  // 11.
  EXPECT_EQ(out.Seek(6, kSeekBegin), 6u);
  out.Write("W", 1);
  out.Close();
  out.Close();  // a second Close after a good one does nothing
  EXPECT_EQ(win::Utf16ToUtf8(out.GetName()), path);

  InDiskFile in(path.c_str(), "rb");
  EXPECT_EQ(in.Seek(0, kSeekEnd), 11u);
  // From the end at 11, five back is 6, which leaves exactly the 5 bytes of "World" to read.
  EXPECT_EQ(in.Seek(-5, kSeekCurrent), 6u);
  char buf[16] = {};
  EXPECT_EQ(in.Read(buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "World");
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
}

// "wb" leaves only the bytes written, whatever stood at the path before:
// nothing, an empty file (a temporary file made first, which is not
// truncated), or a longer file (truncated). A new file gets the mode
// fopen gives it.
TEST(DiskFile, WriteModeLeavesOnlyTheBytesWritten) {
  struct Case {
    const char* name;
    bool exists;
    std::string before;
  };
  const Case cases[] = {
      {"absent", false, ""},
      {"empty", true, ""},
      {"longer", true, std::string(10000, 'x')},
      {"shorter", true, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.File("out.bin");
    if (c.exists) std::ofstream(path, std::ios::binary) << c.before;
    OutDiskFile out(path.c_str(), "wb");
    out.Write("hello", 5);
    out.Close();
    std::ifstream in(path, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "hello");
  }
  ScratchDir dir;
  const std::string made = dir.File("made.bin"), byFopen = dir.File("fopen.bin");
  // The temporary is closed at once, leaving an empty file whose mode can be compared.
  OutDiskFile(made.c_str(), "wb").Close();
  std::fclose(std::fopen(byFopen.c_str(), "wb"));
  // The mode depends on the umask of the process, so it is compared with a file made by fopen and
  // not with a fixed number.
  EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::status(byFopen).permissions());
}

// Five tries have four waits of 200 ms between them; there is none after the last try. The folder
// "missing" does not exist, so opening fails for writing too.
TEST(DiskFile, OpenRetriesFiveTimesThenThrows) {
  ScratchDir dir;
  const std::string path = dir.File("missing/none.bin");
  g_waits.clear();
  const win::SleepHandler old = win::SetSleepHandler(RecordWait);
  EXPECT_EQ(MessageOf([&] { InDiskFile f(path.c_str(), "rb"); }), "Can not open the file '" + path + "'");
  EXPECT_EQ(g_waits, (std::vector<std::uint32_t>{200, 200, 200, 200}));
  g_waits.clear();
  EXPECT_EQ(MessageOf([&] { OutDiskFile f(path.c_str(), "wb"); }), "Can not open the file '" + path + "'");
  EXPECT_EQ(g_waits.size(), 4u);
  win::SetSleepHandler(old);
}

TEST(DiskFile, SeekFaults) {
  ScratchDir dir;
  const std::string path = dir.File("s.bin");
  std::ofstream(path) << "abc";
  InDiskFile in(path.c_str(), "rb");
  // 3 is none of the seek origins and is refused as a parameter; the next seek has a valid origin
  // but would land before the start, which is a disk fault.
  EXPECT_EQ(MessageOf([&] { in.Seek(0, 3); }), "Invalid parameter when accessing a disk file");
  EXPECT_EQ(MessageOf([&] { in.Seek(-10, kSeekBegin); }), "Disk fault");
  // A refused seek leaves the file usable.
  EXPECT_EQ(in.Seek(1, kSeekBegin), 1u);
}

TEST(DiskFile, AReadErrorIsNotTakenForTheEnd) {
  // Reading a folder opened as a file fails with EISDIR: a bare fread
  // check would answer 0 bytes, "end of file".
  ScratchDir dir;
  // Opening the folder for reading succeeds, so the failure comes with the first Read.
  InDiskFile in(dir.path().c_str(), "rb");
  char buf[8];
  EXPECT_EQ(MessageOf([&] { in.Read(buf, sizeof buf); }), "Disk fault");
}

TEST(DiskFile, FullDiskIsAWriteFault) {
  // On Linux this device can be opened, but writes that reach it fail as on a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    // Small writes only fill the C runtime's buffer: the fault shows at Close.
    OutDiskFile out("/dev/full", "wb");
    out.Write("abc", 3);
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Write fault");
    // The failed Close is remembered, so a later Write fails as well, even with one byte that
    // would fit the buffer.
    EXPECT_EQ(MessageOf([&] { out.Write("x", 1); }), "Write fault");
  }
  {
    OutDiskFile out("/dev/full", "wb");
    // 1 MiB is more than the runtime buffers, so here the fault already shows in Write.
    const std::vector<char> big(1 << 20, 'x');
    EXPECT_EQ(MessageOf([&] { out.Write(big.data(), static_cast<std::uint32_t>(big.size())); }), "Write fault");
    EXPECT_EQ(MessageOf([&] { out.Close(); }), "Write fault");  // stays failed
  }
}

TEST(DiskFile, NameThatIsNotUtf8StaysEmptyButTheFileOpens) {
  ScratchDir dir;
  // The byte FF never occurs in UTF-8, so the name has no UTF-16 form; the file is still created
  // under the raw bytes of the path.
  const std::string path = dir.File("bad-\xFF-name.bin");
  OutDiskFile out(path.c_str(), "wb");
  EXPECT_EQ(std::u16string(out.GetName()), u"");
  out.Write("x", 1);
  out.Close();
  EXPECT_TRUE(std::filesystem::exists(path));
  const std::string good = dir.File("caf\xC3\xA9.bin");
  OutDiskFile named(good.c_str(), "wb");
  EXPECT_EQ(std::u16string(named.GetName()), win::Utf8ToUtf16(good));
  named.Close();
}

}  // namespace
