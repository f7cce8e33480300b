#include "platform/cfb/posix_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace cfb {

namespace {

class PosixFileIo final : public FileIo {
 public:
  explicit PosixFileIo(int fd) : fd_(fd) {}
  ~PosixFileIo() override {
    if (fd_ >= 0) ::close(fd_);
  }

  HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) override {
    *done = 0;
    if (fd_ < 0) return STG_E_REVERTED;
    auto* p = static_cast<unsigned char*>(buffer);
    while (*done < count) {
      const std::uint64_t at = offset + *done;
      if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
      const ssize_t n = ::pread(fd_, p + *done, count - *done, static_cast<off_t>(at));
      if (n < 0) {
        if (errno == EINTR) continue;
        return HResultFromErrno(errno, false);
      }
      if (n == 0) break;
      *done += static_cast<std::size_t>(n);
    }
    return S_OK;
  }

  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    if (fd_ < 0) return STG_E_REVERTED;
    const auto* p = static_cast<const unsigned char*>(buffer);
    std::size_t written = 0;
    while (written < count) {
      const std::uint64_t at = offset + written;
      if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return STG_E_MEDIUMFULL;
      const ssize_t n = ::pwrite(fd_, p + written, count - written, static_cast<off_t>(at));
      if (n < 0) {
        if (errno == EINTR) continue;
        return HResultFromErrno(errno, true);
      }
      if (n == 0) return STG_E_WRITEFAULT;
      written += static_cast<std::size_t>(n);
    }
    return S_OK;
  }

  HRESULT GetSize(std::uint64_t* size) override {
    *size = 0;
    if (fd_ < 0) return STG_E_REVERTED;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return HResultFromErrno(errno, false);
    *size = static_cast<std::uint64_t>(st.st_size);
    return S_OK;
  }

  // Space past the end is taken without growing the file; refused space
  // (a full disk) is the one failure, a file system that cannot promise
  // space promises nothing and lets the writer go on.
  HRESULT Reserve(std::uint64_t offset, std::uint64_t count) override {
    if (fd_ < 0) return STG_E_REVERTED;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > limit || count > limit - offset) return STG_E_MEDIUMFULL;
    for (;;) {
      if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(count)) == 0) {
        reserved_end_ = std::max(reserved_end_, offset + count);
        return S_OK;
      }
      if (errno == EINTR) continue;
      if (errno == EOPNOTSUPP || errno == ENOSYS) return S_OK;
      return HResultFromErrno(errno, true);
    }
  }

  HRESULT Close() override {
    if (fd_ < 0) return S_OK;
    const int fd = fd_;
    fd_ = -1;
    if (reserved_end_ > 0) {
      // Give back what was reserved past the end (the size stays); where
      // nothing was, the truncation is skipped (it costs a journal handle).
      struct stat st {};
      const bool failed = ::fstat(fd, &st) != 0 ||
                          (reserved_end_ > static_cast<std::uint64_t>(st.st_size) && ::ftruncate(fd, st.st_size) != 0);
      if (failed) {
        const HRESULT hr = HResultFromErrno(errno, true);
        ::close(fd);
        return hr;
      }
    }
    // close() is where a delayed write error of some file systems shows up.
    return ::close(fd) == 0 ? S_OK : HResultFromErrno(errno, true);
  }

 private:
  int fd_;
  std::uint64_t reserved_end_ = 0;  // the end of the furthest promise
};

}  // namespace

HRESULT HResultFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return STG_E_FILENOTFOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return STG_E_ACCESSDENIED;
    case EEXIST:
      return STG_E_FILEALREADYEXISTS;
    case EMFILE:
    case ENFILE:
      return STG_E_TOOMANYOPENFILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return STG_E_MEDIUMFULL;
    case ENOMEM:
      return STG_E_INSUFFICIENTMEMORY;
    case EWOULDBLOCK:
      return STG_E_SHAREVIOLATION;
    default:
      return writing ? STG_E_WRITEFAULT : STG_E_READFAULT;
  }
}

HRESULT OpenPosixFile(const FileOpenRequest& request, std::unique_ptr<FileIo>* out) {
  out->reset();
  if (request.path.empty()) return STG_E_INVALIDNAME;
  int flags = O_CLOEXEC | O_NONBLOCK;  // O_NONBLOCK: never hang opening a FIFO
  if (request.create) {
    flags |= O_RDWR | O_CREAT;
    if (!request.replace) flags |= O_EXCL;
  } else {
    flags |= O_RDONLY;
  }
  const int fd = ::open(request.path.c_str(), flags, 0666);
  if (fd < 0) return HResultFromErrno(errno, request.create);
  auto io = std::make_unique<PosixFileIo>(fd);

  struct stat st {};
  if (::fstat(fd, &st) != 0) return HResultFromErrno(errno, false);
  if (!S_ISREG(st.st_mode)) return STG_E_ACCESSDENIED;
  const int clear = ::fcntl(fd, F_GETFL);
  if (clear >= 0) ::fcntl(fd, F_SETFL, clear & ~O_NONBLOCK);

  if (request.lock != FileLock::kNone) {
    const int op = (request.lock == FileLock::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, op) != 0) {
      if (errno == EINTR) continue;
      return errno == EWOULDBLOCK ? STG_E_SHAREVIOLATION : HResultFromErrno(errno, false);
    }
  }
  // Truncate only once the file is ours, so a held file is never emptied;
  // and only a file with something in it (emptying makes ext4 flush the
  // whole file at its close).
  if (request.create && request.replace) {
    struct stat locked {};  // as it is now the file is ours
    if (::fstat(fd, &locked) != 0) return HResultFromErrno(errno, true);
    if ((locked.st_size > 0 || locked.st_blocks > 0) && ::ftruncate(fd, 0) != 0) {
      return HResultFromErrno(errno, true);
    }
  }
  *out = std::move(io);
  return S_OK;
}

}  // namespace cfb
