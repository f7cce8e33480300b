#pragma once
// The code file writer: all logical streams of a container in the one OLE
// stream "QuillonCodeFile" of the storage "QuillonTextAndCode", with the
// version property set beside it. Layout (little-endian, no padding):
//   u32 entry count, u32 directory offset,
//   the chunks and chunk lists of every stream in the order written,
//   the directory (13 bytes per stream: name id, element number, compressed
//   flag, chunk-list offset; element numbers ascending as signed values,
//   then name ids), u32 count and the names {u16 length, bytes, u32 id}
//   ordered by HashName, then by bytes.
//
// It is always held by shared_ptr: its streams and folders keep it alive,
// and it never deletes what a caller holds. Finish() completes the file:
// it writes the property set, the index of every folder still open, closes
// every stream still open (whose handle then refuses writes), then writes
// the directory, the names and the header. A storage that a stream or
// folder was given up on without its Close, or whose writing failed, is
// failed: Finish throws "The code file is incomplete".
//
// The folder layer keeps its child tables here, one per folder prefix, so
// every folder object of one prefix continues the same table; a folder's
// index stream is written when its last open object closes (written again,
// replacing the earlier one, when the folder is opened and closed again).
//
// A container has hundreds of thousands of streams and folders, so nothing
// here costs a node or a string per stream: a folder is a number (its
// parent's number and its hex index), a name made in a folder is (folder,
// text) with the text kept once for every folder, and a name given whole is
// its bytes, side by side with the texts. Hashes are of the full name bytes
// either way (a folder keeps the state after its prefix), so the two kinds
// of one name meet in the one index.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "container/cf_out_container.h"
#include "container/cf_out_storage.h"
#include "container/cf_spill_file.h"
#include "container/cf_table.h"
#include "container/flat_index.h"
#include "container/ole_storage.h"
#include "container/property_set.h"

class CF_OLEOutStream;
struct CF_StreamBuffers;

class CF_OLEOutStorage final : public CF_OutStorage, public std::enable_shared_from_this<CF_OLEOutStorage> {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // What the tables of names, records, folders and children keep in memory
  // at most; the rest waits in a temporary file (cf_table.h). An export asks
  // for recent entries nearly only, so a larger budget saves it next to no
  // reads (8 MiB: the same writes, a few thousand fewer reads at the finish).
  static constexpr std::size_t kTableBudget = std::size_t{2} << 20;

  // Creates "QuillonCodeFile" in the storage at once. Without compression
  // every stream is stored, whatever mode it asks for (the export's choice).
  static std::shared_ptr<CF_OLEOutStorage> Create(const OLEStorage& storage, bool compressionAllowed,
                                                  std::size_t tableBudget = kTableBudget);
  CF_OLEOutStorage(const CF_OLEOutStorage&) = delete;
  CF_OLEOutStorage& operator=(const CF_OLEOutStorage&) = delete;
  // Writes nothing: without Finish the code file has no valid header.
  ~CF_OLEOutStorage() override;

  void SetProperty(std::uint32_t id, const Variant& value) override;
  std::unique_ptr<CF_OutStream> CreateStream(const char* fullName, std::uint32_t elementNumber,
                                             std::uint32_t compressMode) override;
  void RenameStream(const char* oldName, std::uint32_t oldNumber, const char* newName,
                    std::uint32_t newNumber) override;

  // Throws on failure (and the storage is failed); a second call after a
  // good one does nothing. Releases the OLE stream and storage.
  void Finish();
  bool IsFinished() const { return m_Finished; }
  // Also when the temporary file failed: its blocks stayed in memory.
  bool IsFailed() const { return m_Failed || m_Spill.Failed(); }
  // Whether the tables have used the temporary file yet, and what of them
  // is in memory now.
  bool HasSpilled() const { return m_Spill.Created(); }
  std::size_t TableBytesInMemory() const {
    return m_Names.ResidentBytes() + m_NameFlags.ResidentBytes() + m_Records.ResidentBytes() +
           m_Folders.ResidentBytes() + m_Children.ResidentBytes();
  }
  // The room the indexes of large folders' children and sub-folders hold now.
  std::size_t FolderIndexBytes() const { return 8 * (m_ChildIndex.SlotCount() + m_FolderIndex.SlotCount()); }

  // For the streams.
  // Appends length bytes to the code file and returns their offset; with
  // length 0 it only tells the current end.
  std::uint32_t WriteChunk(const void* data, std::uint32_t length);
  // The stream's mode and chunk list go to its record.
  void StreamClosed(CF_OLEOutStream& stream) noexcept;
  // A stream destroyed without its Close; never throws.
  void StreamAbandoned(CF_OLEOutStream& stream) noexcept;
  void MarkFailed() noexcept { m_Failed = true; }
  // An open stream's buffers, used again by the next stream.
  std::unique_ptr<CF_StreamBuffers> LendBuffers();
  void TakeBackBuffers(std::unique_ptr<CF_StreamBuffers> buffers) noexcept;

  // For the folder layer (cf_out_folder.h): a folder is its number here;
  // every call on an open folder object names it.
  std::uint32_t OpenRootFolder();
  // The sub-folder (name, number) of the folder: its folder index is the
  // one the child already has, else the number of children before it.
  std::uint32_t OpenSubFolder(std::uint32_t folder, const char* name, std::uint32_t elementNumber);
  std::unique_ptr<CF_OutStream> CreateFolderStream(std::uint32_t folder, const char* name,
                                                   std::uint32_t elementNumber, std::uint32_t compressMode);
  void RenameFolderStream(std::uint32_t folder, const char* oldName, std::uint32_t oldNumber, const char* newName,
                          std::uint32_t newNumber);
  // Every child (name, n) of the folder gets table[n] (n as a signed index).
  void RenumberFolder(std::uint32_t folder, std::span<const std::uint32_t> table);
  // The last open object of the folder writes its index stream.
  void FolderClosed(std::uint32_t folder);
  // A folder destroyed without its Close; never throws.
  void FolderAbandoned(std::uint32_t folder) noexcept;

 private:
  // A name as asked for: made in a folder (folder, text, and the member's
  // bytes, or kIndexText for the folder's index) or given whole (folder
  // kNone, bytes the full name); hash is of the full name bytes.
  struct NameKey {
    std::uint32_t folder;
    std::uint32_t text;
    std::string_view bytes;
    std::uint64_t hash;
  };
  static constexpr std::uint32_t kIndexText = 0xFFFFFFFEu;
  // A record: a directory entry of a name, kept from the stream's creation.
  struct RecordData {
    std::uint32_t elementNumber;
    std::uint32_t chunkListOffset;
    std::uint8_t compressMode;
    std::uint8_t flags;
  };
  enum RecordFlags : std::uint8_t {
    kRecordIndex = 1,  // a folder index, which a rewrite replaces
    kRecordOpen = 2,   // its stream is open
    kRecordGone = 4,   // renamed away: not in the directory, its key free
    kRecordHere = 8,   // the slot holds a record
  };
  // Nearly every name has one record, under one element number, so a name's
  // first record lives in the name (24 bytes for both, instead of 33 apart);
  // its record id is the name id. A name's further records are kept in
  // m_Records, with ids from kMoreRecords up.
  static constexpr std::uint32_t kMoreRecords = 0x80000000u;
  struct Name {
    std::uint32_t folder;  // kNone: the text is the full name
    std::uint32_t text;    // the member's text, or kIndexText
    std::uint32_t next;    // the folder's name before it
    RecordData first;      // flags 0: no record yet
  };
  enum NameFlags : std::uint8_t { kNameUsed = 1, kNameHasMore = 2 };
  struct Record {
    std::uint32_t name;
    RecordData data;
  };
  static_assert(sizeof(Name) == 24 && sizeof(Record) == 16);
  // A folder finds its names, children and sub-folders by walking its own
  // short lists (newest first, so recently made and in the cache) while they
  // hold at most kShortList entries, and through the storage's indexes past
  // that; nearly every folder of a container stays below.
  static constexpr std::uint32_t kShortList = 8;
  struct Folder {
    std::uint32_t parent;  // kNone for the root
    std::uint32_t index;   // its hex part in the parent's prefix
    std::uint32_t prefixLength;
    std::uint32_t openObjects = 0;
    std::uint32_t firstChild = kNone;  // the child table
    std::uint32_t childCount = 0;
    std::uint32_t firstSub = kNone;  // the sub-folders made
    std::uint32_t nextSibling = kNone;
    std::uint32_t firstName = kNone;  // the names made in the folder
    // Only ever held against kShortList, so they stop at 0xFFFF (a folder
    // is 40 bytes, and a container has hundreds of thousands).
    std::uint16_t subCount = 0;
    std::uint16_t nameCount = 0;
  };
  static_assert(sizeof(Folder) == 40);
  static void CountUp(std::uint16_t& count) {
    if (count < 0xFFFF) ++count;
  }
  struct Child {
    std::uint32_t folder;
    std::uint32_t text;
    std::uint32_t elementNumber;
    std::uint32_t index;  // the folder index the child maps to
    std::uint32_t next;
  };

  CF_OLEOutStorage(const OLEStorage& storage, bool compressionAllowed, std::size_t tableBudget);
  void CheckWritable() const;

  std::string_view TextOf(std::uint32_t id) const {
    return std::string_view(m_TextBytes.data() + m_TextStarts[id], m_TextStarts[id + 1] - m_TextStarts[id]);
  }
  std::uint32_t AddText(std::string_view bytes);
  std::uint32_t InternText(std::string_view bytes);

  NameKey WholeKey(std::string_view fullName) const;
  // The key of a member of the folder; a member text holding a mark byte
  // is composed whole in scratch, so every name has one form of each kind.
  NameKey MemberKey(std::uint32_t folder, const char* name, std::string& scratch);
  NameKey IndexKey(std::uint32_t folder) const;
  std::size_t KeyLength(const NameKey& key) const;
  void AppendPrefix(std::string& out, std::uint32_t folder) const;
  void AppendKeyName(std::string& out, const NameKey& key) const;
  void AppendName(std::string& out, std::uint32_t name) const;
  std::string PrintableKey(const NameKey& key, std::size_t limit = std::string::npos) const;
  // The hash state after the folder's prefix bytes, which its names continue.
  // Not kept per folder: the folders asked for keep to a few at a time, so
  // a small cache by folder number holds them, each made from its nearest
  // ancestor there.
  std::uint64_t FolderHash(std::uint32_t folder) const {
    const CachedHash& cached = m_HashCache[folder % kCachedHashes];
    return cached.folder == folder ? cached.hash : FolderHashMissed(folder);
  }
  std::uint64_t FolderHashMissed(std::uint32_t folder) const;
  bool SameName(std::uint32_t name, const NameKey& key) const;
  std::uint64_t HashOfName(std::uint32_t name) const;
  bool NamesIndexed(const NameKey& key) const {
    return m_AllNamesIndexed || key.folder == kNone || m_Folders[key.folder].nameCount > kShortList;
  }
  // Before the first name given whole, every name goes to the index, so the
  // two kinds of one name meet there.
  void IndexAllNames();
  std::uint32_t FindName(const NameKey& key);
  // The id of the name, entered when new (then *created is set).
  std::uint32_t NameId(const NameKey& key, bool* created = nullptr);

  // The record of (name, number), or kNone; withGone: also one renamed away.
  std::uint32_t FindRecord(std::uint32_t name, std::uint32_t elementNumber, bool withGone = false) const;
  // A record for a key no live record has: the one it had before, or a new one.
  std::uint32_t PlaceRecord(std::uint32_t name, const RecordData& record);
  bool IsRecord(std::uint32_t r) const {
    return r < kMoreRecords ? r < m_Names.size() && (m_Names[r].first.flags & kRecordHere)
                            : r - kMoreRecords < m_Records.size();
  }
  RecordData& RecordAt(std::uint32_t r) { return r < kMoreRecords ? m_Names[r].first : m_Records[r - kMoreRecords].data; }
  const RecordData& RecordAt(std::uint32_t r) const {
    return r < kMoreRecords ? m_Names[r].first : m_Records[r - kMoreRecords].data;
  }
  // The record r and its name, or null (when r is no record, or its block
  // cannot be read back: then the storage is failed); never throws.
  RecordData* TryRecordAt(std::uint32_t r, std::uint32_t* name) noexcept;
  std::uint32_t NameOfRecord(std::uint32_t r) const {
    return r < kMoreRecords ? r : m_Records[r - kMoreRecords].name;
  }
  std::unique_ptr<CF_OLEOutStream> NewStream(const NameKey& key, std::uint32_t elementNumber,
                                             std::uint32_t compressMode, bool isIndex);
  void Rename(const NameKey& oldKey, std::uint32_t oldNumber, const NameKey& newKey, std::uint32_t newNumber);
  void AddOpen(CF_OLEOutStream& stream);
  void RemoveOpen(CF_OLEOutStream& stream) noexcept;

  std::uint32_t OpenFolder(std::uint32_t parent, std::uint32_t index);
  // Enters the children and sub-folders of a large folder in the indexes
  // (when it opens again), or takes them out (when its last object closes).
  void IndexFolder(std::uint32_t folder, bool enter);
  void WriteFolderIndex(std::uint32_t folder);
  // Returns the entry count and the directory's offset.
  std::pair<std::uint32_t, std::uint32_t> WriteDirectory();
  // After WriteDirectory: the names follow the directory in the file.
  void WriteNames();

  // Before the tables, which keep blocks in it.
  CF_SpillFile m_Spill;
  std::optional<OLEStorage> m_Storage;
  PropertySet m_Properties;
  std::unique_ptr<CF_OutContainer> m_Container;

  // Texts side by side: member names, child names (both kept once, found
  // through m_TextIndex) and the full names given whole (one each).
  std::string m_TextBytes;
  std::vector<std::uint32_t> m_TextStarts{0};
  CF_FlatIndex m_TextIndex;

  CF_Table<Name> m_Names;  // by name id, in the order of first use
  CF_Table<std::uint8_t> m_NameFlags;
  CF_FlatIndex m_NameIndex;  // by the full name's hash: names given whole, of large folders, or all
  bool m_AllNamesIndexed = false;
  std::uint32_t m_UsedNameCount = 0;

  // A name's records past its first, in the order made, found through
  // m_MoreRecords; the stored order is made once, at Finish.
  CF_Table<Record> m_Records;
  CF_FlatIndex m_MoreRecords;  // by (name, element number)
  std::vector<CF_OLEOutStream*> m_Open;

  CF_Table<Folder> m_Folders;
  static constexpr std::uint32_t kCachedHashes = 256;
  struct CachedHash {
    std::uint32_t folder = kNone;
    std::uint64_t hash = 0;
  };
  mutable std::vector<CachedHash> m_HashCache = std::vector<CachedHash>(kCachedHashes);
  mutable std::vector<std::uint32_t> m_HashPath;
  CF_FlatIndex m_FolderIndex;  // sub-folders of large folders, by (parent, index)
  std::uint32_t m_Root = kNone;
  CF_Table<Child> m_Children;
  CF_FlatIndex m_ChildIndex;  // children of large folders, by (folder, text, element number)

  std::vector<std::unique_ptr<CF_StreamBuffers>> m_SpareBuffers;
  std::string m_KeyScratch[2];
  std::vector<Child> m_ChildScratch;
  mutable std::string m_NameScratch[2];
  std::size_t m_RunBytes;  // the name table sorted in runs of this size
  bool m_CompressionAllowed;
  bool m_Finished = false;
  bool m_Failed = false;
  bool m_Released = false;  // Finish has begun to free the tables
};
