#pragma once
// Wraps another FileIo and behaves like a disk that fills up: once `budget`
// bytes have been written, the write that crosses it stores what fits and
// fails with STG_E_MEDIUMFULL, as do all later writes.
#include <cstdint>
#include <memory>

#include "platform/cfb/file_io.h"

namespace cfb {

class SpaceLimitedFileIo final : public FileIo {
 public:
  SpaceLimitedFileIo(std::unique_ptr<FileIo> inner, std::uint64_t budget);

  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) override;
  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override;
  HRESULT GetSize(std::uint64_t* size) override;
  // Promises only what still fits in the budget.
  HRESULT Reserve(std::uint64_t offset, std::uint64_t count) override;
  HRESULT Close() override;

  std::uint64_t BytesWritten() const { return written_; }

 private:
  std::unique_ptr<FileIo> inner_;
  std::uint64_t budget_;
  std::uint64_t written_ = 0;
};

}  // namespace cfb
