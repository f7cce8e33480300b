/*
 * Inflates on demand: Read works out how much the output limit still allows, and Inflate runs zlib
 * into the caller's buffer, refilling m_Input from the source when it is used up. Input left over
 * stays in m_Input for the next Read. m_Good is lowered around the steps that can throw, so an
 * exception leaves it false and later non-empty Reads are refused.
 */
#include "container/lz_in_stream.h"

#include <zlib.h>

#include <algorithm>

#include "container/filter_exception.h"
#include "container/zlib_result.h"

namespace {

class LZ_InStream_Impl final : public LZ_InStream {
 public:
  LZ_InStream_Impl(InStream* source, int windowBits, std::uint64_t outputLimit)
      : m_Source(source), m_Limit(outputLimit) {
    m_Stream.zalloc = Z_NULL;
    m_Stream.zfree = Z_NULL;
    m_Stream.opaque = Z_NULL;
    m_Stream.next_in = Z_NULL;
    m_Stream.avail_in = 0;
    Check(inflateInit2(&m_Stream, windowBits));
    m_Initialized = true;
  }
  LZ_InStream_Impl(const LZ_InStream_Impl&) = delete;
  LZ_InStream_Impl& operator=(const LZ_InStream_Impl&) = delete;

  // zlib's state is freed also after an error, so nothing leaks.
  ~LZ_InStream_Impl() override {
    if (m_Initialized) inflateEnd(&m_Stream);
  }

  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    if (!m_Good) ThrowFilterException("Zlib: STREAMING ERROR");
    if (count == 0 || m_Ended) return 0;
    // Cannot wrap below zero, because SetOutputLimit keeps m_Limit at or above m_Total.
    const std::uint64_t left = m_Limit - m_Total;
    if (left == 0) {
      // At the limit: only the stream's end may follow.
      Bytef probe = 0;
      // Asks for one byte beyond the limit. With limit 100 and 100 bytes delivered, a stream that
      // is complete yields 0 here, and zlib gets the chance to read the trailer and set m_Ended;
      // one more byte of data means the limit is broken.
      if (Inflate(&probe, 1) != 0) {
        m_Good = false;
        ThrowFilterException("Zlib: INFLATED DATA TOO LARGE");
      }
      return 0;
    }
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, left));
    const std::uint32_t got = Inflate(static_cast<Bytef*>(buffer), want);
    m_Total += got;
    return got;
  }

  void SetOutputLimit(std::uint64_t maxBytes) override { m_Limit = std::max(maxBytes, m_Total); }
  bool ReachedEnd() const override { return m_Ended; }
  std::uint64_t TotalOut() const override { return m_Total; }

 private:
  std::uint32_t Inflate(Bytef* out, std::uint32_t count) {
    m_Stream.next_out = out;
    m_Stream.avail_out = count;
    while (m_Stream.avail_out > 0) {
      if (m_Stream.avail_in == 0) {
        m_Good = false;  // a throwing source leaves the stream broken
        const std::uint32_t n = std::min(m_Source->Read(m_Input, kInputSize), kInputSize);
        m_Good = true;
        // The source has run dry: what was inflated so far is still returned, and m_Ended stays
        // false.
        if (n == 0) break;
        m_Stream.next_in = m_Input;
        m_Stream.avail_in = n;
      }
      const int result = inflate(&m_Stream, Z_NO_FLUSH);
      Check(result);
      if (result == Z_STREAM_END) {
        // The source may already stand past the zlib stream, since it is read in blocks; the
        // surplus stays unused in m_Input.
        m_Ended = true;
        break;
      }
    }
    return count - m_Stream.avail_out;
  }

  void Check(int result) {
    m_Good = false;
    CheckInflateResult(result);
    m_Good = true;
  }

  InStream* m_Source;
  z_stream m_Stream{};
  Bytef m_Input[kInputSize];
  bool m_Good = false;
  bool m_Initialized = false;
  bool m_Ended = false;
  std::uint64_t m_Limit;
  std::uint64_t m_Total = 0;
};

}  // namespace

std::unique_ptr<LZ_InStream> LZ_InStream::Create(InStream* source, int windowBits, std::uint64_t outputLimit) {
  return std::make_unique<LZ_InStream_Impl>(source, windowBits, outputLimit);
}
