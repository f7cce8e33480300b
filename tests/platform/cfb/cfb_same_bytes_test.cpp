// The bytes of written files do not depend on how the writer gathers its
// disk writes: every case below was hashed from the writer that made one
// disk write per caller write, and must keep giving those files.
#include <gtest/gtest.h>

#include <functional>

#include "platform/cfb/cfb_test_support.h"
#include "platform/cfb/memory_file_io.h"

namespace {

using namespace cfbtest;
using cfb::Storage;
using cfb::Stream;

// Writes data in pieces of the given size with a shorter last one: 70000 bytes by 4096 make 17
// full pieces and one of 368. Empty data makes no call, and piece must not be zero or the loop
// would not advance.
void WriteIn(Stream& s, const Bytes& data, std::size_t piece) {
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const auto n = static_cast<std::uint32_t>(std::min(piece, data.size() - at));
    ASSERT_EQ(s.Write(data.data() + at, n, nullptr), S_OK);
  }
}

// ASSERT_EQ can only be used in functions returning void, so a failure is recorded with EXPECT_EQ
// and the function still returns.
std::shared_ptr<Stream> NewStream(Storage& parent, const std::u16string& name) {
  std::shared_ptr<Stream> s;
  EXPECT_EQ(parent.CreateStream(name, kCreateReadWrite, &s), S_OK);
  return s;
}

void SampleTreeCase(Storage& root) { WriteChildren(root, SampleTree()); }

void InterleavedCase(Storage& root) {
  std::shared_ptr<Storage> sub;
  ASSERT_EQ(root.CreateStorage(u"Sub", kCreate, &sub), S_OK);
  std::vector<std::shared_ptr<Stream>> s{NewStream(root, u"A"), NewStream(root, u"B"), NewStream(*sub, u"C")};
  // In round r, counted from 0, each stream gets its piece plus r bytes. All three pass the
  // 4096-byte cutoff at different times: A holds 4095 bytes after 90 writes and 4186 after 91. The
  // turn order is part of the case, as it affects which sectors a stream gets.
  const std::size_t piece[3] = {1, 333, 4000};
  for (std::uint32_t round = 0; round < 400; ++round) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      const Bytes b = Pattern(piece[k] + round, round * 3 + k);
      ASSERT_EQ(s[k]->Write(b.data(), static_cast<std::uint32_t>(b.size()), nullptr), S_OK);
    }
  }
}

void SeeksAndOverwritesCase(Storage& root) {
  for (const std::uint64_t gap : {100ull, 5000ull, 3ull << 20}) {
    auto s = NewStream(root, u"G" + win::Utf8ToUtf16(std::to_string(gap)));
    ASSERT_EQ(s->Write("head", 4, nullptr), S_OK);
    ASSERT_EQ(s->Seek(static_cast<std::int64_t>(gap), cfb::STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(s->Write("tail", 4, nullptr), S_OK);
    ASSERT_EQ(s->Seek(1, cfb::STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(s->Write("EA", 2, nullptr), S_OK);
  }
  // Rewrites of a large stream's start and middle after it has grown on.
  auto big = NewStream(root, u"Rewritten");
  WriteIn(*big, Pattern(3u << 20, 11), 4096);
  // The rewrites stay inside the 3 MiB, so the length does not change. The first two overlap:
  // bytes 1000 to 8999 are written by both and the later one must win.
  for (const std::int64_t at : {0ll, 1000ll, 700000ll, (2ll << 20) + 100}) {
    ASSERT_EQ(big->Seek(at, cfb::STREAM_SEEK_SET, nullptr), S_OK);
    const Bytes b = Pattern(9000, static_cast<std::uint32_t>(at));
    ASSERT_EQ(big->Write(b.data(), static_cast<std::uint32_t>(b.size()), nullptr), S_OK);
    char back[16];
    // Reads just behind the fresh write, so the writer has to serve a read between writes. Only
    // success is checked, since the bytes count through the file's checksum.
    ASSERT_EQ(big->Read(back, sizeof back, nullptr), S_OK);
  }
}

void ReplacedCase(Storage& root) {
  auto s = NewStream(root, u"Twice");
  WriteIn(*s, Pattern(20000, 5), 20000);
  s.reset();
  s = NewStream(root, u"Twice");
  ASSERT_EQ(s->Write("new", 3, nullptr), S_OK);
  s.reset();
  std::shared_ptr<Storage> box;
  ASSERT_EQ(root.CreateStorage(u"Box", kCreate, &box), S_OK);
  // The temporary handle dies at the end of the statement, which closes Inner; together with the
  // reset of box this lets the name Box be taken by a stream.
  WriteIn(*NewStream(*box, u"Inner"), Pattern(5000, 6), 5000);
  box.reset();
  WriteIn(*NewStream(root, u"Box"), Pattern(70000, 7), 4096);
}

void ManySmallCase(Storage& root) {
  for (int i = 0; i < 700; ++i) {
    WriteIn(*NewStream(root, u"S" + win::Utf8ToUtf16(std::to_string(i * 37 % 1000))),
            Pattern(static_cast<std::size_t>(i % 9) * 50 + 1, static_cast<std::uint32_t>(i)), 4096);
  }
}

// 6710 bytes need 14 sectors of 512, so the streams fill 14000 sectors. At 128 FAT entries to a
// sector that takes 110 FAT sectors, more than the 109 a header can list, so the table has to
// continue outside the header.
void ManySectorStreamsCase(Storage& root) {
  for (std::uint32_t i = 0; i < 1000; ++i) {
    WriteIn(*NewStream(root, u"s" + win::Utf8ToUtf16(std::to_string(i))), Pattern(6710, i), 4096);
  }
}

void LargeStreamsCase(Storage& root) {
  WriteIn(*NewStream(root, u"Big"), Pattern(5u << 20, 1), 4096);
  WriteIn(*NewStream(root, u"Odd"), Pattern((2u << 20) + 77, 2), 1000);
  WriteIn(*NewStream(root, u"Whole"), Pattern(3u << 20, 3), 3u << 20);
  // Two large streams growing in turn, in pieces that straddle sectors.
  auto a = NewStream(root, u"TurnA");
  auto b = NewStream(root, u"TurnB");
  const Bytes pa = Pattern(3000, 4);
  const Bytes pb = Pattern(70001, 5);
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(a->Write(pa.data(), static_cast<std::uint32_t>(pa.size()), nullptr), S_OK);
    ASSERT_EQ(b->Write(pb.data(), static_cast<std::uint32_t>(pb.size()), nullptr), S_OK);
  }
}

// The size and checksum belong to one exact sequence of calls, so changing a name, a length, a
// Pattern argument or the order of creation in a case calls for new figures.
struct Case {
  const char* name;
  std::function<void(Storage&)> write;
  std::size_t size;
  std::uint32_t crc;
};

TEST(CfbSameBytes, TodaysFilesStayByteForByte) {
  const Case cases[] = {
      {"sample tree", SampleTreeCase, 173056, 1428531531u},
      {"interleaved", InterleavedCase, 1991168, 1963896916u},
      {"seeks and overwrites", SeeksAndOverwritesCase, 6349312, 1330053628u},
      {"replaced elements", ReplacedCase, 98816, 1617144324u},
      {"many small streams", ManySmallCase, 268288, 3471622635u},
      {"many sector streams", ManySectorStreamsCase, 7355392, 606015696u},
      {"large streams", LargeStreamsCase, 14986240, 2395749806u},
  };
  for (const Case& c : cases) {
    const auto bytes = std::make_shared<Bytes>();
    std::shared_ptr<Storage> root;
    ASSERT_EQ(cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"m", kCreateReadWrite, &root),
              S_OK);
    // A failed ASSERT inside a case returns only from that function. The stream handles are local
    // to the case, so they are gone before Close completes the file in the buffer.
    c.write(*root);
    ASSERT_EQ(root->Close(), S_OK) << c.name;
    EXPECT_EQ(bytes->size(), c.size) << c.name;
    EXPECT_EQ(Crc(*bytes), c.crc) << c.name;
  }
}

}  // namespace
