// A disk that fills up: the failure is reported where it happens, every
// later operation and the close fail too, and what is left on disk is never
// a valid compound file.
#include <gtest/gtest.h>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/memory_file_io.h"
#include "platform/cfb/posix_file_io.h"
#include "platform/cfb/space_limited_file_io.h"

namespace {

using namespace cfbtest;

// The first failure is the earliest error of any stream operation, or the result of the close if
// none failed before it. The bytes are what the disk holds afterwards.
struct Outcome {
  HRESULT first_failure = S_OK;
  HRESULT close = S_OK;
  Bytes bytes;
};

// Writes the sample tree with a disk of `budget` bytes.
Outcome WriteWithBudget(std::uint64_t budget) {
  Outcome o;
  const auto mem = std::make_shared<Bytes>();
  auto io = std::make_unique<cfb::SpaceLimitedFileIo>(std::make_unique<cfb::MemoryFileIo>(mem), budget);
  std::shared_ptr<cfb::Storage> file;
  // Creation must succeed even with a budget of 0; running out may only show from the first stream
  // on.
  EXPECT_EQ(cfb::CreateCompoundFileOn(std::move(io), u"full", kCreate, &file), S_OK);
  const TreeNode tree = SampleTree();
  for (const TreeNode& c : tree.children) {
    // Only the streams directly under the root are written.
    if (c.storage) continue;
    std::shared_ptr<cfb::Stream> s;
    HRESULT hr = file->CreateStream(c.name, kCreate, &s);
    if (Succeeded(hr)) hr = s->Write(c.data.data(), static_cast<std::uint32_t>(c.data.size()), nullptr);
    if (Failed(hr) && Succeeded(o.first_failure)) o.first_failure = hr;
    // Once something has failed, each later stream must fail with the same code, whether at its
    // creation or its write.
    if (Failed(o.first_failure)) {
      EXPECT_EQ(hr, o.first_failure) << "an operation after the failure succeeded";
    }
  }
  o.close = file->Close();
  // With a budget just short of the file, the streams may all go through and the close is the
  // first to fail.
  if (Succeeded(o.first_failure)) o.first_failure = o.close;
  o.bytes = *mem;
  return o;
}

TEST(CfbDiskFull, EveryBudgetFailsCleanlyUntilTheFileFits) {
  // The largest 64-bit value stands for an unlimited disk and gives the size to aim for.
  const Outcome full = WriteWithBudget(~std::uint64_t{0});
  ASSERT_EQ(full.close, S_OK);
  const std::uint64_t size = full.bytes.size();
  std::vector<std::uint64_t> budgets{0, 1, 7, 8, 511, 512, 513, 4096, size - 520, size - 512, size - 9, size - 8, size - 1};
  // The step is no multiple of 512, so the disk fills up at varying places within a sector.
  for (std::uint64_t b = 1000; b < size; b += 2999) budgets.push_back(b);
  for (std::uint64_t budget : budgets) {
    const Outcome o = WriteWithBudget(budget);
    EXPECT_EQ(o.first_failure, STG_E_MEDIUMFULL) << budget;
    EXPECT_EQ(o.close, STG_E_MEDIUMFULL) << budget;
    std::shared_ptr<cfb::Storage> file;
    // This is the code for bytes that are not a compound file at all, rather than a corrupt one.
    EXPECT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(o.bytes)), u"f",
                                      kReadFile, &file),
              STG_E_FILEALREADYEXISTS)
        << budget;
  }
  // A budget of exactly the final size must do, so the writer may not need extra room on the way.
  const Outcome exact = WriteWithBudget(size);
  EXPECT_EQ(exact.close, S_OK);
  EXPECT_EQ(exact.bytes, full.bytes);
}

TEST(CfbDiskFull, TheFileOpenerInjectsTheLimitForFilesOnDisk) {
  TempDir dir;
  const cfb::FileOpener previous = cfb::SetFileOpener(
      [](const cfb::FileOpenRequest& request, std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
        std::unique_ptr<cfb::FileIo> disk;
        // The real file is opened first; the limit of 2000 bytes is wrapped around it only when
        // creating, so reads stay unlimited.
        if (HRESULT hr = cfb::OpenPosixFile(request, &disk); Failed(hr)) return hr;
        *out = request.create ? std::make_unique<cfb::SpaceLimitedFileIo>(std::move(disk), 2000) : std::move(disk);
        return S_OK;
      });
  std::shared_ptr<cfb::Storage> file;
  ASSERT_EQ(cfb::CreateCompoundFile(dir.File("d.cfb"), kCreate, &file), S_OK);
  std::shared_ptr<cfb::Stream> a;
  std::shared_ptr<cfb::Stream> b;
  ASSERT_EQ(file->CreateStream(u"A", kCreate, &a), S_OK);
  ASSERT_EQ(file->CreateStream(u"B", kCreate, &b), S_OK);
  const Bytes data = Pattern(5000, 1);
  EXPECT_EQ(a->Write(data.data(), 5000, nullptr), STG_E_MEDIUMFULL);
  EXPECT_EQ(b->Write("x", 1, nullptr), STG_E_MEDIUMFULL);  // the other stream is stopped too
  std::shared_ptr<cfb::Stream> c;
  EXPECT_EQ(file->CreateStream(u"C", kCreate, &c), STG_E_MEDIUMFULL);
  EXPECT_EQ(file->Commit(), STG_E_MEDIUMFULL);
  EXPECT_EQ(file->Close(), STG_E_MEDIUMFULL);
  // The opener is shared by all files, so the former one goes back before the leftover is opened
  // for checking.
  cfb::SetFileOpener(previous);
  std::shared_ptr<cfb::Storage> back;
  EXPECT_EQ(cfb::OpenCompoundFile(dir.File("d.cfb"), kReadFile, &back), STG_E_FILEALREADYEXISTS);
}

}  // namespace
