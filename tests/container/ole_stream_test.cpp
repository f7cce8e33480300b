/*
 * Exercises OLEStream on streams in temporary compound files: seeking, reading, copying, and the
 * errors for refused or failed operations. Each stream object carries its own position, which
 * Read, Write, Seek and CopyTo move, so most expected values follow from the calls before them.
 * The last test puts a FailingReads layer under the compound file code to make the disk fail at a
 * chosen moment.
 */
#include "container/ole_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "container/ole_storage.h"
#include "container/ole_test_support.h"
#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/posix_file_io.h"

namespace {

using cfbtest::TempDir;
using oletest::ThrownMessage;

// Used where a test reads back what it has just written; kOleCreateMode opens for writing alone.
constexpr std::uint32_t kCreateReadWrite = 0x1002;

TEST(OleStream, SeeksAsTheStorageStreamsDo) {
  TempDir dir;
  OLEStorage file(dir.File("s.qdx").c_str(), kOleCreateMode, nullptr);
  OLEStream s = file.OpenStream(u"S", kOleCreateMode);
  s.Write("0123456789", 10);
  // 10 - 4 = 6, counted from the end of the ten bytes.
  EXPECT_EQ(s.Seek(-4, 2), 6u);
  EXPECT_EQ(s.Seek(-4, 7), 6u);  // any other origin counts from the end
  EXPECT_EQ(s.Seek(1, 1), 7u);
  // A position far past the end is accepted and, without a write, does not lengthen the stream.
  EXPECT_EQ(s.Seek(-1, 0), 0xFFFFFFFFu);  // from the start, the offset is unsigned
  // 10 - 11 lies before the start, which is refused instead of wrapping around.
  EXPECT_EQ(ThrownMessage([&] { s.Seek(-11, 2); }), "Invalid flags combination while accessing 'S'");
  EXPECT_EQ(s.Seek(20, 0), 20u);
  s.Write("!", 1);  // past the end: zeros in between
  // The '!' landed at position 20 behind ten zero bytes, so the size is 21.
  EXPECT_EQ(s.GetSize(), 21u);
  file.Close();
}

TEST(OleStream, ACopyHasItsOwnPositionAndGetSizeKeepsThePosition) {
  TempDir dir;
  const std::string path = dir.File("c.qdx");
  {
    OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
    file.OpenStream(u"Data", kOleCreateMode).Write("abcdefgh", 8);
    file.Close();
  }
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  OLEStream s = file.OpenStream(u"Data", kOleReadMode);
  char buf[8];
  EXPECT_EQ(s.Read(buf, 3), 3u);
  // The copy starts at the original's position, 3, and moves on its own: it reads "de" and ends at
  // 5 while s stays at 3.
  OLEStream copy(s);
  EXPECT_EQ(std::u16string(copy.GetName()), u"Data");
  EXPECT_EQ(copy.Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "de");
  EXPECT_EQ(s.GetSize(), 8u);
  EXPECT_EQ(s.Read(buf, 8), 5u);  // still at 3; fewer than asked at the end
  EXPECT_EQ(std::string(buf, 5), "defgh");
  // The end of the stream is reported as 0 bytes, not as an error.
  EXPECT_EQ(s.Read(buf, 8), 0u);
  EXPECT_EQ(s.Read(nullptr, 0), 0u);
  EXPECT_EQ(copy.Seek(0, 1), 5u);
  // On a read-only stream, Write and SetSize are both refused but with different messages.
  EXPECT_EQ(ThrownMessage([&] { s.Write("x", 1); }),
            "Insufficient permissions to work with file or storage object 'Data'");
  EXPECT_EQ(ThrownMessage([&] { s.SetSize(2); }), "Invalid flags combination while accessing 'Data'");
}

TEST(OleStream, CopyToCopiesFromThePositionAndCountsTheBytesRead) {
  TempDir dir;
  OLEStorage file(dir.File("t.qdx").c_str(), kCreateReadWrite, nullptr);
  OLEStream from = file.OpenStream(u"From", kCreateReadWrite);
  OLEStream to = file.OpenStream(u"To", kCreateReadWrite);
  const cfbtest::Bytes data = cfbtest::Pattern(10000, 3);
  from.Write(data.data(), 10000);
  // Leaves 9900 bytes ahead: the first copy takes 5000 and the second, asked for the maximum, gets
  // the remaining 4900.
  from.Seek(100, 0);
  EXPECT_EQ(from.CopyTo(to, 5000), 5000u);
  EXPECT_EQ(from.CopyTo(to, 0xFFFFFFFF), 4900u);
  // Copying moved the target's position to 9900, so it has to be rewound before reading.
  to.Seek(0, 0);
  cfbtest::Bytes back(9900);
  EXPECT_EQ(to.Read(back.data(), 9900), 9900u);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 100));
  file.Close();
}

TEST(OleStream, CreatingAStreamThatIsOpenIsRefused) {
  TempDir dir;
  OLEStorage file(dir.File("r.qdx").c_str(), kOleCreateMode, nullptr);
  OLEStream s = file.OpenStream(u"S", kOleCreateMode);
  // While s is open, create mode does not replace the stream under it but fails.
  EXPECT_EQ(ThrownMessage([&] { file.OpenStream(u"S", kOleCreateMode); }),
            "Insufficient permissions to work with file or storage object 'S'");
  EXPECT_EQ(ThrownMessage([&] { OLEStream n(file, nullptr, kOleCreateMode); }), "Invalid object pointer");
  file.Close();
}

// A disk whose reads start failing once the file is open.
class FailingReads final : public cfb::FileIo {
 public:
  explicit FailingReads(std::unique_ptr<cfb::FileIo> inner) : inner_(std::move(inner)) {}
  // The switch is static because the opener creates the FailingReads object deep inside the open,
  // where the test gets no pointer to it.
  static bool& Broken() {
    static bool broken = false;
    return broken;
  }
  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) override {
    if (Broken()) {
      *done = 0;
      // An I/O error in the platform's terms, as a real disk fault would be passed up.
      return cfb::HResultFromErrno(EIO, false);
    }
    return inner_->ReadAt(offset, buffer, count, done);
  }
  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    return inner_->WriteAt(offset, buffer, count);
  }
  HRESULT GetSize(std::uint64_t* size) override { return inner_->GetSize(size); }
  HRESULT Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<cfb::FileIo> inner_;
};

TEST(OleStream, AFailedReadSaysTheStreamCouldNotBeRead) {
  TempDir dir;
  const std::string path = dir.File("r.qdx");
  {
    OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
    const cfbtest::Bytes data = cfbtest::Pattern(6000, 2);
    file.OpenStream(u"InDesignDocument", kOleCreateMode).Write(data.data(), 6000);
    file.Close();
  }
  // Static state outlives the test, so it is cleared in case the test runs again in the same
  // process.
  FailingReads::Broken() = false;
  const cfb::FileOpener previous =
      cfb::SetFileOpener([](const cfb::FileOpenRequest& request, std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
        std::unique_ptr<cfb::FileIo> disk;
        if (HRESULT hr = cfb::OpenPosixFile(request, &disk); Failed(hr)) return hr;
        *out = std::make_unique<FailingReads>(std::move(disk));
        return S_OK;
      });
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  OLEStream s = file.OpenStream(u"InDesignDocument", kOleReadMode);
  // Switched on after both opens, since these must read the file's structure; from here on the
  // stream's own read is what fails.
  FailingReads::Broken() = true;
  char buf[100];
  EXPECT_EQ(ThrownMessage([&] { s.Read(buf, 100); }), "Data could not be read from the stream 'InDesignDocument'");
  cfb::SetFileOpener(previous);
}

}  // namespace
