/*
 * Deflates through one small buffer: Offer empties it for zlib, a deflate call fills it, and Emit
 * passes the filled part to the target. Write, SetLevel and Finish repeat that cycle until zlib
 * has no more to hand over for the request. m_Usable is down while a zlib result is checked or the
 * target is writing, so an exception there leaves the stream refused from then on.
 */
#include "container/lz_out_stream.h"

#include <zlib.h>

#include "container/filter_exception.h"
#include "container/zlib_result.h"

namespace {

class LZ_OutStream_Impl final : public LZ_OutStream {
 public:
  LZ_OutStream_Impl(OutStream* target, int level, int windowBits, int memLevel) : m_Target(target), m_Level(level) {
    m_Stream.zalloc = Z_NULL;
    m_Stream.zfree = Z_NULL;
    m_Stream.opaque = Z_NULL;
    m_Stream.next_in = Z_NULL;
    m_Stream.avail_in = 0;
    Check(deflateInit2(&m_Stream, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY));
    m_Initialized = true;
  }
  LZ_OutStream_Impl(const LZ_OutStream_Impl&) = delete;
  LZ_OutStream_Impl& operator=(const LZ_OutStream_Impl&) = delete;

  ~LZ_OutStream_Impl() override {
    if (m_Initialized) deflateEnd(&m_Stream);
  }

  void Write(const void* buffer, std::uint32_t count) override {
    // An empty write returns before the state check, so it is accepted even after Finish.
    if (count == 0) return;
    CheckUsable();
    m_Stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));  // zlib never writes its input
    m_Stream.avail_in = count;
    do {
      Offer();
      Check(deflate(&m_Stream, Z_NO_FLUSH));
      // A full buffer may mean that zlib holds more output, so the loop goes round again; space
      // left over means that all the input was taken.
      Emit();
    } while (m_Stream.avail_out == 0);
  }

  void SetLevel(int level) override {
    CheckUsable();
    int result = Z_OK;
    // With zlib 1.2.9 and later a change of level first compresses what is
    // pending; when that does not fit the one buffer, deflateParams answers
    // Z_BUF_ERROR and must be called again with fresh space.
    bool produced = false;
    do {
      Offer();
      result = deflateParams(&m_Stream, level, Z_DEFAULT_STRATEGY);
      produced = m_Stream.avail_out < kBufferSize;
      if (result != Z_BUF_ERROR) Check(result);
      Emit();
    } while (result == Z_BUF_ERROR && produced);
    // The loop also stops on Z_BUF_ERROR with nothing produced, where another round would not
    // help; that result has not been checked yet.
    Check(result);
    m_Level = level;
  }

  int GetLevel() const override { return m_Level; }

  void Finish() override {
    if (m_Finished) return;
    CheckUsable();
    int result = Z_OK;
    // Z_FINISH is repeated until zlib reports the end: 2500 remaining bytes leave as 1024, 1024
    // and 452.
    do {
      Offer();
      result = deflate(&m_Stream, Z_FINISH);
      Check(result);
      Emit();
    } while (result != Z_STREAM_END);
    // Cleared first, so the destructor does not call deflateEnd a second time if the check below
    // throws.
    m_Initialized = false;
    Check(deflateEnd(&m_Stream));
    m_Finished = true;
  }

 private:
  void CheckUsable() {
    if (!m_Usable || m_Finished) ThrowFilterException("Zlib: STREAMING ERROR");
  }

  void Check(int result) {
    m_Usable = false;
    CheckDeflateResult(result);
    m_Usable = true;
  }

  void Offer() {
    m_Stream.next_out = m_Buffer;
    m_Stream.avail_out = kBufferSize;
  }

  void Emit() {
    const std::uint32_t produced = kBufferSize - m_Stream.avail_out;
    if (produced == 0) return;
    m_Usable = false;
    m_Target->Write(m_Buffer, produced);
    m_Usable = true;
  }

  OutStream* m_Target;
  int m_Level;
  z_stream m_Stream{};
  Bytef m_Buffer[kBufferSize];
  bool m_Usable = false;
  bool m_Initialized = false;
  bool m_Finished = false;
};

}  // namespace

std::unique_ptr<LZ_OutStream> LZ_OutStream::Create(OutStream* target, int level, int windowBits, int memLevel) {
  return std::make_unique<LZ_OutStream_Impl>(target, level, windowBits, memLevel);
}
