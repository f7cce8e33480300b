#pragma once
// The folder scan over the OS folder search (platform/win/file_search.h).
// The search text is the folder's path with the pattern appended as it
// stands, so a pattern starts with the separator: "/*.indd", "/*". Entries
// come in the search's fixed order, "." and ".." included when the pattern
// matches them, and a scan is not capped: every matching entry is returned.
// An empty folder is refused rather than taken for the root.
#include <cstdint>

#include "container/file_system_iterator.h"
#include "platform/win/file_search.h"

class WinFileSystemIterator final : public FileSystemIterator {
 public:
  WinFileSystemIterator() = default;
  WinFileSystemIterator(const WinFileSystemIterator&) = delete;
  WinFileSystemIterator& operator=(const WinFileSystemIterator&) = delete;
  ~WinFileSystemIterator() = default;

  // Keeps a copy; an open search stays open until the next FindFirst.
  void SetFolder(const IDFile& folder) override;
  // Closes any open search and starts a new one. On a find, out becomes the
  // folder joined with the entry's name; otherwise out is left as it was.
  bool FindFirst(IDFile& out, PMString pattern) override;
  // The next entry; false (and the search closed) when there is none.
  bool FindNext(IDFile& out) override;
  bool IsDirectory(const IDFile& file) override;

  // Entries returned by the current scan.
  std::uint32_t Count() const { return m_Count; }

 private:
  void Take(const win::FoundEntry& entry, IDFile& out) const;

  std::uint32_t m_Count = 0;
  IDFile m_Folder;
  PMString m_Pattern;
  win::FileSearch m_Search;
};
