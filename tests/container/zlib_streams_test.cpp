/*
 * Sends data through LZ_OutStream and LZ_InStream, which deflate and inflate with zlib, and checks
 * what they do at the limits and after errors. Write takes plain data and passes packed bytes to
 * the target, and Finish has to follow, since it writes the last block and the checksum. Read
 * inflates from the source until it returns 0, after which ReachedEnd tells a whole stream from a
 * cut one. Once an error has been thrown the stream is unusable, and Write, Finish or Read then
 * answers "Zlib: STREAMING ERROR".
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container/lz_in_stream.h"
#include "container/lz_out_stream.h"
#include "container/mem_file.h"
#include "container/zlib_result.h"
#include "test_streams.h"

namespace {

using qdx_test::FailingOutStream;
using qdx_test::MessageOf;
using qdx_test::PseudoRandomBytes;
using qdx_test::RecordingOutStream;
using qdx_test::ScratchDir;
using qdx_test::VectorInStream;

using Bytes = std::vector<unsigned char>;

// Packs data in steps of at most piece bytes, so a test can vary how the input reaches zlib. Empty
// data skips the loop, and Finish alone then makes the stream.
Bytes Deflate(const Bytes& data, int level, int windowBits, int memLevel, std::uint32_t piece = 0xFFFFFFFF) {
  RecordingOutStream out;
  auto z = LZ_OutStream::Create(&out, level, windowBits, memLevel);
  for (std::size_t at = 0; at < data.size();) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(piece, data.size() - at));
    z->Write(data.data() + at, n);
    at += n;
  }
  z->Finish();
  return out.bytes;
}

// Read returns 0 at the end of the zlib stream and also when the source runs dry. The check of
// ReachedEnd tells the two apart, so a stream cut short fails the calling test.
Bytes Inflate(const Bytes& packed, int windowBits, std::uint32_t readSize = 4096) {
  VectorInStream in(packed);
  auto z = LZ_InStream::Create(&in, windowBits);
  Bytes out;
  std::vector<unsigned char> buf(readSize);
  while (const std::uint32_t n = z->Read(buf.data(), readSize)) out.insert(out.end(), buf.begin(), buf.begin() + n);
  EXPECT_TRUE(z->ReachedEnd());
  return out;
}

TEST(ZlibResult, MessageTexts) {
  // A null text means that the check returns without throwing. The deflate check lets Z_DATA_ERROR
  // and Z_NEED_DICT pass, which zlib reports when inflating.
  struct Case {
    int result;
    const char* deflating;
    const char* inflating;
  } const cases[] = {
      {Z_VERSION_ERROR, "Zlib: WRONG VERSION", "Zlib: WRONG VERSION"},
      {Z_BUF_ERROR, "Zlib: BUFFERING ERROR", "Zlib: BUFFERING ERROR"},
      {Z_MEM_ERROR, "ZLib: OUT OFMEMORY", "ZLib: OUT OF MEMORY"},
      {Z_DATA_ERROR, nullptr, "Zlib: INPUT DATA CORRUPT"},
      {Z_STREAM_ERROR, "Zlib: STREAMING ERROR", "Zlib: STREAMING ERROR"},
      {Z_NEED_DICT, nullptr, "Zlib: INTERNAL DICTIONARY UNAVAILABLE"},
      {Z_OK, nullptr, nullptr},
      {Z_STREAM_END, nullptr, nullptr},
      {Z_ERRNO, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // This has to be the text that MessageOf returns when nothing was thrown.
    const std::string none = "<no FilterException>";
    EXPECT_EQ(MessageOf([&] { CheckDeflateResult(c.result); }), c.deflating ? c.deflating : none) << c.result;
    EXPECT_EQ(MessageOf([&] { CheckInflateResult(c.result); }), c.inflating ? c.inflating : none) << c.result;
  }
}

TEST(LZ_OutStream, EmptyStreamIsEightBytes) {
  // 78 9C is the zlib header for a 32 KiB window, 03 00 an empty final block, and 00 00 00 01 the
  // Adler-32 checksum of no data, high byte first.
  EXPECT_EQ(Deflate({}, -1, 15, 8), (Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(LZ_OutStream, OneMebibyteInPiecesOfAtMost1024) {
  // The zeros shrink to about a kilobyte and the pseudo-random bytes not at all, so the output
  // buffer is emptied a few times in one case and more than a thousand times in the other.
  for (const Bytes& data : {Bytes(1 << 20, 0), PseudoRandomBytes(1 << 20, 3)}) {
    RecordingOutStream out;
    auto z = LZ_OutStream::Create(&out, -1, 15, 8);
    z->Write(data.data(), static_cast<std::uint32_t>(data.size()));
    z->Finish();
    // Destroyed before the checks, so that a write from the destructor would be seen too.
    z.reset();
    ASSERT_FALSE(out.writes.empty());
    for (const auto& w : out.writes) {
      EXPECT_LE(w.size(), LZ_OutStream::kBufferSize);
      EXPECT_FALSE(w.empty());
    }
    EXPECT_EQ(Inflate(out.bytes, 15), data);
  }
}

TEST(LZ_OutStream, SmallWindowHeaderAndAnyLargerWindowInflates) {
  const Bytes data = PseudoRandomBytes(5000, 9);
  Bytes text(data.begin(), data.end());
  // Four letters carry two bits each, so the text shrinks and the packed data holds coded blocks,
  // not just stored ones.
  for (auto& b : text) b = static_cast<unsigned char>('a' + b % 4);  // compressible
  const Bytes packed = Deflate(text, -1, 10, 3, 100);
  ASSERT_GE(packed.size(), 2u);
  // The low half 8 stands for deflate, the high half for the window bits less 8: 10 gives 2, hence
  // 0x28, where 15 would give 0x78.
  EXPECT_EQ(packed[0], 0x28);
  EXPECT_EQ(Inflate(packed, 10), text);
  EXPECT_EQ(Inflate(packed, 12), text);
  EXPECT_EQ(Inflate(packed, 15, 7), text);
  // and the reverse fails: data of a 32 KiB window under a 1 KiB one
  const Bytes wide = Deflate(text, -1, 15, 8);
  VectorInStream in(wide);
  // The window size stands in the header, so inflating with 10 bits refuses the 15-bit stream on
  // the first Read, before any data comes out.
  auto z = LZ_InStream::Create(&in, 10);
  unsigned char buf[64];
  EXPECT_EQ(MessageOf([&] { z->Read(buf, sizeof buf); }), "Zlib: INPUT DATA CORRUPT");
}

// The outside check: Python's zlib must inflate what we deflate.
TEST(LZ_OutStream, PythonInflatesTheOutput) {
  // Without a Python that has zlib the test is skipped, not failed, as it then says nothing about
  // the output.
  if (std::system("/usr/bin/python3 -c 'import zlib' 2>/dev/null") != 0) GTEST_SKIP() << "no /usr/bin/python3";
  ScratchDir dir;
  struct Case {
    int level, windowBits, memLevel;
    Bytes data;
  } const cases[] = {
      {-1, 15, 8, {}},
      {-1, 15, 8, Bytes(300000, 'x')},
      {-1, 10, 3, PseudoRandomBytes(200000, 11)},
      {9, 15, 9, PseudoRandomBytes(70000, 12)},
      {0, 10, 3, PseudoRandomBytes(3000, 13)},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string packedPath = dir.File("packed" + std::to_string(i));
    const std::string plainPath = dir.File("plain" + std::to_string(i));
    ++i;
    const Bytes packed = Deflate(c.data, c.level, c.windowBits, c.memLevel, 777);
    // The unnamed stream is closed at the end of the statement, so Python finds the whole file.
    std::ofstream(packedPath, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                      static_cast<std::streamsize>(packed.size()));
    const std::string cmd = "/usr/bin/python3 -c 'import sys, zlib; d = open(sys.argv[1], \"rb\").read(); "
                            "open(sys.argv[2], \"wb\").write(zlib.decompress(d))' " +
                            packedPath + " " + plainPath;
    // zlib.decompress raises an error on a bad checksum or a cut stream, which ends Python with a
    // non-zero status.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream plain(plainPath, std::ios::binary);
    // The extra brackets keep this from being parsed as the declaration of a function.
    const Bytes got((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, c.data) << "case " << i;
  }
}

TEST(LZ_OutStream, ChangingLevelWithMoreThanOneBufferPending) {
  // After about 16 K literals zlib's symbol buffer is nearly full; the
  // level change then flushes a block far larger than the 1024-byte buffer.
  // One deflateParams call answers Z_BUF_ERROR there.
  const Bytes first = PseudoRandomBytes(16400, 21);
  const Bytes second = PseudoRandomBytes(30000, 22);
  RecordingOutStream out;
  auto z = LZ_OutStream::Create(&out, -1, 15, 8);
  z->Write(first.data(), static_cast<std::uint32_t>(first.size()));
  // The level may change in mid-stream: input already taken goes out under the old level, and what
  // follows uses the new one.
  z->SetLevel(1);
  EXPECT_EQ(z->GetLevel(), 1);
  z->Write(second.data(), static_cast<std::uint32_t>(second.size()));
  z->SetLevel(9);
  z->Write(first.data(), static_cast<std::uint32_t>(first.size()));
  z->Finish();
  for (const auto& w : out.writes) EXPECT_LE(w.size(), LZ_OutStream::kBufferSize);
  // All three parts belong to one zlib stream, so inflating it once must give them in order, with
  // nothing lost or repeated at the level changes.
  Bytes all = first;
  all.insert(all.end(), second.begin(), second.end());
  all.insert(all.end(), first.begin(), first.end());
  EXPECT_EQ(Inflate(out.bytes, 15), all);
}

// Giving up a stream must not touch its target. A write from the destructor could throw while
// another exception is under way, and an ending would make partial data look complete.
TEST(LZ_OutStream, DestructorWritesNothing) {
  RecordingOutStream out;
  std::size_t before = 0;
  {
    auto z = LZ_OutStream::Create(&out, -1, 15, 8);
    z->Write("abc", 3);
    before = out.bytes.size();  // the two header bytes
  }
  EXPECT_EQ(out.bytes.size(), before);  // no final block, no trailer without Finish
}

TEST(LZ_OutStream, BrokenForGoodAfterAnError) {
  RecordingOutStream out;
  auto z = LZ_OutStream::Create(&out, -1, 15, 8);
  z->Write("abc", 3);
  // zlib takes levels from -1 to 9, so 42 is an error, and GetLevel keeps the last level that was
  // accepted.
  EXPECT_EQ(MessageOf([&] { z->SetLevel(42); }), "Zlib: STREAMING ERROR");
  EXPECT_EQ(z->GetLevel(), -1);
  const std::size_t before = out.bytes.size();
  // The arguments are fine here; the call is refused because of the earlier error.
  EXPECT_EQ(MessageOf([&] { z->Write("d", 1); }), "Zlib: STREAMING ERROR");
  EXPECT_EQ(MessageOf([&] { z->Finish(); }), "Zlib: STREAMING ERROR");
  z.reset();
  EXPECT_EQ(out.bytes.size(), before);

  // 3 is below the smallest window zlib knows, so Create itself throws and there is no stream to
  // use.
  EXPECT_EQ(MessageOf([&] { LZ_OutStream::Create(&out, -1, 3, 8); }), "Zlib: STREAMING ERROR");
}

TEST(LZ_OutStream, TargetErrorPassesThroughAndBreaksTheStream) {
  // The budget of one write goes to the zlib header, so the next write, made by Finish, is the one
  // that fails.
  FailingOutStream out(1);
  auto z = LZ_OutStream::Create(&out, -1, 15, 8);
  z->Write("abc", 3);  // only the header leaves zlib
  EXPECT_EQ(MessageOf([&] { z->Finish(); }), "Disk full");
  // The target's own message comes once; afterwards the stream reports that it is broken and
  // doesn't try the target again.
  EXPECT_EQ(MessageOf([&] { z->Finish(); }), "Zlib: STREAMING ERROR");
}

TEST(LZ_OutStream, FinishTwiceAndIntoAMemFile) {
  MemFile mem;
  auto z = LZ_OutStream::Create(&mem, -1, 15, 8);
  z->Finish();
  // A second Finish is allowed and adds nothing, so the size stays at the eight bytes of an empty
  // stream. Writing after the end is an error.
  z->Finish();
  EXPECT_EQ(mem.GetSize(), 8u);
  EXPECT_EQ(MessageOf([&] { z->Write("x", 1); }), "Zlib: STREAMING ERROR");
}

TEST(LZ_InStream, EmptyTruncatedAndTrailingInput) {
  {
    VectorInStream in({});
    auto z = LZ_InStream::Create(&in, 15);
    unsigned char buf[16];
    // A source with no bytes is no error, just a stream that never reached its end.
    EXPECT_EQ(z->Read(buf, sizeof buf), 0u);
    EXPECT_FALSE(z->ReachedEnd());
  }
  const Bytes data = PseudoRandomBytes(3000, 4);
  Bytes packed = Deflate(data, -1, 15, 8);
  {
    // cut before the end: what could be inflated, no error
    Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    VectorInStream in(cut);
    auto z = LZ_InStream::Create(&in, 15);
    Bytes buf(5000);
    // The data hardly compresses, so half of the packed bytes yield roughly half of the 3000. The
    // caller gets them without an exception and must ask ReachedEnd to learn that the rest is
    // gone.
    const std::uint32_t n = z->Read(buf.data(), 5000);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 3000u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + n, data.begin()));
    EXPECT_FALSE(z->ReachedEnd());
    EXPECT_EQ(z->Read(buf.data(), 5000), 0u);
  }
  {
    // bytes behind the zlib stream are left in the source
    Bytes padded = packed;
    padded.insert(padded.end(), 2000, 0xEE);
    // The source hands over at most 100 bytes at a time, which bounds how far a read can run past
    // the end of the zlib stream. With 2000 bytes of padding, reading on would show up in the
    // consumed count.
    VectorInStream in(padded, 100);
    auto z = LZ_InStream::Create(&in, 15);
    Bytes buf(5000);
    EXPECT_EQ(z->Read(buf.data(), 5000), 3000u);
    EXPECT_TRUE(z->ReachedEnd());
    const std::size_t consumed = in.consumed();
    // After the end Read returns 0 without going back to the source.
    EXPECT_EQ(z->Read(buf.data(), 5000), 0u);
    EXPECT_EQ(in.consumed(), consumed);
    EXPECT_LE(consumed, packed.size() + 100);
  }
}

TEST(LZ_InStream, DamagedInput) {
  const Bytes data = PseudoRandomBytes(3000, 5);
  const Bytes packed = Deflate(data, -1, 15, 8);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  };
  Bytes badChecksum = packed;
  // The last byte belongs to the checksum, so all the data inflates well and the damage shows only
  // at the end.
  badChecksum.back() ^= 1;
  Bytes badHeader = packed;
  badHeader[1] ^= 1;  // header check bits no longer divide by 31
  Bytes badBlock = packed;
  // Bits 1 and 2 of the first byte after the header hold the block type; setting both gives 3
  // whatever was there.
  badBlock[2] |= 0x06;  // block type 3 is reserved
  // a preset-dictionary stream: FDICT set, dictionary id follows
  const Bytes needsDict = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  const Case cases[] = {
      {"checksum", badChecksum, "Zlib: INPUT DATA CORRUPT"},
      {"header", badHeader, "Zlib: INPUT DATA CORRUPT"},
      {"block type", badBlock, "Zlib: INPUT DATA CORRUPT"},
      {"dictionary", needsDict, "Zlib: INTERNAL DICTIONARY UNAVAILABLE"},
  };
  for (const Case& c : cases) {
    VectorInStream in(c.bytes);
    auto z = LZ_InStream::Create(&in, 15);
    Bytes buf(4000);
    // Reads on until something is thrown, since a bad checksum can come after data was delivered
    // while a bad header fails at once.
    const std::string first = MessageOf([&] {
      while (z->Read(buf.data(), 4000) != 0) {
      }
    });
    EXPECT_EQ(first, c.message) << c.what;
    EXPECT_EQ(MessageOf([&] { z->Read(buf.data(), 1); }), "Zlib: STREAMING ERROR") << c.what;
  }
}

TEST(LZ_InStream, OutputLimitCutsOffABomb) {
  // 64 MiB of zeros deflate to about 64 KiB.
  RecordingOutStream packedOut;
  {
    auto z = LZ_OutStream::Create(&packedOut, 9, 15, 9);
    const Bytes zeros(1 << 20, 0);
    // One block of 1 MiB is written 64 times, so the test needn't hold the whole plain data.
    for (int i = 0; i < 64; ++i) z->Write(zeros.data(), static_cast<std::uint32_t>(zeros.size()));
    z->Finish();
  }
  ASSERT_LT(packedOut.bytes.size(), 100000u);
  VectorInStream in(packedOut.bytes);
  auto z = LZ_InStream::Create(&in, 15, 1 << 20);
  Bytes buf(300000);
  std::uint64_t total = 0;
  const std::string msg = MessageOf([&] {
    while (const std::uint32_t n = z->Read(buf.data(), static_cast<std::uint32_t>(buf.size()))) total += n;
  });
  EXPECT_EQ(msg, "Zlib: INFLATED DATA TOO LARGE");
  // Everything up to the limit is delivered before the exception: reads of 300000 bytes can take
  // 900000 in three calls and the other 148576 in a fourth, and the next one throws.
  EXPECT_EQ(total, 1u << 20);
  EXPECT_EQ(z->TotalOut(), 1u << 20);

  // a stream of exactly the limit is whole
  const Bytes data = PseudoRandomBytes(5000, 6);
  const Bytes packed = Deflate(data, -1, 15, 8);
  VectorInStream exact(packed);
  auto y = LZ_InStream::Create(&exact, 15);
  // Reaching the limit isn't an error in itself, only having more data behind it. Five reads of
  // 999 bytes leave 5, and the read after those has to find the end of the stream, not the limit.
  y->SetOutputLimit(5000);
  Bytes got;
  while (const std::uint32_t n = y->Read(buf.data(), 999)) got.insert(got.end(), buf.begin(), buf.begin() + n);
  EXPECT_EQ(got, data);
  EXPECT_TRUE(y->ReachedEnd());
}

TEST(LZ_InStream, SourceErrorPassesThrough) {
  // This source throws on the first call, so the error comes from outside zlib and has to reach
  // the caller with its own message.
  struct Broken : InStream {
    std::uint32_t Read(void*, std::uint32_t) override { ThrowFilterException("Disk fault"); }
  } in;
  auto z = LZ_InStream::Create(&in, 15);
  unsigned char buf[4];
  EXPECT_EQ(MessageOf([&] { z->Read(buf, 4); }), "Disk fault");
  EXPECT_EQ(MessageOf([&] { z->Read(buf, 4); }), "Zlib: STREAMING ERROR");
}

}  // namespace
