#pragma once
// Byte files over C runtime files. Opening retries a few times (another
// process may hold the file briefly) before "Can not open the file '%s'".
// A read error throws "Disk fault" (never taken for the end of the file); an
// output file is finished with Close(), which throws "Write fault" when the
// last bytes cannot be flushed. Destructors close quietly.
#include <cstdio>

#include "container/byte_streams.h"
#include "container/name_of_data.h"

class FileHandle : public virtual NameOfData {
 public:
  FileHandle() = default;
  ~FileHandle() override;

  // Closes an open file first; throws when all attempts fail.
  void Open(const char* path, const char* mode);

 protected:
  // Closes without reporting anything.
  void CloseQuietly();

  std::FILE* m_File = nullptr;
};

class FileSeekMethod : public FileHandle, public virtual SeekMethod {
 public:
  // Positions past 4 GiB cannot be told in 32 bits and throw "Disk fault".
  std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override;
};

class NamedInFile : public InFile, public virtual NameOfData {};
class NamedOutFile : public OutFile, public virtual NameOfData {};

class InDiskFile : public NamedInFile, public FileSeekMethod {
 public:
  InDiskFile(const char* path, const char* mode);
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
};

class OutDiskFile : public NamedOutFile, public FileSeekMethod {
 public:
  OutDiskFile(const char* path, const char* mode);
  void Write(const void* buffer, std::uint32_t count) override;
  // Flushes and closes; throws "Write fault" when either fails or an earlier
  // write failed. Writing after Close throws "Write fault"; a second Close
  // after a good one does nothing.
  void Close();

 private:
  bool m_Failed = false;
};
