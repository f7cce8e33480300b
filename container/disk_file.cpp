#include "container/disk_file.h"

#include <cstdint>

#include "container/filter_exception.h"
#include "platform/win/sleep.h"

namespace {

constexpr int kOpenAttempts = 5;
constexpr std::uint32_t kOpenRetryWaitMs = 200;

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
    m_File = std::fopen(path, mode);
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
