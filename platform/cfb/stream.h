#pragma once
// One stream of an open compound file, with its own seek position. Streams
// of a file being written may grow at the same time, in any order; seeking
// past the end is allowed and a write there leaves zeros in the gap.
#include <cstdint>
#include <memory>

#include "platform/cfb/stat_info.h"
#include "platform/win/hresult.h"

namespace cfb {

namespace detail {
class FileState;
}

class Stream {
 public:
  // Made by a storage (and by Clone).
  Stream(std::shared_ptr<detail::FileState> file, std::uint32_t entry, std::uint32_t mode, std::uint64_t position);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // S_OK also when fewer bytes than asked remain (*done tells how many).
  HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* done);
  // All or nothing; a failed write stops the whole file (sticky).
  HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* done);
  // origin: STREAM_SEEK_SET, _CUR or _END; a position before 0 or an
  // unknown origin is STG_E_INVALIDFUNCTION.
  HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position);
  HRESULT Stat(StatInfo* out) const;
  // A second handle on the same data with its own position (a copy of this one's).
  HRESULT Clone(std::shared_ptr<Stream>* out) const;
  // Copies up to count bytes from this position to the target's.
  HRESULT CopyTo(Stream& target, std::uint64_t count, std::uint64_t* read, std::uint64_t* written);
  HRESULT Commit();
  void Release();

  // Not supported: STG_E_INVALIDFUNCTION.
  HRESULT SetSize(std::uint64_t size);
  HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type);
  HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type);
  HRESULT Revert();

 private:
  HRESULT Usable() const;

  std::shared_ptr<detail::FileState> file_;
  std::uint32_t entry_;
  std::uint32_t mode_;
  std::uint64_t position_;
  bool released_ = false;
};

}  // namespace cfb
