#pragma once
// Folders over the code file, as the writer lays them out (see
// container/cf_out_folder.h): a folder with prefix P reads its index stream
// P 0x02 once, at construction, and opens its sub-folders and member
// streams by name and element number. A missing or damaged index, a record
// cut short, and two records with the same (name, element number) or the
// same folder number are "The code file is corrupt". A folder keeps its
// container alive.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/cf_name_composer.h"
#include "import/reader/cf_in_storage.h"
#include "import/reader/small_list.h"

class CF_InFolder : public virtual CF_InStorage {
 public:
  // A new folder object owned by the caller, or null when the index has no
  // such entry.
  virtual std::unique_ptr<CF_InFolder> OpenFolder(const char* name, std::uint32_t elementNumber) = 0;
};

class CF_EnumerableInFolder : public virtual CF_InFolder, public CF_EnumerableInStorage {
 public:
  // Reports the folder's own member streams under their short names.
  bool EnumerateStreams(IdentifierReceiver& receiver) override = 0;
  // OpenFolder with the enumerable interface.
  virtual std::unique_ptr<CF_EnumerableInFolder> OpenEnumerableFolder(const char* name,
                                                                      std::uint32_t elementNumber) = 0;
  // The streams outside every folder.
  virtual std::unique_ptr<CF_EnumerableInStorage> GetUnfoldedStorage() = 0;
  // Reports every sub-folder in index order (names by bytes, then element
  // numbers as signed values).
  virtual bool EnumerateFolders(IdentifierReceiver& receiver) = 0;
};

class CF_InFolderImpl final : public CF_EnumerableInFolder {
 public:
  // Reads the folder's index at once (throws when it is missing or damaged).
  CF_InFolderImpl(std::shared_ptr<CF_EnumerableInStorage> container, std::string path);
  // The same for sub-folder `number` of the folder with prefix `parent`
  // (the name grammar of container/cf_name_composer.h).
  CF_InFolderImpl(std::shared_ptr<CF_EnumerableInStorage> container, std::string_view parent, std::uint32_t number);

  Variant GetProperty(std::uint32_t id) override;
  std::unique_ptr<CF_InStream> OpenStream(const char* name, std::uint32_t elementNumber) override;
  std::unique_ptr<CF_InFolder> OpenFolder(const char* name, std::uint32_t elementNumber) override;
  std::unique_ptr<CF_EnumerableInFolder> OpenEnumerableFolder(const char* name, std::uint32_t elementNumber) override;
  bool EnumerateStreams(IdentifierReceiver& receiver) override;
  std::unique_ptr<CF_EnumerableInStorage> GetUnfoldedStorage() override;
  bool EnumerateFolders(IdentifierReceiver& receiver) override;

  std::string_view GetPrefix() const {
    return m_LongPrefix.empty() ? std::string_view(m_ShortPrefix, m_ShortPrefixSize) : m_LongPrefix;
  }
  const std::shared_ptr<CF_EnumerableInStorage>& GetContainer() const { return m_Container; }
  // The folder number the index gives sub-folder (name, elementNumber);
  // false when it lists none. The node layer opens its folders in place
  // with it (CF_InFolderImpl(GetContainer(), GetPrefix(), number)).
  bool FindSubFolder(const char* name, std::uint32_t elementNumber, std::uint32_t& number) const;

 private:
  // A sub-folder's record: its name in m_SubFolderNames (NUL-ended there).
  struct SubFolder {
    std::uint32_t nameAt;
    std::uint32_t nameSize;
    std::uint32_t elementNumber;
    std::uint32_t number;
  };
  std::string_view NameOf(const SubFolder& f) const { return {m_SubFolderNames.data() + f.nameAt, f.nameSize}; }
  void ReadIndex();
  // The prefix, `mark` and `name` (the full name of a member, or with
  // kCF_IndexMark and no name the index's), in a buffer the folder keeps:
  // m_Short when they fit, else m_Name.
  const char* FullName(char mark, const char* name);

  std::shared_ptr<CF_EnumerableInStorage> m_Container;
  // In key order (names by bytes, then element numbers as signed values),
  // each key once; a folder lists a few, kept in place.
  SmallList<SubFolder, 4> m_SubFolders;
  SmallList<char, 64> m_SubFolderNames;
  std::string m_Name;
  char m_Short[64];
  // The prefix: in m_ShortPrefix when it fits (a folder is opened for
  // every run), else in m_LongPrefix.
  void SetPrefix(std::string_view parent, const char* tail, std::size_t tailSize);
  char m_ShortPrefix[48];
  std::uint32_t m_ShortPrefixSize = 0;
  std::string m_LongPrefix;
};

// The root folder (empty prefix) of a container.
std::unique_ptr<CF_EnumerableInFolder> CreateRootInFolder(std::shared_ptr<CF_EnumerableInStorage> container);
