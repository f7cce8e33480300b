#pragma once
// The code-file writer's temporary file: table blocks that no longer fit its
// memory budget go out here and come back when asked for. Created on first
// use in the temporary folder (exclusively, through sh_FileName) and removed
// when the object goes or at Remove(). Nothing here throws: a failure is
// kept (Failed()), the caller keeps its bytes in memory and the storage it
// belongs to is failed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cfb {
class FileIo;
}

class CF_SpillFile {
 public:
  CF_SpillFile();
  CF_SpillFile(const CF_SpillFile&) = delete;
  CF_SpillFile& operator=(const CF_SpillFile&) = delete;
  ~CF_SpillFile();

  // Room for count bytes past everything handed out so far.
  std::uint64_t Allocate(std::size_t count) {
    const std::uint64_t at = m_End;
    m_End += count;
    return at;
  }
  // False on failure, and Failed() from then on: no more writes (what was
  // written before still reads back).
  bool Write(std::uint64_t offset, const void* data, std::size_t count) noexcept;
  bool Read(std::uint64_t offset, void* data, std::size_t count) noexcept;
  bool Failed() const { return m_Failed; }
  // Whether the file was ever made (it may be gone again).
  bool Created() const { return m_Made; }
  // Closes and deletes the file; later calls fail.
  void Remove() noexcept;

 private:
  bool Open() noexcept;

  std::string m_Path;
  std::unique_ptr<cfb::FileIo> m_File;
  std::uint64_t m_End = 0;
  bool m_Failed = false;
  bool m_Removed = false;
  bool m_Made = false;
};
