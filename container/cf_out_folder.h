#pragma once
// Folders over the flat code file: a folder is a name prefix (see
// cf_name_composer.h) that composes the full names of its streams and the
// prefixes of its sub-folders. Its index stream (prefix 0x02, number 0)
// lists every sub-folder, in the order of the names' bytes and then of the
// element numbers as signed values:
//   u32 name length + 1, the name and a NUL, u32 element number,
//   u32 folder index (the hex part of the sub-folder's prefix).
// Folder indexes are 0, 1, 2, ... in order of first creation of each
// (name, element number). Every folder object of one prefix shares one child
// table (kept by the storage), so a folder created twice continues the
// first one's numbering. Close() on the success path; the index is written
// when the last open object of the folder closes.
#include <cstdint>
#include <memory>
#include <span>

#include "container/cf_ole_out_storage.h"
#include "container/cf_out_storage.h"

class CF_OutFolder : public virtual CF_OutStorage {
 public:
  // A new object for the sub-folder (name, elementNumber), owned by the caller.
  virtual std::unique_ptr<CF_OutFolder> CreateFolder(const char* name, std::uint32_t elementNumber) = 0;
  // Every child record (name, n) gets the folder index table[n]; sub-folders
  // already created keep their prefixes. An n outside the table throws.
  virtual void Renumber(std::span<const std::uint32_t> table) = 0;
  // Throws on a failed index write; a second Close does nothing. After it
  // the folder refuses new streams and sub-folders.
  virtual void Close() = 0;
};

class CF_OutFolderImpl final : public CF_OutFolder {
 public:
  // An object for the folder the storage has opened (its number there).
  CF_OutFolderImpl(std::shared_ptr<CF_OLEOutStorage> storage, std::uint32_t folder);
  CF_OutFolderImpl(const CF_OutFolderImpl&) = delete;
  CF_OutFolderImpl& operator=(const CF_OutFolderImpl&) = delete;
  // Writes nothing; an open folder leaves the storage failed.
  ~CF_OutFolderImpl() override;

  void SetProperty(std::uint32_t id, const Variant& value) override;
  std::unique_ptr<CF_OutStream> CreateStream(const char* name, std::uint32_t elementNumber,
                                             std::uint32_t compressMode) override;
  void RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                    std::uint32_t newNumber) override;
  std::unique_ptr<CF_OutFolder> CreateFolder(const char* name, std::uint32_t elementNumber) override;
  void Renumber(std::span<const std::uint32_t> table) override;
  void Close() override;

 private:
  void CheckOpen() const;

  std::shared_ptr<CF_OLEOutStorage> m_OutStorage;
  std::uint32_t m_Folder;
  bool m_Closed = false;
};

// The root folder (empty prefix) of a code file.
std::unique_ptr<CF_OutFolder> CreateRootFolder(std::shared_ptr<CF_OLEOutStorage> storage);
