#include "container/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "container/filter_exception.h"
#include "platform/win/sleep.h"

namespace {

constexpr int kOpenAttempts = 5;
constexpr std::uint32_t kOpenRetryWaitMs = 200;

// "wb" without truncating a file that is already empty (a temporary file
// made beforehand): truncating an existing file makes the file system
// write the new bytes out to the disk at the close, which a file that is
// read once and removed does not need. A file with bytes in it is
// truncated as fopen would. Anything else goes to fopen.
std::FILE* OpenFile(const char* path, const char* mode) {
  if (std::strcmp(mode, "wb") != 0) return std::fopen(path, mode);
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

FileHandle::~FileHandle() { CloseQuietly(); }

void FileHandle::CloseQuietly() {
  if (m_File) {
    std::fclose(m_File);
    m_File = nullptr;
  }
}

void FileHandle::Open(const char* path, const char* mode) {
  CloseQuietly();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) win::Sleep(kOpenRetryWaitMs);
    m_File = OpenFile(path, mode);
    if (m_File) break;
  }
  if (!m_File) ThrowFilterException("Can not open the file '%s'", path);
  SetName(path);
}

std::uint32_t FileSeekMethod::Seek(std::int32_t offset, std::uint32_t origin) {
  int whence = 0;
  switch (origin) {
    case kSeekBegin:
      whence = SEEK_SET;
      break;
    case kSeekCurrent:
      whence = SEEK_CUR;
      break;
    case kSeekEnd:
      whence = SEEK_END;
      break;
    default:
      ThrowFilterException("Invalid parameter when accessing a disk file");
  }
  if (!m_File || std::fseek(m_File, offset, whence) != 0) ThrowFilterException("Disk fault");
  const long position = std::ftell(m_File);
  if (position < 0 || static_cast<unsigned long>(position) > 0xFFFFFFFFul) ThrowFilterException("Disk fault");
  return static_cast<std::uint32_t>(position);
}

InDiskFile::InDiskFile(const char* path, const char* mode) { Open(path, mode); }

std::uint32_t InDiskFile::Read(void* buffer, std::uint32_t count) {
  if (!m_File) ThrowFilterException("Disk fault");
  const std::size_t n = std::fread(buffer, 1, count, m_File);
  if (n < count && std::ferror(m_File)) ThrowFilterException("Disk fault");
  return static_cast<std::uint32_t>(n);
}

OutDiskFile::OutDiskFile(const char* path, const char* mode) { Open(path, mode); }

void OutDiskFile::Write(const void* buffer, std::uint32_t count) {
  if (!m_File || m_Failed) {
    m_Failed = true;
    ThrowFilterException("Write fault");
  }
  if (std::fwrite(buffer, 1, count, m_File) < count) {
    m_Failed = true;
    ThrowFilterException("Write fault");
  }
}

void OutDiskFile::Close() {
  if (m_File) {
    const bool flushed = std::fflush(m_File) == 0 && !std::ferror(m_File);
    const bool closed = std::fclose(m_File) == 0;
    m_File = nullptr;
    if (!flushed || !closed) m_Failed = true;
  }
  if (m_Failed) ThrowFilterException("Write fault");
}
