#pragma once
// The byte stream interfaces every container layer moves bytes through: an
// input, an output and a position keeper, combined by virtual inheritance so
// that a file that reads and writes has one position.
#include <cstdint>

template <typename T>
class instream;
template <typename T>
class outstream;

template <>
class instream<void> {
 public:
  virtual ~instream() = default;
  // Fills at most count bytes and returns how many; 0 is the end.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
};

template <>
class outstream<void> {
 public:
  virtual ~outstream() = default;
  // Writes all count bytes or throws FilterException.
  virtual void Write(const void* buffer, std::uint32_t count) = 0;
};

class InStream : public instream<void> {};
class OutStream : public outstream<void> {};

// Origins of Seek.
constexpr std::uint32_t kSeekBegin = 0;
constexpr std::uint32_t kSeekCurrent = 1;
constexpr std::uint32_t kSeekEnd = 2;

class SeekMethod {
 public:
  virtual ~SeekMethod() = default;
  // Returns the new position; Seek(0, kSeekCurrent) asks for it.
  virtual std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) = 0;
};

class InFile : public virtual InStream, public virtual SeekMethod {};
class OutFile : public virtual OutStream, public virtual SeekMethod {};
class InOutFile : public virtual InFile, public virtual OutFile {};
