/*
 * Passes calls on to the wrapped FileIo and charges successfully written bytes against a fixed
 * budget; a reservation is compared with what is left but charges nothing.
 */
#include "platform/cfb/space_limited_file_io.h"

#include <utility>

namespace cfb {

SpaceLimitedFileIo::SpaceLimitedFileIo(std::unique_ptr<FileIo> inner, std::uint64_t budget)
    : inner_(std::move(inner)), budget_(budget) {}

HRESULT SpaceLimitedFileIo::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) {
  return inner_->ReadAt(offset, buffer, count, done);
}

HRESULT SpaceLimitedFileIo::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
  // Cannot wrap, since written_ never passes budget_. Writing the same offset twice is charged
  // twice.
  const std::uint64_t left = budget_ - written_;
  if (count <= left) {
    const HRESULT hr = inner_->WriteAt(offset, buffer, count);
    if (Succeeded(hr)) written_ += count;
    return hr;
  }
  // With a budget of 10 and 8 written, a 5-byte write stores 2 bytes, sets written_ to 10 and
  // still fails.
  if (left > 0) {
    const HRESULT hr = inner_->WriteAt(offset, buffer, static_cast<std::size_t>(left));
    if (Failed(hr)) return hr;
    written_ = budget_;
  }
  return STG_E_MEDIUMFULL;
}

HRESULT SpaceLimitedFileIo::Reserve(std::uint64_t offset, std::uint64_t count) {
  if (count > budget_ - written_) return STG_E_MEDIUMFULL;
  return inner_->Reserve(offset, count);
}

HRESULT SpaceLimitedFileIo::GetSize(std::uint64_t* size) { return inner_->GetSize(size); }

HRESULT SpaceLimitedFileIo::Close() { return inner_->Close(); }

}  // namespace cfb
