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
#include "import/reader/cf_ole_in_stream.h"
#include "import/reader/small_list.h"

// A stream a folder opened for its caller, held in place when the folder's
// container is the code-file reader (a walk opens some fifty streams a
// paragraph), else on the heap. Empty when the folder has no such stream.
class CF_HeldStream {
 public:
  CF_HeldStream() = default;
  CF_HeldStream(const CF_HeldStream&) = delete;
  CF_HeldStream& operator=(const CF_HeldStream&) = delete;
  ~CF_HeldStream() { Reset(); }

  CF_InStream* get() const { return m_Stream; }
  // The stream as the code-file reader's stream, when it is one.
  CF_OLEInStream* Code() const { return m_Code; }
  explicit operator bool() const { return m_Stream != nullptr; }
  void Reset() {
    if (m_InPlace) {
      m_Code->~CF_OLEInStream();
    } else {
      delete m_Stream;
    }
    m_Stream = nullptr;
    m_Code = nullptr;
    m_InPlace = false;
  }

 private:
  friend class CF_InFolderImpl;
  CF_InStream* m_Stream = nullptr;
  CF_OLEInStream* m_Code = nullptr;
  bool m_InPlace = false;
  alignas(CF_OLEInStream) unsigned char m_Place[sizeof(CF_OLEInStream)];
};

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
    return m_LongPrefix.empty() ? std::string_view(m_Short, m_ShortPrefixSize) : m_LongPrefix;
  }
  const std::shared_ptr<CF_EnumerableInStorage>& GetContainer() const { return m_Container; }
  // Sub-folder `number` of parent (as the constructor above).
  CF_InFolderImpl(const CF_InFolderImpl& parent, std::uint32_t number);
  CF_InFolderImpl(const CF_InFolderImpl&) = delete;
  CF_InFolderImpl& operator=(const CF_InFolderImpl&) = delete;

  // OpenStream into out (emptied first; empty when there is no such stream).
  void OpenStreamIn(CF_HeldStream& out, const char* name, std::uint32_t elementNumber) {
    OpenIn(out, kCF_MemberMark, name ? std::string_view(name) : std::string_view(), elementNumber);
  }
  // The same for a name whose length the caller knows (no NUL in it).
  void OpenStreamIn(CF_HeldStream& out, std::string_view name, std::uint32_t elementNumber) {
    OpenIn(out, kCF_MemberMark, name, elementNumber);
  }
  // The folder number the index gives sub-folder (name, elementNumber);
  // false when it lists none. The node layer opens its folders in place
  // with it (CF_InFolderImpl(*this, number)).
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
  // The member `name` (kCF_MemberMark) or the index (kCF_IndexMark, no name).
  void OpenIn(CF_HeldStream& out, char mark, std::string_view name, std::uint32_t elementNumber);
  // The prefix, `mark` and `name` (the full name of a member, or with
  // kCF_IndexMark and no name the index's), NUL-ended in a buffer the
  // folder keeps: m_Short when they fit, else m_Name.
  std::string_view FullName(char mark, std::string_view name);

  std::shared_ptr<CF_EnumerableInStorage> m_Container;
  CF_OLEInStorage* m_Code = nullptr;  // m_Container, when it is the code-file reader
  // In key order (names by bytes, then element numbers as signed values),
  // each key once; a folder lists a few, kept in place.
  SmallList<SubFolder, 4> m_SubFolders;
  SmallList<char, 64> m_SubFolderNames;
  // The record after the one found last in a long list: a walk asks for
  // numbered folders in order ("Paragraph[]/" 0, 1, ...), and that record is
  // tried before the search (keys are unique, so a match is the answer).
  mutable std::uint32_t m_NextFound = 0;
  std::string m_Name;
  // The prefix, at the start of m_Short when it fits kShortPrefix bytes (a
  // folder is opened for every run, and a member's name is then composed
  // after it without copying it), else in m_LongPrefix.
  static constexpr std::size_t kShortPrefix = 48;
  char m_Short[64];
  void SetPrefix(std::string_view parent, const char* tail, std::size_t tailSize);
  std::uint32_t m_ShortPrefixSize = 0;
  std::string m_LongPrefix;
};

// The root folder (empty prefix) of a container.
std::unique_ptr<CF_EnumerableInFolder> CreateRootInFolder(std::shared_ptr<CF_EnumerableInStorage> container);
