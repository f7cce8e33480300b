#pragma once
// A 4096-byte write cache in front of another output: small writes are
// gathered into blocks, a write of more than 2048 bytes that does not fit
// passes straight through after the cached bytes. Flush() sends the cache on
// and must be called on the success path: the destructor writes nothing.
// After a failed target write every Write and Flush throws "Write fault".
#include <cstdint>

#include "container/byte_streams.h"

class CachedOutStream : public OutStream {
 public:
  static constexpr std::uint32_t kCacheSize = 4096;
  static constexpr std::uint32_t kPassThrough = 2048;

  CachedOutStream(OutStream* target, bool owning);
  CachedOutStream(const CachedOutStream&) = delete;
  CachedOutStream& operator=(const CachedOutStream&) = delete;
  // Deletes an owned target; cached bytes that were never flushed are dropped.
  ~CachedOutStream() override;

  // A position past 0xFFFFFFFF throws "Write fault".
  void Write(const void* buffer, std::uint32_t count) override;
  void Flush();
  // Bytes passed to the target so far plus the bytes in the cache.
  std::uint32_t GetPosition() const { return m_Flushed + m_Cached; }

 protected:
  // For a derived stream whose target already stands at an offset.
  void PresetFlushed(std::uint32_t flushed) { m_Flushed = flushed; }
  OutStream* Target() const { return m_Target; }

 private:
  void Pass(const void* buffer, std::uint32_t count);

  OutStream* m_Target;
  std::uint32_t m_Flushed = 0;
  unsigned char m_Cache[kCacheSize];
  std::uint32_t m_Cached = 0;
  bool m_Owning;
  bool m_Failed = false;
};
