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
#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "container/cf_name_composer.h"
#include "container/cf_out_container.h"
#include "container/cf_out_storage.h"
#include "container/ole_storage.h"
#include "container/property_set.h"

class CF_OLEOutStream;
struct CF_StreamBuffers;

class CF_OLEOutStorage final : public CF_OutStorage,
                               public CF_Writer,
                               public std::enable_shared_from_this<CF_OLEOutStorage> {
 public:
  // Creates "QuillonCodeFile" in the storage at once. Without compression
  // every stream is stored, whatever mode it asks for (the export's choice).
  static std::shared_ptr<CF_OLEOutStorage> Create(const OLEStorage& storage, bool compressionAllowed);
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
  bool IsFailed() const { return m_Failed; }

  // CF_Writer, for the streams.
  void RegisterClosedStream(const CF_StreamEntry& entry) override;
  std::uint32_t WriteChunk(const void* data, std::uint32_t length) override;
  // A stream destroyed without its Close; never throws.
  void StreamAbandoned(const CF_OLEOutStream& stream) noexcept;
  void MarkFailed() noexcept { m_Failed = true; }
  // An open stream's buffers, used again by the next stream.
  std::unique_ptr<CF_StreamBuffers> LendBuffers();
  void TakeBackBuffers(std::unique_ptr<CF_StreamBuffers> buffers) noexcept;

  // The folder layer's child tables, by folder prefix; a folder object
  // keeps the table of its prefix (it stays where it is while the storage
  // lives) so nothing is looked up by name again.
  using ChildKey = CF_ChildKey;
  struct FolderState {
    std::map<ChildKey, std::uint32_t> children;  // to the folder index
    std::uint32_t openObjects = 0;
  };
  FolderState& FolderOpened(const std::string& prefix);
  // The folder index of (name, number) in the folder: the one it already
  // has, else the number of children before it.
  std::uint32_t AddFolderChild(FolderState& state, const char* name, std::uint32_t elementNumber);
  // Every child (name, n) of the folder gets table[n] (n as a signed index).
  void RenumberFolder(FolderState& state, std::span<const std::uint32_t> table);
  // The last open object of the folder writes its index stream.
  void FolderClosed(const std::string& prefix, FolderState& state);
  // A folder destroyed without its Close; never throws.
  void FolderAbandoned(FolderState& state) noexcept;

 private:
  struct Key {
    std::uint32_t nameId;
    std::uint32_t elementNumber;
    std::uint64_t Packed() const { return (static_cast<std::uint64_t>(nameId) << 32) | elementNumber; }
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
      const auto ea = static_cast<std::int32_t>(a.elementNumber);
      const auto eb = static_cast<std::int32_t>(b.elementNumber);
      return ea != eb ? ea < eb : a.nameId < b.nameId;
    }
  };
  struct Record {
    CF_StreamEntry entry;
    CF_OLEOutStream* open = nullptr;  // the caller's stream while it is open
    bool isIndex = false;             // a folder index, which a rewrite replaces
    bool replaced = false;            // a rewritten index or a renamed stream: not in the directory
  };
  static constexpr std::uint32_t kNoRecord = 0xFFFFFFFFu;
  // Open addressing: (hash, value) pairs, never erased, so hundreds of
  // thousands of streams and names cost no node each. A slot is 8 bytes (32
  // bits of the mixed hash, which also places it, and value + 1; 0 is
  // empty), so the table of a large code file stays small for the cache.
  class FlatIndex {
   public:
    // The value of the pair with this hash for which same(value) holds.
    template <class Same>
    std::uint32_t* Find(std::uint64_t hash, const Same& same) {
      if (m_Slots.empty()) return nullptr;
      const std::uint32_t tag = Mix(hash);
      const std::size_t mask = m_Slots.size() - 1;
      for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
        Slot& slot = m_Slots[i];
        if (slot.valuePlusOne == 0) return nullptr;
        if (slot.tag == tag && same(slot.valuePlusOne - 1)) {
          m_Found = slot.valuePlusOne - 1;
          m_FoundSlot = &slot;
          return &m_Found;
        }
      }
    }
    // Gives the pair last found (by Find) this value.
    void SetFound(std::uint32_t value) { m_FoundSlot->valuePlusOne = value + 1; }
    // The caller has made sure no such pair is there; value below 0xFFFFFFFF.
    void Add(std::uint64_t hash, std::uint32_t value);
    void Clear() {
      m_Slots = std::vector<Slot>();
      m_Used = 0;
      m_FoundSlot = nullptr;
    }

   private:
    struct Slot {
      std::uint32_t tag = 0;
      std::uint32_t valuePlusOne = 0;
    };
    static std::uint32_t Mix(std::uint64_t h) {
      h ^= h >> 33;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 33;
      return static_cast<std::uint32_t>(h);
    }
    void Place(const Slot& slot);
    std::vector<Slot> m_Slots;
    std::size_t m_Used = 0;
    std::uint32_t m_Found = 0;
    Slot* m_FoundSlot = nullptr;
  };
  CF_OLEOutStorage(const OLEStorage& storage, bool compressionAllowed);
  void CheckWritable() const;
  // The id of the name, entered when new (then *created is set).
  std::uint32_t NameId(const std::string& fullName, bool* created = nullptr);
  std::string_view NameOf(std::uint32_t id) const {
    return std::string_view(m_NameBytes).substr(m_NameStarts[id], m_NameStarts[id + 1] - m_NameStarts[id]);
  }
  std::string_view PrefixOf(std::uint32_t n) const {
    return std::string_view(m_PrefixBytes).substr(m_PrefixStarts[n], m_PrefixStarts[n + 1] - m_PrefixStarts[n]);
  }
  std::uint32_t FindName(std::string_view name);
  Record* FindRecord(const Key& key);
  // keyIsNew: no record ever had the key (its name was just entered).
  void AddRecord(const Record& record, bool keyIsNew = false);
  std::unique_ptr<CF_OLEOutStream> NewStream(const std::string& fullName, std::uint32_t elementNumber,
                                             std::uint32_t compressMode, bool isIndex);
  void WriteFolderIndex(const std::string& prefix, const FolderState& state);

  std::optional<OLEStorage> m_Storage;
  PropertySet m_Properties;
  std::unique_ptr<CF_OutContainer> m_Container;
  // Kept in the order made and found through flat indexes while the code
  // file grows; put in their stored order (the directory by element number
  // and name, names by hash and bytes) once, at Finish.
  std::vector<Record> m_Records;
  FlatIndex m_RecordIndex;  // by Key::Packed(), to m_Records
  // Every full name once, side by side: name id n is
  // m_NameBytes[m_NameStarts[n], m_NameStarts[n + 1]).
  std::string m_NameBytes;
  std::vector<std::size_t> m_NameStarts{0};
  FlatIndex m_NameIndex;  // by the name's hash, to its id
  std::vector<bool> m_NameUsed;
  std::uint32_t m_UsedNameCount = 0;
  // Every folder prefix once, side by side like the names (prefix n is
  // m_PrefixBytes[m_PrefixStarts[n], m_PrefixStarts[n + 1])), its table
  // m_Folders[n] (a deque: a folder object keeps a pointer to its table).
  std::string m_PrefixBytes;
  std::vector<std::size_t> m_PrefixStarts{0};
  FlatIndex m_PrefixIndex;  // by the prefix's hash, to n
  std::deque<FolderState> m_Folders;
  std::vector<std::unique_ptr<CF_StreamBuffers>> m_SpareBuffers;
  bool m_CompressionAllowed;
  bool m_Finished = false;
  bool m_Failed = false;
};
