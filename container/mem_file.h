#pragma once
// Files in memory. A MemFile is one growing buffer with one position for
// writing and reading back. Sizes and positions are 32-bit: a seek from the
// beginning takes its offset as the unsigned position; a seek from the
// current position or the end to outside 0..0xFFFFFFFF, or a write that
// would end past it, throws instead of wrapping. Bytes between the old end
// and a write past it are 0.
#include <cstdint>

#include "container/array_obj_keeper.h"
#include "container/byte_streams.h"

class MemSeekMethod : public virtual SeekMethod {
 public:
  // Any origin but 0, 1 and 2 leaves the position.
  std::uint32_t Seek(std::int32_t offset, std::uint32_t origin) override;
  virtual std::uint32_t GetSize() const = 0;

 protected:
  std::uint32_t Position() const { return m_Position; }
  void SetPosition(std::uint32_t position) { m_Position = position; }

 private:
  std::uint32_t m_Position = 0;
};

class MemInFile : public InFile, public virtual MemSeekMethod {
 public:
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  virtual const char* GetData() const = 0;
};

class MemOutFile : public OutFile, public virtual MemSeekMethod {
 public:
  MemOutFile();
  void Write(const void* buffer, std::uint32_t count) override;
  virtual char* GetData();
  // Cuts the buffer and the size to the position.
  virtual void Truncate();
  std::uint32_t GetSize() const override;

 protected:
  const char* Bytes() const { return m_Buffer.Get(); }

 private:
  ArrayObjKeeper<char> m_Buffer;
  std::uint64_t m_Capacity = 2;
  std::uint64_t m_Size = 0;
};

class MemFile : public MemInFile, public MemOutFile {
 public:
  MemFile() = default;
  const char* GetData() const override { return Bytes(); }
  using MemOutFile::GetData;
};
