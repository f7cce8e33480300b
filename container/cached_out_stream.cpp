/*
 * Write and Flush both reach the target through Pass, which counts bytes as flushed only once the
 * target has taken them.
 */
#include "container/cached_out_stream.h"

#include <cstring>

#include "container/filter_exception.h"

CachedOutStream::CachedOutStream(OutStream* target, bool owning) : m_Target(target), m_Owning(owning) {}

CachedOutStream::~CachedOutStream() {
  if (m_Owning) delete m_Target;
}

void CachedOutStream::Pass(const void* buffer, std::uint32_t count) {
  try {
    m_Target->Write(buffer, count);
  } catch (...) {
    m_Failed = true;
    throw;
  }
  m_Flushed += count;
}

void CachedOutStream::Write(const void* buffer, std::uint32_t count) {
  if (!buffer || count == 0) return;
  if (m_Failed) ThrowFilterException("Write fault");
  // Summed in 64 bits, because a 32-bit sum would wrap and slip under the limit.
  if (static_cast<std::uint64_t>(m_Flushed) + m_Cached + count > 0xFFFFFFFFu) {
    m_Failed = true;
    ThrowFilterException("Write fault");
  }
  if (m_Cached + count <= kCacheSize) {
    std::memcpy(m_Cache + m_Cached, buffer, count);
    m_Cached += count;
    return;
  }
  // Earlier bytes must go first to keep the order: with 4000 cached, a write of 200 sends the
  // 4000, then starts the cache anew.
  Flush();
  if (count <= kPassThrough) {
    std::memcpy(m_Cache, buffer, count);
    m_Cached = count;
  } else {
    Pass(buffer, count);
  }
}

void CachedOutStream::Flush() {
  if (m_Failed) ThrowFilterException("Write fault");
  if (m_Cached == 0) return;
  Pass(m_Cache, m_Cached);
  m_Cached = 0;
}
