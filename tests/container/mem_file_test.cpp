/*
 * Exercises an in-memory file whose reads, writes, seeks and truncation share one position. A seek
 * may pass the end without changing the size; a later write or Truncate there fills the gap with
 * zeros. Positions are unsigned 32-bit values, and a seek or write that would leave that range
 * throws and keeps the data as it was.
 */
#include "container/mem_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_streams.h"

namespace {

using qdx_test::MessageOf;

// Built from pointer and size, since the data can hold zero bytes that would end a plain C string
// early.
std::string Contents(MemFile& f) { return std::string(f.GetData(), f.GetSize()); }

TEST(MemFile, WriteSeekBackAndRead) {
  MemFile f;
  f.Write("12345", 5);
  EXPECT_EQ(f.Seek(0, kSeekCurrent), 5u);
  EXPECT_EQ(f.Seek(0, kSeekBegin), 0u);
  char buf[10] = {};
  EXPECT_EQ(f.Read(buf, 10), 5u);
  EXPECT_EQ(std::string(buf, 5), "12345");
  EXPECT_EQ(f.Read(buf, 10), 0u);
  EXPECT_EQ(f.Seek(-2, kSeekEnd), 3u);
  EXPECT_EQ(f.Read(buf, 10), 2u);
  EXPECT_EQ(std::string(buf, 2), "45");
  EXPECT_EQ(f.Seek(1, 7), 5u);  // unknown origin leaves the position
  EXPECT_EQ(f.Seek(10, kSeekBegin), 10u);
  EXPECT_EQ(f.Read(buf, 10), 0u);  // past the end
}

TEST(MemFile, OverwritesAndGrowsOverManySmallWrites) {
  MemFile f;
  std::string expect;
  for (int i = 0; i < 10000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    f.Write(&c, 1);
    expect.push_back(c);
  }
  f.Seek(3, kSeekBegin);
  f.Write("XYZ", 3);
  expect.replace(3, 3, "XYZ");
  EXPECT_EQ(f.GetSize(), 10000u);
  EXPECT_EQ(f.Seek(0, kSeekCurrent), 6u);
  EXPECT_EQ(Contents(f), expect);
}

TEST(MemFile, WritePastTheEndFillsTheGapWithZeros) {
  MemFile f;
  f.Write("ab", 2);
  f.Seek(100, kSeekBegin);
  f.Write("c", 1);
  EXPECT_EQ(Contents(f), std::string("ab") + std::string(98, '\0') + "c");
}

TEST(MemFile, PositionsOutsideThirtyTwoBitsThrowInsteadOfWrapping) {
  MemFile f;
  f.Write("abc", 3);
  // The 32-bit sums of these would wrap to a small position inside the buffer.
  EXPECT_EQ(MessageOf([&] { f.Seek(-4, kSeekEnd); }), "Invalid position -1 in a memory file");
  EXPECT_EQ(f.Seek(0, kSeekCurrent), 3u);  // a refused seek leaves the position
  f.Seek(0x7FFFFFFF, kSeekBegin);
  // Twice 0x7FFFFFFF gives 0xFFFFFFFE, and one more step reaches 0xFFFFFFFF, the last position
  // allowed. The step after that would be 4294967296.
  f.Seek(0x7FFFFFFF, kSeekCurrent);
  EXPECT_EQ(f.Seek(1, kSeekCurrent), 0xFFFFFFFFu);
  EXPECT_EQ(MessageOf([&] { f.Seek(1, kSeekCurrent); }), "Invalid position 4294967296 in a memory file");
  // A write at 0xFFFFFFF0 of 32 bytes would end at 16 in 32 bits.
  f.Seek(-15, kSeekCurrent);
  // The position is now 0xFFFFFFF0. Adding 32 gives 0x100000010, more than 32 bits can hold, so
  // the write is refused and the size stays 3.
  char big[32] = {};
  EXPECT_EQ(MessageOf([&] { f.Write(big, sizeof big); }), "A memory file cannot grow beyond 4 GiB");
  EXPECT_EQ(f.GetSize(), 3u);
  f.Seek(0, kSeekBegin);
  char buf[3];
  EXPECT_EQ(f.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "abc");
}

// From the beginning the offset is an unsigned 32-bit position: every
// position up to 4 GiB - 1 is reached, none beyond.
TEST(MemFile, ASeekFromTheBeginningTakesTheOffsetUnsigned) {
  const struct {
    std::uint32_t position;
  } cases[] = {{0x7FFFFFFFu}, {0x80000000u}, {0xC0000001u}, {0xFFFFFFFFu}};
  for (const auto& c : cases) {
    MemFile f;
    f.Write("abc", 3);
    // The offset parameter is signed, so 0xC0000001 is passed as -1073741823. With kSeekBegin it
    // counts as unsigned again; with the other two origins a negative offset moves backwards.
    EXPECT_EQ(f.Seek(static_cast<std::int32_t>(c.position), kSeekBegin), c.position);
    EXPECT_EQ(f.Seek(0, kSeekCurrent), c.position);
    char buf[3];
    EXPECT_EQ(f.Read(buf, 3), 0u);  // past the data
    EXPECT_EQ(f.GetSize(), 3u);
  }
  MemFile f;
  f.Write("abc", 3);
  f.Seek(static_cast<std::int32_t>(0xFFFFFFFFu), kSeekBegin);
  EXPECT_EQ(MessageOf([&] { f.Seek(1, kSeekCurrent); }), "Invalid position 4294967296 in a memory file");
  EXPECT_EQ(f.Seek(-0x7FFFFFFF, kSeekCurrent), 0x80000000u);
}

TEST(MemFile, TruncateCutsToThePosition) {
  MemFile f;
  f.Write("abcdef", 6);
  f.Seek(2, kSeekBegin);
  f.Truncate();
  EXPECT_EQ(Contents(f), "ab");
  f.Seek(0, kSeekEnd);
  f.Write("Z", 1);
  EXPECT_EQ(Contents(f), "abZ");
  f.Seek(5, kSeekBegin);
  // Position 5 lies beyond the 3 bytes held, so here Truncate lengthens the data, adding two
  // zeros.
  f.Truncate();
  EXPECT_EQ(Contents(f), std::string("abZ\0\0", 5));
}

}  // namespace
