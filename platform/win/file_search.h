#pragma once
// The folder search of the OS stand-in (the host's FindFirstFile/FindNextFile).
// A search text is a folder path followed by '/' and a wildcard pattern for
// the names in it: '*' stands for any run of characters, '?' for exactly one,
// letters match regardless of case (ASCII and Latin-1) and a trailing ".*"
// also matches a name without an extension, so "*.*" lists everything. The
// folder's entries "." and ".." are listed like any other name that matches.
// Entries come in a fixed order: ".", "..", then by name regardless of case,
// names differing only in case by their bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// name and pattern are UTF-8; bytes that are not UTF-8 only match themselves
// (or a wildcard).
bool MatchesWildcard(std::string_view name, std::string_view pattern);

struct FoundEntry {
  std::string name;  // the entry's name in its folder, as the file system spells it
  bool isFolder = false;
};

class FileSearch {
 public:
  FileSearch() = default;
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch() = default;

  // Closes any open search and lists the folder of searchText (the part up to
  // its last '/'; without one, the current folder). True with the first
  // matching entry in *out; false when the folder cannot be read or nothing
  // matches, and then no search stays open.
  bool First(std::string_view searchText, FoundEntry* out);
  // The next matching entry; false when there is none or no search is open.
  bool Next(FoundEntry* out);
  void Close();
  bool IsOpen() const { return m_Open; }

 private:
  std::vector<FoundEntry> m_Entries;
  std::size_t m_Next = 0;
  bool m_Open = false;
};

}  // namespace win
