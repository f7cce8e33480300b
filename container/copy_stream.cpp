/*
 * Moves bytes between two streams through one heap buffer that is freed even when a stream throws.
 */
#include "container/copy_stream.h"

#include <algorithm>
#include <memory>

std::uint32_t CopyStream(InStream& in, OutStream& out, std::uint32_t byteLimit, std::uint32_t chunkSize) {
  // At least one byte is allocated; a chunkSize of 0 makes want 0, so one empty write ends the
  // copy.
  const std::unique_ptr<unsigned char[]> chunk(new unsigned char[std::max<std::uint32_t>(chunkSize, 1)]);
  std::uint32_t left = byteLimit;
  std::uint32_t got = 0;
  do {
    // With byteLimit 10 and chunkSize 4 the full reads ask for 4, 4 and 2.
    const std::uint32_t want = std::min(chunkSize, left);
    got = want ? in.Read(chunk.get(), want) : 0;
    got = std::min(got, want);  // never trust a source to stay inside the buffer
    out.Write(chunk.get(), got);
    left -= got;
  } while (left > 0 && got > 0);
  return byteLimit - left;
}
