/*
 * Implements FileIo on a shared byte vector, so another holder of the vector sees the writes and
 * keeps the bytes after Close.
 */
#include "platform/cfb/memory_file_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cfb {

namespace {
// Keeps a runaway offset from turning into a huge allocation.
constexpr std::uint64_t kMaxMemoryFile = std::uint64_t{1} << 32;
}  // namespace

MemoryFileIo::MemoryFileIo(std::shared_ptr<std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {
  // A null pointer gets a new empty vector, so the other methods need no test.
  if (!bytes_) bytes_ = std::make_shared<std::vector<std::uint8_t>>();
}

HRESULT MemoryFileIo::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) {
  *done = 0;
  if (closed_) return STG_E_REVERTED;
  const std::uint64_t size = bytes_->size();
  if (offset >= size) return S_OK;
  // With 10 bytes held, a read of 8 at offset 6 gives 4.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
  std::memcpy(buffer, bytes_->data() + offset, n);
  *done = n;
  return S_OK;
}

HRESULT MemoryFileIo::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (closed_) return STG_E_REVERTED;
  if (count == 0) return S_OK;
  // Testing offset first keeps the subtraction from wrapping; a write ending exactly at the limit
  // passes.
  if (offset > kMaxMemoryFile || count > kMaxMemoryFile - offset) return STG_E_MEDIUMFULL;
  const std::size_t end = static_cast<std::size_t>(offset + count);
  if (bytes_->size() < end) bytes_->resize(end, 0);
  std::memcpy(bytes_->data() + offset, buffer, count);
  return S_OK;
}

HRESULT MemoryFileIo::GetSize(std::uint64_t* size) {
  *size = closed_ ? 0 : bytes_->size();
  return closed_ ? STG_E_REVERTED : S_OK;
}

// Only marks this object closed; the vector is left as it is.
HRESULT MemoryFileIo::Close() {
  closed_ = true;
  return S_OK;
}

}  // namespace cfb
