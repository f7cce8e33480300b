#pragma once
// The folder chooser (class 0xE1C) and the file-open chooser (class 0xE11),
// both with interface 0xE13: what the user picks comes from the answer
// provider; no answer is a cancel.
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/values/afile.h"
#include "host/values/pm_string.h"

constexpr PMIID kIID_FileChooser{0xE13};
constexpr ClassID kClass_FolderChooser{0xE1C};
constexpr ClassID kClass_OpenFileChooser{0xE11};

class IFileChooser : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FileChooser;
  // op3: runs the chooser; the picked files or folder go into files (which is
  // cleared first). Non-zero when the user picked something.
  virtual bool16 DoDialog(IPMUnknown* parent, SysFileList& files, bool16 allowMultiple, const PMString* title,
                          const PMString* prompt) = 0;
  // The file-open chooser's filter ("Book (*.indb)", "indb") and options (recorded).
  virtual void AddFilter(const PMString& description, const PMString& extension) = 0;
  virtual void SetOptions(std::uint32_t options) = 0;
};
