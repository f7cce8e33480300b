// The writer's disk writes: gathered into large aligned pieces, and every
// failure of a gathered write still reaches the caller.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/memory_file_io.h"
#include "platform/cfb/space_limited_file_io.h"
#include "platform/cfb/write_behind.h"

namespace {

using namespace cfbtest;
using cfb::Storage;
using cfb::Stream;

constexpr std::uint64_t kMiB = 1u << 20;

// Keeps the offset and size of every write; `fail_after` bytes once
// written, every write fails (space was promised, so this is an I/O error).
class RecordingIo final : public cfb::FileIo {
 public:
  RecordingIo(std::shared_ptr<Bytes> bytes, std::uint64_t fail_after = ~std::uint64_t{0})
      : inner_(std::move(bytes)), fail_after_(fail_after) {}
  HRESULT ReadAt(std::uint64_t o, void* b, std::size_t c, std::size_t* d) override { return inner_.ReadAt(o, b, c, d); }
  HRESULT WriteAt(std::uint64_t o, const void* b, std::size_t c) override {
    if (written_ + c > fail_after_) return STG_E_WRITEFAULT;
    writes.emplace_back(o, c);
    written_ += c;
    return inner_.WriteAt(o, b, c);
  }
  HRESULT GetSize(std::uint64_t* s) override { return inner_.GetSize(s); }
  HRESULT Close() override { return inner_.Close(); }
  std::vector<std::pair<std::uint64_t, std::size_t>> writes;

 private:
  cfb::MemoryFileIo inner_;
  std::uint64_t fail_after_;
  std::uint64_t written_ = 0;
};

// A large stream in 4 KiB caller writes, one written in a single call
// (from 5 MiB in the file), many streams just past the cutoff, small ones;
// every call's result in order. A Commit sends out what is held, wherever
// it ends.
std::vector<HRESULT> WriteMixed(Storage& root, bool commit) {
  std::vector<HRESULT> results;
  const Bytes page = Pattern(4096, 1);
  std::shared_ptr<Stream> big;
  results.push_back(root.CreateStream(u"Big", kCreate, &big));
  for (std::uint64_t done = 0; big && done < 5 * kMiB; done += page.size()) {
    results.push_back(big->Write(page.data(), 4096, nullptr));
  }
  big.reset();
  // One caller write of several pieces: the whole ones go out uncopied.
  const Bytes large = Pattern(2 * kMiB + kMiB / 2 + 512, 3);
  std::shared_ptr<Stream> one;
  results.push_back(root.CreateStream(u"Large", kCreate, &one));
  if (one) results.push_back(one->Write(large.data(), static_cast<std::uint32_t>(large.size()), nullptr));
  one.reset();
  for (int i = 0; i < 400; ++i) {
    std::shared_ptr<Stream> s;
    results.push_back(root.CreateStream(u"s" + win::Utf8ToUtf16(std::to_string(i)), kCreate, &s));
    if (!s) continue;
    results.push_back(s->Write(page.data(), 4096, nullptr));
    results.push_back(s->Write(page.data(), static_cast<std::uint32_t>(i % 3 == 0 ? 2614 : i), nullptr));
  }
  if (commit) results.push_back(root.Commit());
  results.push_back(root.Close());
  return results;
}

TEST(CfbWriteBehind, WritesGoOutInLargePiecesAlignedInTheFile) {
  const auto bytes = std::make_shared<Bytes>();
  auto io = std::make_unique<RecordingIo>(bytes);
  RecordingIo* rec = io.get();
  std::shared_ptr<Storage> root;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::move(io), u"m", kCreate, &root), S_OK);
  for (HRESULT hr : WriteMixed(*root, false)) ASSERT_EQ(hr, S_OK);
  ASSERT_GT(bytes->size(), 7 * kMiB);
  // One write per piece and a few more: the last piece's, the header's two.
  constexpr std::uint64_t kPiece = cfb::detail::WriteBehind::kPiece;
  EXPECT_LE(rec->writes.size(), bytes->size() / kPiece + 6);
  std::size_t whole_pieces = 0;
  for (const auto& [offset, size] : rec->writes) {
    if (offset < 512) continue;  // the header, written last
    EXPECT_EQ(offset % 4096 == 0 || offset == 512, true) << offset;
    EXPECT_LE(size, kMiB);
    if (offset % kPiece == 0 && size == kPiece) ++whole_pieces;
  }
  EXPECT_GE(whole_pieces, 5 * kMiB / kPiece);
  EXPECT_EQ(rec->writes.back(), (std::pair<std::uint64_t, std::size_t>{0, 8}));  // the signature goes last
}

// Whatever write fails, the failure is returned by a call (a write, the
// Commit or the Close), every later call fails the same way, and what is
// left is no compound file.
TEST(CfbWriteBehind, AFailedGatheredWriteFailsTheNextCallAndTheClose) {
  struct Case {
    const char* disk;
    std::uint64_t limit;
    HRESULT expect;
  } const cases[] = {
      {"io error", 0, STG_E_WRITEFAULT},          {"io error", 100, STG_E_WRITEFAULT},
      {"io error", kMiB - 512, STG_E_WRITEFAULT}, {"io error", kMiB + 4096, STG_E_WRITEFAULT},
      {"io error", 3 * kMiB, STG_E_WRITEFAULT},   {"io error", 6 * kMiB + 7, STG_E_WRITEFAULT},
      {"full", kMiB + 1, STG_E_MEDIUMFULL},       {"full", 2 * kMiB, STG_E_MEDIUMFULL},
      {"full", 5 * kMiB + 100, STG_E_MEDIUMFULL},
      // Inside the single large write, and a disk that can promise one
      // piece at a time but never several.
      {"io error", 6 * kMiB + kMiB / 2, STG_E_WRITEFAULT}, {"full", 6 * kMiB + 4096, STG_E_MEDIUMFULL},
      {"full", 7 * kMiB, STG_E_MEDIUMFULL}, {"full", 8 * kMiB + 512, STG_E_MEDIUMFULL},
  };
  for (const Case& c : cases) {
    const auto bytes = std::make_shared<Bytes>();
    std::unique_ptr<cfb::FileIo> io;
    if (std::string(c.disk) == "full") {
      io = std::make_unique<cfb::SpaceLimitedFileIo>(std::make_unique<cfb::MemoryFileIo>(bytes), c.limit);
    } else {
      io = std::make_unique<RecordingIo>(bytes, c.limit);
    }
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::move(io), u"m", kCreate, &root), S_OK);
    const std::vector<HRESULT> results = WriteMixed(*root, true);
    const auto first = std::find_if(results.begin(), results.end(), [](HRESULT hr) { return Failed(hr); });
    ASSERT_NE(first, results.end()) << c.disk << " " << c.limit;
    EXPECT_EQ(*first, c.expect) << c.disk << " " << c.limit;
    for (auto it = first; it != results.end(); ++it) EXPECT_EQ(*it, c.expect) << c.disk << " " << c.limit;
    std::shared_ptr<Storage> back;
    EXPECT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(*bytes)), u"f",
                                      kReadFile, &back),
              STG_E_FILEALREADYEXISTS)
        << c.disk << " " << c.limit;
  }
}

// Held bytes read back through the writer's own handle, also after a
// Commit sent them out and in a stream written again after its release.
TEST(CfbWriteBehind, HeldBytesReadBackBeforeTheClose) {
  const auto bytes = std::make_shared<Bytes>();
  std::shared_ptr<Storage> root;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"m", kCreateReadWrite, &root),
            S_OK);
  const Bytes data = Pattern(3 * kMiB + 333, 4);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(root->CreateStream(u"S", kCreateReadWrite, &s), S_OK);
  ASSERT_EQ(s->Write(data.data(), static_cast<std::uint32_t>(data.size()), nullptr), S_OK);
  s.reset();
  ASSERT_EQ(root->OpenStream(u"S", cfb::STGM_READWRITE | cfb::STGM_SHARE_EXCLUSIVE, &s), S_OK);
  EXPECT_EQ(ReadAll(*s), data);
  ASSERT_EQ(s->Seek(static_cast<std::int64_t>(data.size()) - 10, cfb::STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Write("0123456789AB", 12, nullptr), S_OK);
  ASSERT_EQ(root->Commit(), S_OK);
  Bytes want = data;
  want.resize(data.size() - 10);
  for (char ch : std::string("0123456789AB")) want.push_back(static_cast<std::uint8_t>(ch));
  ASSERT_EQ(s->Seek(0, cfb::STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(*s), want);
  s.reset();
  ASSERT_EQ(root->Close(), S_OK);
  std::shared_ptr<Storage> back;
  ASSERT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"f", kReadFile, &back), S_OK);
  ASSERT_EQ(back->OpenStream(u"S", kRead, &s), S_OK);
  EXPECT_EQ(ReadAll(*s), want);
}

// Opening reads the FAT, the DIFAT and the directory in runs, not a read
// per sector: a 20 MiB file has 321 FAT sectors, 2 DIFAT sectors and a
// directory of 100 sectors, and opens in a handful of reads.
TEST(CfbOpen, MetadataIsReadInContiguousRuns) {
  const auto bytes = std::make_shared<Bytes>();
  std::shared_ptr<Storage> root;
  ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"m", kCreate, &root), S_OK);
  const Bytes page = Pattern(4096, 2);
  std::shared_ptr<Stream> s;
  ASSERT_EQ(root->CreateStream(u"Big", kCreate, &s), S_OK);
  for (int i = 0; i < 20 * 256; ++i) ASSERT_EQ(s->Write(page.data(), 4096, nullptr), S_OK);
  s.reset();
  for (int i = 0; i < 399; ++i) {
    ASSERT_EQ(root->CreateStream(u"n" + win::Utf8ToUtf16(std::to_string(i)), kCreate, &s), S_OK);
    ASSERT_EQ(s->Write(page.data(), static_cast<std::uint32_t>(i), nullptr), S_OK);
  }
  s.reset();
  ASSERT_EQ(root->Close(), S_OK);

  struct Counting final : cfb::FileIo {
    explicit Counting(std::shared_ptr<Bytes> b) : inner(std::move(b)) {}
    HRESULT ReadAt(std::uint64_t o, void* b, std::size_t c, std::size_t* d) override {
      ++reads;
      return inner.ReadAt(o, b, c, d);
    }
    HRESULT WriteAt(std::uint64_t, const void*, std::size_t) override { return STG_E_ACCESSDENIED; }
    HRESULT GetSize(std::uint64_t* n) override { return inner.GetSize(n); }
    HRESULT Close() override { return inner.Close(); }
    cfb::MemoryFileIo inner;
    int reads = 0;
  };
  auto counting = std::make_unique<Counting>(bytes);
  Counting* c = counting.get();
  std::shared_ptr<Storage> back;
  ASSERT_EQ(cfb::OpenCompoundFileOn(std::move(counting), u"f", kReadFile, &back), S_OK);
  EXPECT_LE(c->reads, 8);
  ASSERT_EQ(back->OpenStream(u"N398", kRead, &s), S_OK);  // names match case-insensitively
  EXPECT_EQ(ReadAll(*s), Bytes(page.begin(), page.begin() + 398));
}

}  // namespace

namespace {

// Space promised for held bytes never stays with the file: after the
// close a file on disk holds no blocks past its end, whether its last
// promise reached past it (one large stream, whose FAT is small) or not
// (many streams, whose directory and FAT follow the last piece). Each
// shape replaces the file of the one before (the last one a larger file):
// the bytes are those the same calls give in memory.
TEST(CfbWriteBehind, SpacePromisedPastTheEndIsGivenBackAtTheClose) {
  struct Shape {
    const char* what;
    std::uint64_t streams;
    std::uint64_t bytes;
  } const shapes[] = {{"one stream of 3 MiB and a bit", 1, 3 * kMiB + 700},
                      {"2,000 streams of 6,710 bytes", 2000, 6710},
                      {"a small file", 3, 5000}};
  TempDir dir;
  const Bytes page = Pattern(4096, 5);
  for (const Shape& shape : shapes) {
    const auto write = [&](Storage& root) {
      for (std::uint64_t i = 0; i < shape.streams; ++i) {
        std::shared_ptr<Stream> s;
        ASSERT_EQ(root.CreateStream(u"s" + win::Utf8ToUtf16(std::to_string(i)), kCreate, &s), S_OK);
        for (std::uint64_t done = 0; done < shape.bytes; done += page.size()) {
          const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(page.size(), shape.bytes - done));
          ASSERT_EQ(s->Write(page.data(), n, nullptr), S_OK);
        }
      }
      ASSERT_EQ(root.Close(), S_OK);
    };
    const std::string path = dir.File("given_back.cfb");
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFile(path, kCreate, &root), S_OK) << shape.what;
    write(*root);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Blocks of 512 bytes; the file system may round the end up to its block.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, (size + 65535) / 65536 * 65536) << shape.what;
    const auto memory = std::make_shared<Bytes>();
    std::shared_ptr<Storage> in_memory;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(memory), u"m", kCreate, &in_memory), S_OK);
    write(*in_memory);
    EXPECT_EQ(ReadFileBytes(path), *memory) << shape.what;
  }
}

}  // namespace

namespace {

// Where the least end of the file is well ahead of the writes, space is
// promised no further, so a file whose last piece that is (a few thousand
// streams; one stream whose FAT is large enough) leaves nothing past its
// end to give back, which would cost the file system milliseconds.
TEST(CfbWriteBehind, NoPromiseReachesPastTheEndWhereTheLeastEndIsWellAhead) {
  struct PromiseIo final : cfb::FileIo {
    explicit PromiseIo(std::shared_ptr<Bytes> b) : inner(std::move(b)) {}
    HRESULT ReadAt(std::uint64_t o, void* b, std::size_t c, std::size_t* d) override { return inner.ReadAt(o, b, c, d); }
    HRESULT WriteAt(std::uint64_t o, const void* b, std::size_t c) override { return inner.WriteAt(o, b, c); }
    HRESULT GetSize(std::uint64_t* s) override { return inner.GetSize(s); }
    HRESULT Reserve(std::uint64_t o, std::uint64_t c) override {
      furthest = std::max(furthest, o + c);
      ++promises;
      return S_OK;
    }
    HRESULT Close() override { return inner.Close(); }
    cfb::MemoryFileIo inner;
    std::uint64_t furthest = 0;
    int promises = 0;
  };
  struct Shape {
    const char* what;
    std::uint64_t streams;
    std::uint64_t bytes;
  } const shapes[] = {{"2,500 streams of 6,710 bytes", 2500, 6710}, {"one stream of 40 MiB", 1, 40 * kMiB}};
  const Bytes page = Pattern(4096, 6);
  for (const Shape& shape : shapes) {
    const auto bytes = std::make_shared<Bytes>();
    auto io = std::make_unique<PromiseIo>(bytes);
    PromiseIo* rec = io.get();
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::move(io), u"m", kCreate, &root), S_OK);
    for (std::uint64_t i = 0; i < shape.streams; ++i) {
      std::shared_ptr<Stream> s;
      ASSERT_EQ(root->CreateStream(u"s" + win::Utf8ToUtf16(std::to_string(i)), kCreate, &s), S_OK);
      for (std::uint64_t done = 0; done < shape.bytes; done += page.size()) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(page.size(), shape.bytes - done));
        ASSERT_EQ(s->Write(page.data(), n, nullptr), S_OK);
      }
    }
    ASSERT_EQ(root->Close(), S_OK);
    EXPECT_LE(rec->furthest, bytes->size()) << shape.what;
    // A few promises a MiB at most, not one a write.
    EXPECT_LE(static_cast<std::uint64_t>(rec->promises), 4 * (bytes->size() / kMiB + 1)) << shape.what;
  }
}

}  // namespace

namespace {

// A full disk met where promises stop short of their granule (a few
// thousand streams): the failure still comes from a call, every later
// call and the close fail alike, and what is left is no compound file.
TEST(CfbWriteBehind, AFullDiskAfterAShortPromiseFailsTheNextCallAndTheClose) {
  const Bytes page = Pattern(4096, 7);
  const auto write = [&](Storage& root) {
    std::vector<HRESULT> results;
    for (int i = 0; i < 2500; ++i) {
      std::shared_ptr<Stream> s;
      results.push_back(root.CreateStream(u"s" + win::Utf8ToUtf16(std::to_string(i)), kCreate, &s));
      if (!s) continue;
      results.push_back(s->Write(page.data(), 4096, nullptr));
      results.push_back(s->Write(page.data(), 2614, nullptr));
    }
    results.push_back(root.Close());
    return results;
  };
  const auto whole = std::make_shared<Bytes>();
  {
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(whole), u"m", kCreate, &root), S_OK);
    for (HRESULT hr : write(*root)) ASSERT_EQ(hr, S_OK);
  }
  const std::uint64_t size = whole->size();
  for (const std::uint64_t limit : {size - 1, size - 4096, size - 100000, size - 300000, size - 600000,
                                    size - kMiB - 512, size - 2 * kMiB}) {
    const auto bytes = std::make_shared<Bytes>();
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFileOn(
                  std::make_unique<cfb::SpaceLimitedFileIo>(std::make_unique<cfb::MemoryFileIo>(bytes), limit), u"m",
                  kCreate, &root),
              S_OK);
    const std::vector<HRESULT> results = write(*root);
    const auto first = std::find_if(results.begin(), results.end(), [](HRESULT hr) { return Failed(hr); });
    ASSERT_NE(first, results.end()) << limit;
    for (auto it = first; it != results.end(); ++it) EXPECT_EQ(*it, STG_E_MEDIUMFULL) << limit;
    std::shared_ptr<Storage> back;
    EXPECT_EQ(cfb::OpenCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(std::make_shared<Bytes>(*bytes)), u"f",
                                      kReadFile, &back),
              STG_E_FILEALREADYEXISTS)
        << limit;
  }
}

}  // namespace
