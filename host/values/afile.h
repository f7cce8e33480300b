#pragma once
// The host's file object and file list as the plug-ins use them. Every
// operation works on the native path of its IDFile and does nothing outside
// the jail (path_rules.h); nothing throws.
#include <cstdint>
#include <vector>

#include "host/values/base_types.h"
#include "host/values/id_file.h"

namespace adobe::afl {

class AFile {
 public:
  enum Attribute : std::int32_t { kReadOnly = 1, kDirectory = 2 };

  explicit AFile(const IDFile& file) : m_File(file) {}
  // Deletes the file now when DeleteOnDestroy was asked (quietly: a failure is only not done).
  ~AFile();
  AFile(const AFile&) = delete;
  AFile& operator=(const AFile&) = delete;

  // The host's rules: not empty, absolute, no component with <>"|?* or a control character.
  bool HasValidPath() const;
  bool Exists() const;  // a file or a folder
  bool GetAttribute(std::int32_t attribute) const;
  // The folder; with recursive, the folders above it too. True when it exists afterwards.
  bool MakeDirectory(bool recursive = false) const;
  // A file, or an empty folder. True when it is gone.
  bool Delete() const;
  void DeleteOnDestroy(bool on) { m_DeleteOnDestroy = on; }
  const IDFile& GetIDFile() const { return m_File; }

 private:
  IDFile m_File;
  bool m_DeleteOnDestroy = false;
};

}  // namespace adobe::afl

// The files a chooser gave.
class SysFileList {
 public:
  void Append(const IDFile& file) { m_Files.push_back(file); }
  std::int32_t Length() const { return static_cast<std::int32_t>(m_Files.size()); }
  // Null past the end.
  const IDFile* GetNthFile(std::int32_t n) const {
    return n >= 0 && n < Length() ? &m_Files[static_cast<std::size_t>(n)] : nullptr;
  }
  void Clear() { m_Files.clear(); }

 private:
  std::vector<IDFile> m_Files;
};
