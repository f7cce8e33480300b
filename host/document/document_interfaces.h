#pragma once
// Interfaces of the document object (the database's root UID).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

// 0xE02
class IDocument : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Document;
  virtual void GetName(PMString& name) const = 0;
  // Empty for a document never saved.
  virtual IDFile GetFile() const = 0;
  virtual bool16 IsModified() const = 0;
  // Slot 4, the import's and the compare tool's "save to a file": writes
  // the document as it is now into file, through a command (which the fault
  // injector can fail); its own file, name and modified flag stay, and it
  // stays open, so a later open of that file gives a new document.
  virtual ErrorCode SaveACopy(const IDFile& file) const = 0;
  // Saves into file, which becomes the document's file and name.
  virtual ErrorCode SaveAs(const IDFile& file) = 0;
  // Slot 16: renames the document through a command (logged, failable; a
  // failure keeps the name and sets the global error code).
  virtual void SetName(const PMString& name) = 0;
  // Operation 17: the document object's own ref.
  virtual UIDRef GetDocumentRef() const = 0;
};

// 0x2201: the document-level object, the same object as the document.
class IDocumentObject : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocumentObject;
};

// 0x238
class IStoryList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StoryList;
  virtual std::int32_t GetStoryCount() const = 0;            // operation 7
  virtual UIDRef GetNthStoryUIDRef(std::int32_t n) const = 0;  // operation 10; an empty ref out of range
};
