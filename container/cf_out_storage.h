#pragma once
// The writing side of the code file: the store of every logical stream of a
// container, each keyed by a full name (bytes) and a 32-bit element number.
// Streams and storages are finished explicitly (Close/Finish) on the success
// path; a stream or folder given up without its Close leaves the storage
// failed, so its Finish cannot report an incomplete code file as complete.
#include <cstdint>
#include <memory>

#include "container/byte_streams.h"
#include "container/variant.h"

// Compression modes of CreateStream.
constexpr std::uint32_t kCF_Store = 0;
constexpr std::uint32_t kCF_Deflate = 1;
constexpr std::uint32_t kCF_Choose = 2;  // decided at the stream's first flush

constexpr std::uint32_t kCF_Open = 0xFFFFFFFFu;  // chunk-list offset of an open stream

struct CF_StreamEntry {
  std::uint32_t nameId = 0;
  std::uint32_t elementNumber = 0;
  std::uint32_t compressMode = kCF_Store;
  std::uint32_t chunkListOffset = kCF_Open;
};

// A logical output stream; the caller owns it and keeps its storage alive.
class CF_OutStream : public OutStream {
 public:
  // Without Close the data is lost and the storage is marked failed.
  ~CF_OutStream() override = default;
  // Throws after Close, or once the storage has finished.
  void Write(const void* data, std::uint32_t length) override = 0;
  // Flushes the stream and records it in its storage. A second Close, or a
  // Close after the storage's Finish closed it, does nothing.
  virtual void Close() = 0;
};

class CF_OutStorage {
 public:
  virtual ~CF_OutStorage() = default;
  // Replaces a property of the same id; properties belong to the whole file.
  virtual void SetProperty(std::uint32_t id, const Variant& value) = 0;
  // A new logical stream. A (name, number) already used in this code file is
  // refused with a FilterException: the later stream would hide the first.
  virtual std::unique_ptr<CF_OutStream> CreateStream(const char* fullName, std::uint32_t elementNumber,
                                                     std::uint32_t compressMode) = 0;
  // Gives an open stream another key (refused when the old key names no
  // open stream or the new key is taken).
  virtual void RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                            std::uint32_t newNumber) = 0;
};
