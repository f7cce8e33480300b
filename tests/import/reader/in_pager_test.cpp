#include "import/reader/in_pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "container/filter_exception.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Range = InPager::PageRange;

Bytes Data(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return b;
}

// A seekable source that counts its calls; it may claim more bytes than it
// holds, and may throw on one chosen read.
class Source final : public InFile {
 public:
  explicit Source(Bytes data, std::uint32_t claimed = 0)
      : m_Data(std::move(data)), m_Claimed(claimed ? claimed : static_cast<std::uint32_t>(m_Data.size())) {}
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    ++reads;
    if (reads == throwOnRead) ThrowFilterException("source failure");
    const std::size_t n = m_Position >= m_Data.size() ? 0 : std::min<std::size_t>(count, m_Data.size() - m_Position);
    if (n) std::memcpy(buffer, m_Data.data() + m_Position, n);
    m_Position += n;
    return static_cast<std::uint32_t>(n);
  }
  std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override {
    ++seeks;
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<std::int64_t>(m_Position) : m_Claimed;
    const std::int64_t move = origin == 0 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(offset)) : offset;
    const std::int64_t target = base + move;
    m_Position = static_cast<std::size_t>(std::max<std::int64_t>(target, 0));
    return static_cast<std::uint32_t>(m_Position);
  }
  int reads = 0;
  int seeks = 0;
  int throwOnRead = -1;

 private:
  Bytes m_Data;
  std::uint32_t m_Claimed;
  std::size_t m_Position = 0;
};

struct Fixture {
  explicit Fixture(std::size_t size = 10000, std::uint32_t claimed = 0)
      : data(Data(size)), source(data, claimed), pager(&source, false) {}
  Bytes ReadAt(std::uint32_t at, std::uint32_t n) {
    pager.Seek(static_cast<std::int32_t>(at), kSeekBegin);
    Bytes out(n);
    out.resize(pager.Read(out.data(), n));
    return out;
  }
  Bytes Expected(std::uint32_t at, std::uint32_t n) const {
    const std::size_t end = std::min<std::size_t>(at + n, data.size());
    return Bytes(data.data() + std::min<std::size_t>(at, end), data.data() + end);
  }
  Bytes data;
  Source source;
  InPager pager;
};

TEST(InPager, FirstPageWindows) {
  struct Case {
    std::uint32_t at;
    std::uint32_t n;
    Range page;
  } cases[] = {
      {0, 8, {0, 1024}},
      {1300, 4, {1280, 2048}},  // 276 bytes into the block: a 256-byte lead
      {1100, 4, {1024, 2048}},
      {9990, 4, {9216, 10000}},  // reaching the end: from the block boundary
      {0, 1000, {0, 1024}},
      {1000, 4, {0, 1256}},  // at least 256 bytes beyond the position
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.ReadAt(c.at, c.n), f.Expected(c.at, c.n)) << c.at;
    EXPECT_EQ(f.pager.Pages(), std::vector<Range>{c.page}) << c.at;
  }
}

TEST(InPager, AWindowJoinsThePageBefore) {
  Fixture f;
  f.ReadAt(1000, 4);
  ASSERT_EQ(f.pager.Pages(), (std::vector<Range>{{0, 1256}}));
  EXPECT_EQ(f.ReadAt(1300, 4), f.Expected(1300, 4));
  EXPECT_EQ(f.pager.Pages(), (std::vector<Range>{{0, 1256}, {1256, 2048}}));
  // A read over both pages copies from one to the next.
  EXPECT_EQ(f.ReadAt(1100, 300), f.Expected(1100, 300));
  EXPECT_EQ(f.pager.Pages().size(), 2u);
}

TEST(InPager, LargePiecesBypassTheCache) {
  Fixture f;
  f.ReadAt(0, 8);
  const int reads = f.source.reads;
  EXPECT_EQ(f.ReadAt(5000, 1000), f.Expected(5000, 1000));
  EXPECT_EQ(f.source.reads, reads + 1);
  EXPECT_EQ(f.pager.Pages(), (std::vector<Range>{{0, 1024}}));
  EXPECT_FALSE(f.pager.InPassThrough());
  // Served from the page: no source call.
  const int after = f.source.reads;
  EXPECT_EQ(f.ReadAt(100, 500), f.Expected(100, 500));
  EXPECT_EQ(f.source.reads, after);
}

TEST(InPager, The33rdPageReusesTheLeastRecentlyUsed) {
  Fixture f(100000);
  for (std::uint32_t k = 0; k < 32; ++k) {
    const std::uint32_t at = 2048 * k + 1100;
    EXPECT_EQ(f.ReadAt(at, 4), f.Expected(at, 4));
  }
  ASSERT_EQ(f.pager.Pages().size(), 32u);
  EXPECT_EQ(f.pager.Pages().front(), (Range{1024, 2048}));
  const std::uint32_t at = 2048 * 32 + 1100;
  EXPECT_EQ(f.ReadAt(at, 4), f.Expected(at, 4));
  // The second page was never promoted (it was the page used before the most
  // recent one), so it is the least recently used and is taken.
  auto pages = f.pager.Pages();
  ASSERT_EQ(pages.size(), 32u);
  EXPECT_EQ(pages[0], (Range{1024, 2048}));
  EXPECT_EQ(pages[1], (Range{5120, 6144}));
  EXPECT_EQ(pages.back(), (Range{2048 * 32 + 1024, 2048 * 33}));
  // Its old range is read again through the next victim, the first page.
  EXPECT_EQ(f.ReadAt(3100, 4), f.Expected(3100, 4));
  pages = f.pager.Pages();
  EXPECT_EQ(pages.size(), 32u);
  EXPECT_EQ(pages[0], (Range{3072, 4096}));
}

TEST(InPager, SeeksAndTheEnd) {
  Fixture f;
  const int seeks = f.source.seeks;
  EXPECT_EQ(f.pager.Seek(0, kSeekEnd), 10000u);
  EXPECT_EQ(f.pager.Seek(-10, kSeekCurrent), 9990u);
  EXPECT_EQ(f.source.seeks, seeks);
  std::uint8_t b[4];
  f.pager.Seek(0, kSeekEnd);
  EXPECT_EQ(f.pager.Read(b, 4), 0u);
  EXPECT_EQ(f.pager.Seek(10010, kSeekBegin), 10010u);  // beyond the size: the source's answer
  EXPECT_GT(f.source.seeks, seeks);
  EXPECT_EQ(f.pager.Read(b, 4), 0u);
  EXPECT_FALSE(f.pager.InPassThrough());
  EXPECT_EQ(f.ReadAt(9998, 4), f.Expected(9998, 4));
}

TEST(InPager, ASourceShorterThanItsSizeSwitchesToPassThrough) {
  Fixture f(5000, 10000);
  EXPECT_EQ(f.ReadAt(0, 8), f.Expected(0, 8));
  EXPECT_EQ(f.ReadAt(4500, 1000), f.Expected(4500, 1000));  // 500 bytes
  EXPECT_TRUE(f.pager.InPassThrough());
  EXPECT_EQ(f.ReadAt(10, 20), f.Expected(10, 20));

  // A window that cannot be filled is dropped; the read goes to the source.
  Fixture g(5000, 10000);
  EXPECT_EQ(g.ReadAt(6000, 4), Bytes{});
  EXPECT_TRUE(g.pager.Pages().empty());
  EXPECT_EQ(g.ReadAt(100, 4), g.Expected(100, 4));
}

TEST(InPager, AFailureInsideThePagingRetriesOnTheSource) {
  Fixture f;
  f.source.throwOnRead = 1;
  EXPECT_EQ(f.ReadAt(100, 50), f.Expected(100, 50));
  EXPECT_TRUE(f.pager.InPassThrough());
  EXPECT_EQ(f.ReadAt(9000, 50), f.Expected(9000, 50));
}

TEST(InPager, ReadRecentServesOnlyTheTwoRecentPagesAndLeavesThemAsReadWould) {
  // Pages [0, 1024), [4096, 5120) and [8192, 9216), read in that order. A
  // read served by the page before the most recent one in the order of use
  // leaves the order as it is, so [4096, 5120) is the least recent now and
  // [8192, 9216) and [0, 1024) are the two a read tries first.
  auto prepare = [](Fixture& f) {
    f.ReadAt(0, 8);
    f.ReadAt(4100, 8);
    f.ReadAt(8200, 8);
  };
  struct Case {
    std::uint32_t at;
    std::uint32_t n;
    bool served;
  } cases[] = {
      {8192, 1024, true}, {8300, 12, true},  {9210, 6, true}, {100, 12, true},
      {1000, 24, true},   {1000, 25, false},  // past the page's end
      {9210, 7, false},   {4096, 12, false},  // the least recent page is left to Read
      {5100, 20, false},  {2000, 4, false},   {8300, 0, false},
  };
  for (const Case& c : cases) {
    Fixture fast(200000), slow(200000);
    prepare(fast);
    prepare(slow);
    Bytes got(c.n);
    const int reads = fast.source.reads;
    const bool served = fast.pager.ReadRecent(got.data(), c.n, c.at);
    EXPECT_EQ(served, c.served) << c.at << " " << c.n;
    EXPECT_EQ(fast.source.reads, reads) << c.at;
    if (!served) {
      EXPECT_EQ(fast.pager.Seek(0, kSeekCurrent), 8208u) << c.at;  // where the last read ended
      EXPECT_EQ(fast.pager.Pages(), slow.pager.Pages()) << c.at;
      continue;
    }
    EXPECT_EQ(got, slow.ReadAt(c.at, c.n)) << c.at;
    EXPECT_EQ(fast.pager.Seek(0, kSeekCurrent), slow.pager.Seek(0, kSeekCurrent)) << c.at;
    // The same pages in the same order of use: the next new page reuses the same one.
    EXPECT_EQ(fast.ReadAt(20000, 8), slow.ReadAt(20000, 8));
    for (std::uint32_t k = 0; k < 40; ++k) {
      EXPECT_EQ(fast.ReadAt(30000 + 2048 * k, 8), slow.ReadAt(30000 + 2048 * k, 8));
      ASSERT_EQ(fast.pager.Pages(), slow.pager.Pages()) << c.at << " " << k;
    }
  }
}

TEST(InPager, RandomReadsMatchTheSource) {
  Fixture f(200000);
  std::mt19937 rng(12);
  for (int i = 0; i < 20000; ++i) {
    const auto at = static_cast<std::uint32_t>(rng() % 201000);
    const auto n = static_cast<std::uint32_t>(rng() % (i % 10 == 0 ? 3000 : 300));
    ASSERT_EQ(f.ReadAt(at, n), f.Expected(at, n)) << at << " " << n;
    ASSERT_LE(f.pager.Pages().size(), InPager::kMaxPages);
  }
  EXPECT_FALSE(f.pager.InPassThrough());
  // Pages never overlap.
  const auto pages = f.pager.Pages();
  for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_LE(pages[i - 1].end, pages[i].start);
}

}  // namespace
