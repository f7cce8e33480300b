#pragma once
// The reading side of the code file: logical input streams opened by full
// name and element number. Absence is null; damage throws FilterException.
// Streams and folders keep their container alive (shared ownership), and a
// container never destroys a stream its caller holds.
#include <cstdint>
#include <memory>

#include "container/byte_streams.h"
#include "container/variant.h"

// A logical input stream; Read returns fewer bytes than asked only at its end.
class CF_InStream : public InStream {};

class CF_InStorage {
 public:
  virtual ~CF_InStorage() = default;
  // An absent property is the empty Variant.
  virtual Variant GetProperty(std::uint32_t id) = 0;
  virtual std::unique_ptr<CF_InStream> OpenStream(const char* name, std::uint32_t elementNumber) = 0;
};

class CF_EnumerableInStorage : public virtual CF_InStorage {
 public:
  class IdentifierReceiver {
   public:
    virtual ~IdentifierReceiver() = default;
    // False stops the enumeration.
    virtual bool Receive(const char* name, std::uint32_t elementNumber) = 0;
  };
  // Reports streams in directory order; false when the receiver stopped it.
  virtual bool EnumerateStreams(IdentifierReceiver& receiver) = 0;
};

// ReadAt's offset for "where the last read ended".
constexpr std::uint32_t kCF_AtCurrent = 0xFFFFFFFFu;

// The byte-level view of the code file that its logical streams read through.
class CF_Reader : public InStream {
 public:
  // Reads exactly count bytes at offset (0xFFFFFFFF: where the last read
  // ended); fewer is "The code file is corrupt".
  virtual std::uint32_t ReadAt(void* buffer, std::uint32_t count, std::uint32_t offset) = 0;
};
