#pragma once
// Internal: the state of one open compound file that all its storage and
// stream handles share. The writer keeps small streams in memory until they
// reach the mini-stream cutoff, then gives them sectors in the file as they
// grow; everything else (mini stream, mini FAT, directory, FAT, DIFAT,
// header) is laid out and written by Close. The reader checks the whole
// file once, at open, and keeps every reachable element's sector list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cfb/compound_format.h"
#include "platform/cfb/element_name.h"
#include "platform/cfb/file_io.h"
#include "platform/cfb/guid.h"
#include "platform/cfb/name_index.h"
#include "platform/cfb/write_behind.h"
#include "platform/win/hresult.h"

namespace cfb::detail {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
constexpr std::uint64_t kNoCache = ~std::uint64_t{0};

enum class Placement : std::uint8_t {
  kBuffer,   // writer: in memory, below the cutoff
  kSectors,  // regular sectors of the file
  kMini,     // reader: mini sectors of the mini stream
};

// A stream's sectors in order. Sectors are handed out in order, so nearly
// every stream's are one run: kept as its first sector and its length (no
// memory of its own) until a sector breaks the run, only then as a list of
// runs (extents: where each starts in the stream and its first sector), so
// a large stream that another one interrupts now and then costs 8 bytes a
// break, not 4 a sector. Following runs are never contiguous (an append
// that continues the last run lengthens it). A look-up remembers the run it
// found, so walking a stream in order costs no search.
class SectorList {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint32_t operator[](std::size_t i) const {
    if (!runs_) return first_ + static_cast<std::uint32_t>(i);
    const Run& r = (*runs_)[Find(i)];
    return r.sector + static_cast<std::uint32_t>(i - r.start);
  }
  std::uint32_t front() const { return (*this)[0]; }
  std::uint32_t back() const { return (*this)[size() - 1]; }
  // One run of following sectors (so sector i is front() + i).
  bool OneRun() const { return !runs_; }
  // How many sectors from index i on follow each other (i < size()): sector
  // i + k is (*this)[i] + k for every k below it, and the one after breaks.
  std::size_t RunFrom(std::size_t i) const {
    if (!runs_) return count_ - i;
    const std::size_t k = Find(i);
    const std::size_t end = k + 1 < runs_->size() ? (*runs_)[k + 1].start : count_;
    return end - i;
  }
  // Appends sectors [first, first + n).
  void Append(std::uint32_t first, std::uint32_t n);
  void clear() {
    runs_.reset();
    first_ = count_ = 0;
    hint_ = 0;
  }

 private:
  struct Run {
    std::uint32_t start;   // index in the stream of its first sector
    std::uint32_t sector;  // that sector
  };
  // The run holding index i (i < size()).
  std::size_t Find(std::size_t i) const;

  std::uint32_t first_ = 0;  // while one run
  std::uint32_t count_ = 0;
  mutable std::uint32_t hint_ = 0;  // the run found last
  std::unique_ptr<std::vector<Run>> runs_;  // once not one run
};

// (Members ordered so that an entry, one a stream, wastes no room: every
// new page of them costs the kernel microseconds.)
struct StreamContent {
  std::uint64_t size = 0;
  std::vector<std::uint8_t> buffer;
  SectorList sectors;
  // Writer: the one partly written sector kept in memory (a sector's
  // size; none while the stream has no sector there).
  std::uint64_t cache_index = kNoCache;
  std::unique_ptr<std::uint8_t[]> cache;
  Placement place = Placement::kBuffer;
  bool cache_dirty = false;
  bool cache_listed = false;  // in FileState's list of written sectors
};

struct Entry {
  std::u16string name;
  // Writer: the folded name's sort words (FoldedName::KeyHigh, KeyLow).
  std::uint64_t key_high = 0;
  std::uint64_t key_low = 0;
  Guid clsid;
  std::vector<std::uint32_t> children;
  // Children by folded name; with names that differ only in case (a
  // damaged file) the first one found is kept.
  NameIndex by_name;
  StreamContent content;
  std::uint32_t hash = 0;  // of the folded name
  std::uint32_t state_bits = 0;
  std::uint32_t parent = kNoEntry;
  std::uint32_t depth = 0;  // storages below the root
  std::uint32_t open_handles = 0;
  std::uint8_t type = kTypeUnused;
};

// Entries in blocks that never move: growing copies nothing and touches no
// memory twice, and a reference to an entry stays good.
class EntryTable {
 public:
  Entry& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const Entry& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  std::size_t size() const { return size_; }
  void push_back(Entry&& e) { emplace_back() = std::move(e); }
  // A new entry, made in place.
  Entry& emplace_back() {
    if ((size_ >> kShift) == blocks_.size()) blocks_.push_back(std::make_unique<Entry[]>(kBlock));
    return (*this)[size_++];
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kShift = 7;  // 128 entries, 24 KiB: a small file touches few pages
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;
  static constexpr std::size_t kMask = kBlock - 1;
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::size_t size_ = 0;
};

class FileState {
 public:
  FileState(std::unique_ptr<FileIo> io, bool writable, std::u16string path_name);
  ~FileState();
  FileState(const FileState&) = delete;
  FileState& operator=(const FileState&) = delete;

  // Reader: checks the file and builds the element tree.
  HRESULT Load();
  // Writer: an empty root.
  void InitEmpty();

  // S_OK, the failure that stopped the file, or STG_E_REVERTED once closed.
  HRESULT Usable() const;
  bool Writable() const { return writable_; }
  const std::u16string& PathName() const { return path_name_; }

  Entry& At(std::uint32_t id) { return entries_[id]; }
  const Entry& At(std::uint32_t id) const { return entries_[id]; }
  std::uint32_t FindChild(std::uint32_t storage, std::u16string_view name) const;
  std::uint32_t FindFolded(std::uint32_t storage, const FoldedName& folded, std::uint32_t hash) const;
  // Names entry `id` (folded once) and enters it in its parent's index
  // unless a child of that name is there already.
  void IndexChild(std::uint32_t id);
  // Makes a new child, or with `replace` reuses the id of a closed element of
  // that name after dropping it and everything below it.
  HRESULT CreateChild(std::uint32_t storage, std::u16string_view name, std::uint8_t type, bool replace,
                      std::uint32_t* id);
  // Children in sibling order.
  std::vector<std::uint32_t> SortedChildren(std::uint32_t storage) const;

  HRESULT ReadStream(std::uint32_t id, std::uint64_t pos, void* buffer, std::size_t count, std::size_t* done);
  HRESULT WriteStream(std::uint32_t id, std::uint64_t pos, const void* buffer, std::size_t count);

  // Writes the sectors held in memory (writer).
  HRESULT Flush();
  // Writer: the last handle of a stream went; its partly written sector
  // joins the gathered writes. A failure stops the file (reported by the
  // next call and by Close).
  void StreamReleased(std::uint32_t id);
  // Writer: lays out and writes the file. Reader: gives the file up. Either
  // way every handle is reverted afterwards.
  HRESULT Close();

 private:
  friend class Loader;
  friend class Layout;

  HRESULT Fail(HRESULT hr);
  bool SubtreeOpen(std::uint32_t id) const;
  void DropSubtree(std::uint32_t id);
  std::uint64_t SectorOffset(std::uint32_t sector) const {
    return (static_cast<std::uint64_t>(sector) + 1) * sector_size_;
  }
  HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count);
  // Writer: the file will end at `end` (laid out by Close).
  void ExpectEnd(std::uint64_t end);
  // Writer: what the file will hold there (zeros where nothing was written).
  HRESULT ReadBack(std::uint64_t offset, std::uint8_t* out, std::size_t count);
  HRESULT LoadCache(StreamContent& c, std::uint64_t index);
  HRESULT FlushCache(StreamContent& c);
  // Every stream's partly written sector into the gathered writes.
  HRESULT FlushCaches();
  HRESULT WriteSectors(StreamContent& c, std::uint64_t pos, const std::uint8_t* data, std::size_t count);
  HRESULT ReadPlaced(const StreamContent& c, std::uint64_t pos, std::uint8_t* out, std::size_t count);

  std::unique_ptr<FileIo> io_;
  bool writable_;
  std::u16string path_name_;
  HRESULT failure_ = S_OK;
  bool closed_ = false;
  EntryTable entries_;

  std::uint16_t major_version_ = 3;
  std::uint32_t sector_size_ = 512;
  // Reader: the file's size and the sectors of the mini stream.
  std::uint64_t file_size_ = 0;
  std::vector<std::uint32_t> mini_stream_sectors_;
  // Writer: sectors handed out so far, those given up by replaced
  // elements, and the end of what has been written.
  std::uint32_t next_sector_ = 0;
  std::vector<std::uint32_t> freed_sectors_;
  std::uint64_t written_end_ = 0;
  // A released stream's sector buffer, for the next stream to use.
  std::unique_ptr<std::uint8_t[]> spare_cache_;
  // Writer: streams whose sector in memory was written since the last
  // flush of them all (some have gone out since), each once; entries
  // never move.
  std::vector<StreamContent*> dirty_caches_;
  std::unique_ptr<WriteBehind> behind_;
};

}  // namespace cfb::detail
