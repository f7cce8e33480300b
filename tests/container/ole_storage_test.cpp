/*
 * Drives OLEStorage against real files in temporary directories and against bytes held in memory.
 * WriteContainer makes the sample file that several tests read back, and failures are compared by
 * the text of the thrown exception, which names the element or path concerned. SleepRecorder
 * stands in for the wait before a retry, so tests can check how long would have been waited and
 * act during it. The later tests cover lifetime: which objects keep the file locked, what Close
 * leaves usable, and what remains after the disk fills up.
 */
#include "container/ole_storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "container/ole_stream.h"
#include "container/ole_test_support.h"
#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/posix_file_io.h"
#include "platform/cfb/space_limited_file_io.h"

namespace {

using cfbtest::TempDir;
using oletest::SleepRecorder;
using oletest::ThrownMessage;

// A small container: two streams and a storage, as the export writes them.
void WriteContainer(const std::string& path) {
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  {
    OLEStorage sub(file, u"QuillonTextAndCode", kOleCreateMode);
    OLEStream code(sub, u"QuillonCodeFile", kOleCreateMode);
    code.Write("code", 4);
  }
  OLEStream version = file.OpenStream(u"InDesignPlnVersion", kOleCreateMode);
  // The length is passed explicitly because the zero bytes would end a C string; the four bytes
  // are 15 in little-endian order.
  version.Write("\x0F\0\0\0", 4);
  file.Close();
}

TEST(OleStorage, CreatesAndOpensACompoundFile) {
  TempDir dir;
  const std::string path = dir.File("c.qdx");
  CLSID id;
  id.bytes[0] = 0x77;
  {
    // The class id given at creation is stored with the root and is read back below after
    // reopening.
    OLEStorage file(path.c_str(), kOleCreateMode, &id);
    EXPECT_EQ(std::u16string(file.GetName()), win::Utf8ToUtf16(path));
    OLEStorage sub = file.OpenStorage(u"Sub", kOleCreateMode);
    EXPECT_EQ(std::u16string(sub.GetName()), u"Sub");
    file.Close();
  }
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  EXPECT_EQ(file.GetClassId()->bytes[0], 0x77);
  EXPECT_TRUE(file.HasStorage(u"Sub"));
  // Element names in a compound file are matched without regard to case, unlike the enumerator's
  // Find.
  EXPECT_TRUE(file.HasStorage(u"SUB"));
  EXPECT_FALSE(file.HasStorage(u"Missing"));
  EXPECT_FALSE(file.HasStream(u"Sub"));  // a storage, not a stream
  EXPECT_FALSE(file.HasStream(u"Missing"));
  OLEStorage copy(file);
  EXPECT_EQ(std::u16string(copy.GetName()), win::Utf8ToUtf16(path));
  EXPECT_TRUE(copy.HasStorage(u"Sub"));
}

TEST(OleStorage, FailuresNameTheElement) {
  TempDir dir;
  const std::string path = dir.File("f.qdx");
  // Installed before the first open so that any wait is caught. The check at the end shows that
  // none of these failures is retried, not even the refused creation of 'New'.
  SleepRecorder sleeps;
  EXPECT_EQ(ThrownMessage([&] { OLEStorage f(path.c_str(), kOleReadMode, nullptr); }),
            "File or storage object '" + path + "' does not exist");
  WriteContainer(path);
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  EXPECT_EQ(ThrownMessage([&] { file.OpenStorage(u"Nope", kOleReadMode); }),
            "File or storage object 'Nope' does not exist");
  EXPECT_EQ(ThrownMessage([&] { file.OpenStream(u"Nope", kOleReadMode); }),
            "File or storage object 'Nope' does not exist");
  // The file was opened for reading, so creating an element in it is refused.
  EXPECT_EQ(ThrownMessage([&] { file.OpenStream(u"New", kOleCreateMode); }),
            "Insufficient permissions to work with file or storage object 'New'");
  // Compound file names hold at most 31 characters plus the terminator, so 32 is the first length
  // that is too long.
  EXPECT_EQ(ThrownMessage([&] { file.OpenStorage(std::u16string(32, u'n').c_str(), kOleReadMode); }),
            "'" + std::string(32, 'n') + "' is invalid name");
  // The element exists, yet removing or renaming it through a read-only storage is reported as a
  // flags error, not as missing permissions.
  EXPECT_EQ(ThrownMessage([&] { file.DestroyElement(u"InDesignPlnVersion"); }),
            "Invalid flags combination while accessing 'InDesignPlnVersion'");
  EXPECT_EQ(ThrownMessage([&] { file.RenameElement(u"InDesignPlnVersion", u"Other"); }),
            "Invalid flags combination while accessing 'InDesignPlnVersion'");
  EXPECT_TRUE(sleeps.Waits().empty());
}

TEST(OleStorage, NoCompoundFileOrADamagedOneIsAnUnsupportedFormat) {
  TempDir dir;
  SleepRecorder sleeps;
  const std::string text = dir.File("text.qdx");
  // Plain text has no compound file signature, so the open fails at the header.
  cfbtest::WriteFileBytes(text, cfbtest::Bytes(2000, 'x'));
  EXPECT_EQ(ThrownMessage([&] { OLEStorage f(text.c_str(), kOleReadMode, nullptr); }),
            "The storage format of '" + text + "' is not supported");
  const std::string damaged = dir.File("damaged.qdx");
  WriteContainer(damaged);
  cfbtest::Bytes bytes = cfbtest::ReadFileBytes(damaged);
  // The first half still begins with a valid signature, so here the failure comes from the
  // structure behind it.
  bytes.resize(bytes.size() / 2);
  cfbtest::WriteFileBytes(damaged, bytes);
  EXPECT_EQ(ThrownMessage([&] { OLEStorage f(damaged.c_str(), kOleReadMode, nullptr); }),
            "The storage format of '" + damaged + "' is not supported");
  EXPECT_TRUE(sleeps.Waits().empty());
}

// The same file held in memory opens as the file does, with the same
// refusals; nothing is written anywhere.
TEST(OleStorage, ACompoundFileInMemoryReadsAsTheFile) {
  TempDir dir;
  const std::string path = dir.File("c.qdx");
  WriteContainer(path);
  const cfbtest::Bytes written = cfbtest::ReadFileBytes(path);
  {
    // The name passed beside the bytes takes the place of a path, both in GetName and in the error
    // messages.
    OLEStorage file(std::make_shared<std::vector<std::uint8_t>>(written.begin(), written.end()), u"held");
    EXPECT_EQ(std::u16string(file.GetName()), u"held");
    OLEStorage sub = file.OpenStorage(u"QuillonTextAndCode", kOleReadMode);
    OLEStream code = sub.OpenStream(u"QuillonCodeFile", kOleReadMode);
    char buf[8] = {};
    // Asking for 8 bytes of a 4-byte stream returns what there is and does not throw.
    EXPECT_EQ(code.Read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "code");
    EXPECT_EQ(ThrownMessage([&] { sub.OpenStream(u"New", kOleCreateMode); }),
              "Insufficient permissions to work with file or storage object 'New'");
  }
  // One input has no signature at all; the other keeps the first 700 bytes, signature included,
  // and loses the rest.
  for (auto bytes : {cfbtest::Bytes(2000, 'x'), cfbtest::Bytes(written.begin(), written.begin() + 700)}) {
    EXPECT_EQ(ThrownMessage([&] {
                OLEStorage f(std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), u"held");
              }),
              "The storage format of 'held' is not supported");
  }
}

TEST(OleStorage, AFileHeldElsewhereIsRetriedOnceAfter1200ms) {
  TempDir dir;
  const std::string path = dir.File("held.qdx");
  SleepRecorder sleeps;
  // Static because the hook set below is a plain function pointer: its lambda cannot capture, but
  // it can reach a static local.
  static std::shared_ptr<cfb::Storage> holder;
  ASSERT_EQ(cfb::CreateCompoundFile(path, 0x1011, &holder), S_OK);
  EXPECT_EQ(ThrownMessage([&] { OLEStorage f(path.c_str(), kOleReadMode, nullptr); }),
            "Insufficient permissions to work with file or storage object '" + path + "'");
  // Exactly one entry means one wait and one retry; when that fails too, the error goes to the
  // caller.
  EXPECT_EQ(sleeps.Waits(), std::vector<std::uint32_t>{1200});

  // The holder finishes during the wait: the retry succeeds.
  sleeps.Waits().clear();
  // Record runs this hook after noting the wait and before returning, so the file is free by the
  // time the retry is made.
  SleepRecorder::OnWait() = [] {
    holder->Close();
    holder.reset();
  };
  OLEStorage file(path.c_str(), kOleReadMode, nullptr);
  EXPECT_EQ(sleeps.Waits(), std::vector<std::uint32_t>{1200});
  // Shows that the hook ran, so it was the retry that succeeded.
  EXPECT_EQ(holder, nullptr);
}

// Destroying a storage before what was opened in it keeps those usable; the
// file is given up (its lock released) with the last of them.
TEST(OleStorage, AStorageStaysOpenWhileAnythingInsideIs) {
  TempDir dir;
  const std::string path = dir.File("order.qdx");
  WriteContainer(path);
  // Held by pointer so that the test can destroy parents before children, which scoping would not
  // allow.
  auto file = std::make_unique<OLEStorage>(path.c_str(), kOleReadMode, nullptr);
  auto sub = std::make_unique<OLEStorage>(*file, u"QuillonTextAndCode", kOleReadMode);
  auto code = std::make_unique<OLEStream>(*sub, u"QuillonCodeFile", kOleReadMode);
  auto copy = std::make_unique<OLEStream>(*code);
  // A reference on a handler also counts on each one above it, so the 3 held at or below sub's
  // handler reappear here, plus file's own stat and sub itself. The owner's own reference is not
  // part of Count.
  EXPECT_EQ(file->GetHandler()->Count(), 5u);  // its stat, sub, sub's stat, code, copy
  EXPECT_EQ(sub->GetHandler()->Count(), 3u);   // its stat, code, copy
  file.reset();
  sub.reset();
  char buf[4];
  EXPECT_EQ(code->Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "code");
  std::shared_ptr<cfb::Storage> writer;
  // Both storage objects are gone, but the streams still hold the root handler, and with it the
  // lock.
  EXPECT_EQ(cfb::CreateCompoundFile(path, 0x1011, &writer), STG_E_SHAREVIOLATION);
  code.reset();
  // The copy still works after the stream it was copied from is destroyed, because it has a
  // reference of its own.
  EXPECT_EQ(copy->Seek(0, kSeekEnd), 4u);
  EXPECT_EQ(cfb::CreateCompoundFile(path, 0x1011, &writer), STG_E_SHAREVIOLATION);
  copy.reset();
  EXPECT_EQ(cfb::CreateCompoundFile(path, 0x1011, &writer), S_OK);
}

TEST(OleStorage, CloseWritesTheFileAndInvalidatesEverythingInIt) {
  TempDir dir;
  const std::string path = dir.File("closed.qdx");
  OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
  OLEStorage sub = file.OpenStorage(u"Sub", kOleCreateMode);
  OLEStream s = sub.OpenStream(u"S", kOleCreateMode);
  s.Write("abc", 3);
  sub.Close();  // nothing to do for a storage inside the file
  s.Write("d", 1);
  // Unlike sub.Close above, closing the root cuts off the objects opened below it. They still
  // exist as C++ objects, but using them throws.
  file.Close();
  EXPECT_EQ(ThrownMessage([&] { s.Write("e", 1); }), "The storage object 'S' has been invalidated");
  // The message names the element asked for, 'T', not the storage the call was made on.
  EXPECT_EQ(ThrownMessage([&] { sub.OpenStream(u"T", kOleCreateMode); }),
            "The storage object 'T' has been invalidated");
  // This open works while the closed objects are still in scope, so Close itself gave up the file.
  OLEStorage back(path.c_str(), kOleReadMode, nullptr);
  OLEStream r = back.OpenStorage(u"Sub", kOleReadMode).OpenStream(u"S", kOleReadMode);
  char buf[8];
  EXPECT_EQ(r.Read(buf, 8), 4u);
  EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST(OleStorage, ADiskThatFillsUpIsReportedAndTheFileIsNotValid) {
  TempDir dir;
  const std::string path = dir.File("full.qdx");
  // The opener is process-wide state. Files being created get a 3000-byte limit and other opens
  // pass through; the previous opener has to be put back before the test ends.
  const cfb::FileOpener previous = cfb::SetFileOpener(
      [](const cfb::FileOpenRequest& request, std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
        std::unique_ptr<cfb::FileIo> disk;
        if (HRESULT hr = cfb::OpenPosixFile(request, &disk); Failed(hr)) return hr;
        *out = request.create ? std::make_unique<cfb::SpaceLimitedFileIo>(std::move(disk), 3000) : std::move(disk);
        return S_OK;
      });
  {
    // The block destroys the storage and its streams while the limited opener is still installed.
    OLEStorage file(path.c_str(), kOleCreateMode, nullptr);
    OLEStream a = file.OpenStream(u"InDesignDocument", kOleCreateMode);
    OLEStream b = file.OpenStream(u"InDesignPrivate", kOleCreateMode);
    const cfbtest::Bytes data = cfbtest::Pattern(8000, 1);
    EXPECT_EQ(ThrownMessage([&] { a.Write(data.data(), 8000); }),
              "There is no space left on the storage device while writing to 'InDesignDocument'");
    // Once space has run out, even one byte for another stream is refused, under that stream's own
    // name.
    EXPECT_EQ(ThrownMessage([&] { b.Write("x", 1); }),
              "There is no space left on the storage device while writing to 'InDesignPrivate'");
    // Close has to report the failure as well, or a caller that checks nothing else would take the
    // file for complete.
    EXPECT_EQ(ThrownMessage([&] { file.Close(); }),
              "There is no space left on the storage device while writing to '" + path + "'");
  }
  cfb::SetFileOpener(previous);
  // What is left on disk exists but does not open: the error is the unsupported format, not a
  // missing file.
  EXPECT_EQ(ThrownMessage([&] { OLEStorage f(path.c_str(), kOleReadMode, nullptr); }),
            "The storage format of '" + path + "' is not supported");
}

}  // namespace
