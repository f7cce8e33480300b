#pragma once
// A scan of the entries of one folder that match a wildcard pattern, one
// entry at a time. Callers hold the concrete iterator; the interface is not
// deleted through, so its destructor is protected.
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

class FileSystemIterator {
 public:
  virtual void SetFolder(const IDFile& folder) = 0;
  virtual bool FindFirst(IDFile& out, PMString pattern) = 0;
  virtual bool FindNext(IDFile& out) = 0;
  virtual bool IsDirectory(const IDFile& file) = 0;

 protected:
  FileSystemIterator() = default;
  FileSystemIterator(const FileSystemIterator&) = default;
  FileSystemIterator& operator=(const FileSystemIterator&) = default;
  ~FileSystemIterator() = default;
};
