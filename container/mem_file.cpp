/*
 * Keeps file contents in a heap buffer and moves one 32-bit position over it. Read and Write start
 * at that position and advance it by the bytes handled, while Seek may set it past the end without
 * changing the size. Pointers from MemOutFile's GetData go stale when Write grows the buffer or
 * Truncate replaces it.
 */
#include "container/mem_file.h"

#include <algorithm>
#include <cstring>

#include "container/filter_exception.h"

namespace {

constexpr std::uint64_t kMaxSize = 0xFFFFFFFFu;

}  // namespace

std::uint32_t MemSeekMethod::Seek(std::int32_t offset, std::uint32_t origin) {
  std::int64_t base = 0;
  switch (origin) {
    case kSeekBegin:
      // The offset is the position itself, unsigned: every 32-bit position.
      m_Position = static_cast<std::uint32_t>(offset);
      return m_Position;
    case kSeekCurrent:
      base = m_Position;
      break;
    case kSeekEnd:
      base = GetSize();
      break;
    default:
      return m_Position;
  }
  // Summed in 64 bits so that leaving the range shows: position 10 with offset -20 gives -10 and
  // throws.
  const std::int64_t target = base + offset;
  if (target < 0 || target > static_cast<std::int64_t>(kMaxSize)) {
    ThrowFilterException("Invalid position %lld in a memory file", static_cast<long long>(target));
  }
  m_Position = static_cast<std::uint32_t>(target);
  return m_Position;
}

std::uint32_t MemInFile::Read(void* buffer, std::uint32_t count) {
  const std::uint32_t p = Position();
  const std::uint32_t s = GetSize();
  // The test comes first because s - p would wrap when the position lies past the end; such a read
  // gives 0 bytes.
  const std::uint32_t n = p > s ? 0 : std::min(s - p, count);
  if (n) std::memcpy(buffer, GetData() + p, n);
  SetPosition(p + n);
  return n;
}

MemOutFile::MemOutFile() : m_Buffer(new char[2]()) {}

char* MemOutFile::GetData() { return m_Buffer.Get(); }

std::uint32_t MemOutFile::GetSize() const { return static_cast<std::uint32_t>(m_Size); }

void MemOutFile::Write(const void* buffer, std::uint32_t count) {
  if (count == 0) return;
  const std::uint64_t p = Position();
  const std::uint64_t end = p + count;
  if (end > kMaxSize) ThrowFilterException("A memory file cannot grow beyond 4 GiB");
  if (end > m_Capacity) {
    // Grows from the position: 50 bytes at 100 get a capacity of 250. The cap still covers end,
    // which was checked above.
    const std::uint64_t capacity = std::min(p * 2 + count, kMaxSize);
    char* fresh = new char[capacity];
    std::memcpy(fresh, m_Buffer.Get(), m_Size);
    m_Buffer.Reset(fresh);
    m_Capacity = capacity;
  }
  char* data = m_Buffer.Get();
  // The new buffer is not cleared, so the gap must be: with size 10, a write at 20 zeroes bytes 10
  // to 19.
  if (p > m_Size) std::memset(data + m_Size, 0, p - m_Size);
  std::memcpy(data + p, buffer, count);
  m_Size = std::max(m_Size, end);
  SetPosition(static_cast<std::uint32_t>(end));
}

// A position past the end extends the file with zeros; position 0 leaves size 0 but keeps one byte
// allocated.
void MemOutFile::Truncate() {
  const std::uint64_t p = Position();
  char* fresh = new char[std::max<std::uint64_t>(p, 1)]();
  std::memcpy(fresh, m_Buffer.Get(), std::min(p, m_Size));
  m_Buffer.Reset(fresh);
  m_Capacity = std::max<std::uint64_t>(p, 1);
  m_Size = p;
}
