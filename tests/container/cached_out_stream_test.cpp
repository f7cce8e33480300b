/*
 * Drives CachedOutStream against targets that record, fail or discard what they receive, to pin
 * which writes it holds back, which go straight on and what it reports after an error. Held bytes
 * reach the target when a later write does not fit or at Flush, so the tests compare the target
 * before and after that call.
 */
#include "container/cached_out_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_streams.h"

namespace {

using qdx_test::FailingOutStream;
using qdx_test::MessageOf;
using qdx_test::RecordingOutStream;

std::vector<std::uint32_t> Sizes(const RecordingOutStream& r) {
  std::vector<std::uint32_t> out;
  for (const auto& w : r.writes) out.push_back(static_cast<std::uint32_t>(w.size()));
  return out;
}

TEST(CachedOutStream, GathersSmallWritesAndPassesLargeOnes) {
  // A write that fits in the rest of the 4096 bytes is cached whatever its size: 2000 + 2096 fill
  // it exactly. One that does not fit first sends out the cached bytes as they are, without
  // topping them up; then up to 2048 bytes start a new cache and more go straight to the target.
  struct Case {
    std::vector<std::uint32_t> writes;
    std::vector<std::uint32_t> target;  // target writes before Flush
    std::uint32_t cachedAtEnd;
  } const cases[] = {
      {{4000, 100}, {4000}, 100},
      {{2000, 3000}, {2000, 3000}, 0},     // flushed, then straight on
      {{3000, 2048}, {3000}, 2048},        // 2048 still goes to the cache
      {{3000, 2049}, {3000, 2049}, 0},
      {{2000, 2096}, {}, 4096},
      {{4096, 1}, {4096}, 1},
      {{100, 10000}, {100, 10000}, 0},
      {{1, 1, 1}, {}, 3},
      {{0, 5000}, {5000}, 0},
  };
  for (const Case& c : cases) {
    RecordingOutStream target;
    CachedOutStream cache(&target, false);
    std::uint32_t total = 0;
    std::vector<unsigned char> expect;
    for (std::uint32_t n : c.writes) {
      // The fill byte is the total so far cut to 8 bits: 100 bytes after 4000 carry 160, so a
      // changed order shows.
      std::vector<unsigned char> bytes(n, static_cast<unsigned char>(expect.size()));
      cache.Write(bytes.data(), n);
      expect.insert(expect.end(), bytes.begin(), bytes.end());
      total += n;
      EXPECT_EQ(cache.GetPosition(), total);
    }
    EXPECT_EQ(Sizes(target), c.target) << c.writes.size() << " writes, first " << c.writes[0];
    cache.Flush();
    EXPECT_EQ(target.bytes, expect);
    EXPECT_EQ(target.writes.size(), c.target.size() + (c.cachedAtEnd ? 1 : 0));
    EXPECT_EQ(cache.GetPosition(), total);
  }
}

TEST(CachedOutStream, DestructorWritesNothingAndDeletesAnOwnedTarget) {
  RecordingOutStream target;
  {
    CachedOutStream cache(&target, false);
    cache.Write("abc", 3);
  }
  EXPECT_TRUE(target.writes.empty());

  struct Counted : RecordingOutStream {
    explicit Counted(int* n) : live(n) { ++*live; }
    ~Counted() override { --*live; }
    int* live;
  };
  int live = 0;
  {
    CachedOutStream owning(new Counted(&live), true);
    owning.Write("x", 1);
    owning.Flush();
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(CachedOutStream, StaysFailedAfterATargetError) {
  FailingOutStream target(0);
  CachedOutStream cache(&target, false);
  cache.Write("abc", 3);
  EXPECT_EQ(MessageOf([&] { cache.Flush(); }), "Disk full");
  // Later calls must not report success over the lost bytes.
  EXPECT_EQ(MessageOf([&] { cache.Flush(); }), "Write fault");
  EXPECT_EQ(MessageOf([&] { cache.Write("d", 1); }), "Write fault");

  // 5000 bytes bypass the cache, so here the target's error comes out of Write itself, and it must
  // stick just the same.
  FailingOutStream direct(0);
  CachedOutStream big(&direct, false);
  std::vector<char> bytes(5000, 'x');
  EXPECT_EQ(MessageOf([&] { big.Write(bytes.data(), 5000); }), "Disk full");
  EXPECT_EQ(MessageOf([&] { big.Flush(); }), "Write fault");
}

TEST(CachedOutStream, PositionCannotPassFourGiB) {
  struct Sink : OutStream {
    void Write(const void*, std::uint32_t) override {}
  } sink;
  struct Preset : CachedOutStream {
    // Starts the position 0x100 below 2^32 without writing 4 GiB. 0xFF more bytes reach
    // 0xFFFFFFFF, the last 32-bit value; one more would wrap the position to 0.
    explicit Preset(OutStream* t) : CachedOutStream(t, false) { PresetFlushed(0xFFFFFF00u); }
  } cache(&sink);
  std::vector<char> bytes(0x100, 'x');
  cache.Write(bytes.data(), 0xFF);
  EXPECT_EQ(cache.GetPosition(), 0xFFFFFFFFu);
  EXPECT_EQ(MessageOf([&] { cache.Write(bytes.data(), 1); }), "Write fault");
}

}  // namespace
