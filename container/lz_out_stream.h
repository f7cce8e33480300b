#pragma once
// An output that deflates everything written to it into a zlib stream
// (RFC 1950) on a borrowed target, in pieces of at most 1024 bytes.
// Finish() writes the final block and the checksum and must be called on
// the success path; the destructor only frees zlib's state and writes
// nothing. After any failure (zlib's or the target's) the stream is broken
// for good: Write, SetLevel and Finish throw "Zlib: STREAMING ERROR".
#include <cstdint>
#include <memory>

#include "container/byte_streams.h"

class LZ_OutStream : public OutStream {
 public:
  static constexpr std::uint32_t kBufferSize = 1024;

  // level -1 is zlib's default; the target must outlive the stream.
  static std::unique_ptr<LZ_OutStream> Create(OutStream* target, int level, int windowBits, int memLevel);

  void Write(const void* buffer, std::uint32_t count) override = 0;
  // Pending data is compressed with the old level first and may reach the target.
  virtual void SetLevel(int level) = 0;
  virtual int GetLevel() const = 0;
  // A second call after a good one does nothing.
  virtual void Finish() = 0;
};
