#pragma once
// The name of a data source (a disk file's path as UTF-16).
#include "container/string_bufer.h"

class NameOfData {
 public:
  NameOfData() = default;
  NameOfData(const NameOfData&) = delete;
  NameOfData& operator=(const NameOfData&) = delete;
  virtual ~NameOfData() = default;

  virtual const char16_t* GetName() const;
  // Takes the UTF-8 path; a path that is not valid UTF-8 leaves the name as it was.
  void SetName(const char* path);

 private:
  StringBufer<char16_t> m_Name;
};
