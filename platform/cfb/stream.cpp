/*
 * Implements stream handles, each with its own position and mode, over content and size kept in
 * the shared FileState entry. Read and Write hand the position to FileState and advance it only on
 * success, so a failed call leaves it where it was. Clone makes a further handle on the same
 * entry, and CopyTo is built from Read and Write, so it moves the positions of both streams.
 */
#include "platform/cfb/stream.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/cfb/file_state.h"
#include "platform/cfb/mode_check.h"
#include "platform/cfb/stgm.h"

namespace cfb {

Stream::Stream(std::shared_ptr<detail::FileState> file, std::uint32_t entry, std::uint32_t mode,
               std::uint64_t position)
    : file_(std::move(file)), entry_(entry), mode_(mode), position_(position) {
  ++file_->At(entry_).open_handles;
}

Stream::~Stream() { Release(); }

void Stream::Release() {
  if (released_) return;
  released_ = true;
  --file_->At(entry_).open_handles;
  // Called after the count is lowered, so FileState sees it without this handle: with one clone
  // still open it reads 1, after the last release 0.
  file_->StreamReleased(entry_);
}

HRESULT Stream::Usable() const { return released_ ? STG_E_REVERTED : file_->Usable(); }

HRESULT Stream::Read(void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  if (!detail::CanRead(mode_)) return STG_E_ACCESSDENIED;
  // A zero count succeeds before the buffer is looked at, so a null buffer is accepted with it.
  // Write keeps the same order.
  if (count == 0) return S_OK;
  if (!buffer) return STG_E_INVALIDPOINTER;
  std::size_t n = 0;
  if (HRESULT hr = file_->ReadStream(entry_, position_, buffer, count, &n); Failed(hr)) return hr;
  position_ += n;
  if (done) *done = static_cast<std::uint32_t>(n);
  return S_OK;
}

HRESULT Stream::Write(const void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  if (!detail::CanWrite(mode_)) return STG_E_ACCESSDENIED;
  if (count == 0) return S_OK;
  if (!buffer) return STG_E_INVALIDPOINTER;
  if (HRESULT hr = file_->WriteStream(entry_, position_, buffer, count); Failed(hr)) return hr;
  // WriteStream reports no partial count, so success means the whole of count was taken.
  position_ += count;
  if (done) *done = count;
  return S_OK;
}

// The target is not compared with the stream's size, so a position past the end is accepted. On
// failure neither position_ nor *position changes.
HRESULT Stream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position) {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  std::uint64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET:
      break;
    case STREAM_SEEK_CUR:
      base = position_;
      break;
    case STREAM_SEEK_END:
      base = file_->At(entry_).content.size;
      break;
    default:
      return STG_E_INVALIDFUNCTION;
  }
  std::uint64_t target = 0;
  if (offset < 0) {
    // Negating the smallest int64 would overflow, so one is added first and put back unsigned: -5
    // becomes 4, then 5, and the smallest value becomes 2^63.
    const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
    if (back > base) return STG_E_INVALIDFUNCTION;
    target = base - back;
  } else {
    const auto ahead = static_cast<std::uint64_t>(offset);
    // Compares with the room left above base, because the unsigned sum would wrap round to a small
    // position.
    if (ahead > std::numeric_limits<std::uint64_t>::max() - base) return STG_E_INVALIDFUNCTION;
    target = base + ahead;
  }
  position_ = target;
  if (position) *position = target;
  return S_OK;
}

HRESULT Stream::Stat(StatInfo* out) const {
  *out = StatInfo{};
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  const detail::Entry& e = file_->At(entry_);
  out->name = e.name;
  out->type = STGTY_STREAM;
  out->size = e.content.size;
  out->mode = mode_;
  return S_OK;
}

HRESULT Stream::Clone(std::shared_ptr<Stream>* out) const {
  out->reset();
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  *out = std::make_shared<Stream>(file_, entry_, mode_, position_);
  return S_OK;
}

HRESULT Stream::CopyTo(Stream& target, std::uint64_t count, std::uint64_t* read, std::uint64_t* written) {
  if (read) *read = 0;
  if (written) *written = 0;
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  // At most 64 KiB is held at a time, however large count is: 100000 bytes go as 65536 and then
  // 34464. A zero count gives an empty buffer and skips the loop.
  std::vector<std::uint8_t> chunk(std::min<std::uint64_t>(count, 64 * 1024));
  std::uint64_t left = count;
  while (left > 0) {
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, chunk.size()));
    std::uint32_t got = 0;
    if (HRESULT hr = Read(chunk.data(), want, &got); Failed(hr)) return hr;
    // The source ended early; this is still S_OK, and *read tells the caller how much there was.
    if (got == 0) break;
    if (read) *read += got;
    std::uint32_t put = 0;
    // If this fails, *read already includes the chunk and this stream's position is past it, while
    // *written counts only earlier chunks.
    if (HRESULT hr = target.Write(chunk.data(), got, &put); Failed(hr)) return hr;
    if (written) *written += put;
    left -= got;
  }
  return S_OK;
}

HRESULT Stream::Commit() {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  return file_->Flush();
}

HRESULT Stream::SetSize(std::uint64_t) { return STG_E_INVALIDFUNCTION; }
HRESULT Stream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return STG_E_INVALIDFUNCTION; }
HRESULT Stream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) { return STG_E_INVALIDFUNCTION; }
HRESULT Stream::Revert() { return STG_E_INVALIDFUNCTION; }

}  // namespace cfb
