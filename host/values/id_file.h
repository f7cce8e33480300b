#pragma once
// A file path: POSIX, UTF-8, '/' separators.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/values/pm_string.h"

class IDFile {
 public:
  IDFile() = default;
  // A path as the plug-ins build it, made native (path_rules.h); empty when refused.
  explicit IDFile(const PMString& path);
  explicit IDFile(const char* utf8Path) : m_Path(utf8Path ? utf8Path : "") {}
  explicit IDFile(std::string utf8Path) : m_Path(std::move(utf8Path)) {}

  // An 8-bit name of `length` bytes, the terminating NUL counted; the name
  // also ends at an earlier NUL.
  void SetXString(const char* bytes, std::int32_t length);
  void SetPath(std::string utf8Path) { m_Path = std::move(utf8Path); }

  const std::string& GetPath() const { return m_Path; }  // UTF-8
  PMString GetString() const { return PMString::FromUtf8(m_Path); }
  PMString GetFileName() const;   // last component; empty for "" and for a path ending in '/'
  PMString GetExtension() const;  // after the file name's last '.', without it; may be empty
  IDFile GetParent() const;       // the folder, without the trailing '/'; empty when none
  bool IsEmpty() const { return m_Path.empty(); }

  friend bool operator==(const IDFile&, const IDFile&) = default;

 private:
  std::string m_Path;
};
