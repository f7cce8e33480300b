/*
 * Walks one folder: FindFirst opens a search on the folder kept by SetFolder, and FindNext steps
 * through it until it runs out. Both pass a found entry through Take, which turns its bare name
 * into a full path.
 */
#include "container/win_file_system_iterator.h"

#include <string>

#include "host/values/file_utils.h"

void WinFileSystemIterator::SetFolder(const IDFile& folder) { m_Folder = folder; }

// Joined from the raw bytes of the name, so a name that is not UTF-8 still
// names its file.
void WinFileSystemIterator::Take(const win::FoundEntry& entry, IDFile& out) const {
  std::string path = m_Folder.GetPath();
  // The root already ends in the separator: "/" and "a" give "/a", while "/docs" and "a" give
  // "/docs/a".
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += entry.name;
  out.SetPath(std::move(path));
}

bool WinFileSystemIterator::FindFirst(IDFile& out, PMString pattern) {
  m_Pattern = std::move(pattern);
  m_Count = 0;
  m_Search.Close();
  if (m_Folder.IsEmpty()) return false;
  win::FoundEntry entry;
  if (!m_Search.First(m_Folder.GetPath() + m_Pattern.GetPlatformString(), &entry)) return false;
  Take(entry, out);
  m_Count = 1;
  return true;
}

bool WinFileSystemIterator::FindNext(IDFile& out) {
  // Once a scan has run out, further calls keep returning false and the count stays.
  if (!m_Search.IsOpen()) return false;
  win::FoundEntry entry;
  if (!m_Search.Next(&entry)) {
    m_Search.Close();
    return false;
  }
  Take(entry, out);
  ++m_Count;
  return true;
}

bool WinFileSystemIterator::IsDirectory(const IDFile& file) { return FileUtils::IsDirectory(file) != kFalse; }
