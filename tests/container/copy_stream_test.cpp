/*
 * CopyStream runs from an in-memory source into a sink that records each write, so the tests see
 * the block sizes as well as the bytes and the returned count. A source that runs dry leads to a
 * final empty write, while a limit reached exactly ends the copy without one.
 */
#include "container/copy_stream.h"

#include <gtest/gtest.h>

#include "test_streams.h"

namespace {

using qdx_test::PseudoRandomBytes;
using qdx_test::RecordingOutStream;
using qdx_test::VectorInStream;

// A limit of 0 still gives one empty write. Short reads are passed on unmerged: pieces of 300
// under a limit of 1500 give five writes of 300.
TEST(CopyStream, Limits) {
  struct Case {
    std::size_t input;
    std::uint32_t limit, chunk, piece;  // piece: most bytes the source gives per read
    std::uint32_t copied;
    std::vector<std::uint32_t> writes;
  } const cases[] = {
      {100, 10, 1024, 0xFFFFFFFF, 10, {10}},
      {100, 0xFFFFFFFF, 1024, 0xFFFFFFFF, 100, {100, 0}},
      {0, 0xFFFFFFFF, 1024, 0xFFFFFFFF, 0, {0}},  // one empty block
      {100, 0, 1024, 0xFFFFFFFF, 0, {0}},
      {2500, 0xFFFFFFFF, 1024, 0xFFFFFFFF, 2500, {1024, 1024, 452, 0}},
      {2048, 2048, 1024, 0xFFFFFFFF, 2048, {1024, 1024}},  // the limit ends it, no empty read
      {2500, 1500, 1024, 300, 1500, {300, 300, 300, 300, 300}},
  };
  for (const Case& c : cases) {
    const auto data = PseudoRandomBytes(c.input, 5);
    VectorInStream in(data, c.piece);
    RecordingOutStream out;
    EXPECT_EQ(CopyStream(in, out, c.limit, c.chunk), c.copied) << c.input << "/" << c.limit;
    std::vector<std::uint32_t> sizes;
    for (const auto& w : out.writes) sizes.push_back(static_cast<std::uint32_t>(w.size()));
    EXPECT_EQ(sizes, c.writes) << c.input << "/" << c.limit;
    EXPECT_EQ(out.bytes, std::vector<unsigned char>(data.begin(), data.begin() + c.copied));
  }
}

TEST(CopyStream, ASourceThatOverreportsCannotOverrunTheBuffer) {
  struct Liar : InStream {
    // Claims 150 bytes when asked for 50, so the copy has to cut the answer to what it asked for.
    std::uint32_t Read(void*, std::uint32_t count) override { return count + 100; }
  } in;
  RecordingOutStream out;
  EXPECT_EQ(CopyStream(in, out, 50, 1024), 50u);
}

}  // namespace
