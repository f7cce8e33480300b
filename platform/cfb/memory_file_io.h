#pragma once
// A compound file's bytes in memory, shared with the creator so that it can
// look at them after Close (tests, fuzzing).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cfb/file_io.h"

namespace cfb {

class MemoryFileIo final : public FileIo {
 public:
  explicit MemoryFileIo(std::shared_ptr<std::vector<std::uint8_t>> bytes);

  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) override;
  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override;
  HRESULT GetSize(std::uint64_t* size) override;
  HRESULT Close() override;

 private:
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
  bool closed_ = false;
};

}  // namespace cfb
