#pragma once
// The host's byte streams: over memory, over a file opened at once, and the
// lazy file streams that open their file only when first used. A stream
// opened for reading never writes its file; a lazy write stream creates its
// file only at the first byte written.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/id_file.h"

enum StreamState : std::int32_t { kStreamStateGood = 0, kStreamStateEOF = 1, kStreamStateFailure = 2 };
enum StreamSeekMode : std::int32_t { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };

class IPMStream : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PMStream;
  virtual bool16 IsReading() const = 0;
  virtual bool16 IsWriting() const = 0;
  // Operation 5: reads into or writes from buffer, as the stream's direction
  // is; the number of bytes moved (short at the end of a read, or on a failure).
  virtual std::uint32_t XferByte(std::uint8_t* buffer, std::uint32_t count) = 0;
  // Direction-checked forms: a read on a write stream and a write on a read
  // stream move nothing and return 0.
  virtual std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const std::uint8_t* buffer, std::uint32_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, StreamSeekMode mode) = 0;  // the new position, -1 on failure
  virtual std::int64_t Position() const = 0;
  virtual StreamState GetStreamState() const = 0;
  // Flushes and closes (a file stream); kFailure when the bytes did not all reach the file.
  virtual ErrorCode Close() = 0;
};

// 0x13D: the file a file stream reads or writes.
class IStreamFile : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StreamFile;
  virtual IDFile GetFile() const = 0;  // operation 5
};

namespace StreamUtil {

// All with one reference the caller releases; null when the stream cannot be made.
IPMStream* CreateFileStreamRead(const IDFile& file);  // null when the file cannot be opened
IPMStream* CreateFileStreamWrite(const IDFile& file);  // creates or truncates at once
// Opens the file at the first read; writes to it move nothing.
IPMStream* CreateManagedFileStreamReadLazy(const IDFile& file, std::int32_t mode = 1, std::uint32_t type = 0,
                                           std::uint32_t creator = 0);
// Creates (or truncates) the file at the first byte written; without one no file is made.
IPMStream* CreateFileStreamWriteLazy(const IDFile& file, std::int32_t mode = 10, std::uint32_t type = 0,
                                     std::uint32_t creator = 0);
IPMStream* CreateMemoryStreamRead(std::vector<std::uint8_t> bytes);
// Writes land in *sink (shared, so a test keeps it after the stream goes).
IPMStream* CreateMemoryStreamWrite(std::shared_ptr<std::vector<std::uint8_t>> sink);

}  // namespace StreamUtil
