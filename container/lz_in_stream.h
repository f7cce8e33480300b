#pragma once
// An input that inflates a zlib stream read from a borrowed source, 512
// bytes at a time, straight into the caller's buffer. The end of the source
// before the end of the zlib stream is not an error: Read returns what could
// be inflated (ReachedEnd() tells a complete stream from a cut one).
// Compressed input is hostile: an output limit makes a stream that inflates
// past it throw "Zlib: INFLATED DATA TOO LARGE" instead of running on.
#include <cstdint>
#include <memory>

#include "container/byte_streams.h"

class LZ_InStream : public InStream {
 public:
  static constexpr std::uint32_t kInputSize = 512;
  static constexpr std::uint64_t kNoLimit = UINT64_MAX;

  // windowBits as zlib's inflateInit2 takes them (10 and 15 in the container).
  static std::unique_ptr<LZ_InStream> Create(InStream* source, int windowBits,
                                             std::uint64_t outputLimit = kNoLimit);

  std::uint32_t Read(void* buffer, std::uint32_t count) override = 0;
  // Most bytes the stream may deliver in all; a stream of exactly that many is fine.
  virtual void SetOutputLimit(std::uint64_t maxBytes) = 0;
  // True once the zlib stream's own end (with a good checksum) was met.
  virtual bool ReachedEnd() const = 0;
  virtual std::uint64_t TotalOut() const = 0;
};
