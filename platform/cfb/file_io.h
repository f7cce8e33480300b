#pragma once
// The byte I/O under a compound file. Files on disk go through the current
// file opener, which tests replace to inject failures (a disk that fills up
// after N bytes, a file held by someone else).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/hresult.h"

namespace cfb {

class FileIo {
 public:
  virtual ~FileIo() = default;
  // Reads up to count bytes at offset; *done is short only at the end of the file.
  virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* done) = 0;
  // Writes all count bytes at offset, growing the file (with zeros) as needed.
  virtual HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
  virtual HRESULT GetSize(std::uint64_t* size) = 0;
  // Asks for the space of count bytes at offset before they are written, so
  // that bytes held in memory meanwhile can still be written. A failure
  // means "no promise": the writer then writes straight through and meets
  // a full disk where it is. S_OK by default (nothing to promise).
  virtual HRESULT Reserve(std::uint64_t offset, std::uint64_t count) {
    (void)offset;
    (void)count;
    return S_OK;
  }
  // Flushes and gives the file up; later calls fail. Called at most once.
  virtual HRESULT Close() = 0;
};

enum class FileLock { kNone, kShared, kExclusive };

struct FileOpenRequest {
  std::string path;       // UTF-8
  bool create = false;    // create for writing (else open for reading)
  bool replace = false;   // with create: replace an existing file (else it must not exist)
  FileLock lock = FileLock::kShared;
};

using FileOpener = std::function<HRESULT(const FileOpenRequest&, std::unique_ptr<FileIo>*)>;

// Opens through the current opener (by default OpenPosixFile).
HRESULT OpenFileIo(const FileOpenRequest& request, std::unique_ptr<FileIo>* out);
// Installs an opener (an empty one restores the default) and returns the previous one.
FileOpener SetFileOpener(FileOpener opener);

}  // namespace cfb
