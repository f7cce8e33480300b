// FileState::Load: checks a compound file once, as a whole, before any of it
// is used. Every sector number is bounded by the file, every chain is walked
// with one "claimed" bit per sector (so loops and sectors shared by two
// chains are found), every stream's size is checked against its chain, and
// the directory tree is walked with a visited bit per entry. Work and memory
// grow with the file's size, never with the numbers written in it.
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <type_traits>
#include <vector>

#include "platform/cfb/compound_header.h"
#include "platform/cfb/directory_entry.h"
#include "platform/cfb/file_state.h"
#include "platform/cfb/little_endian.h"

namespace cfb::detail {

namespace {

// Without overflow, for sizes up to 2^64 - 1.
std::uint64_t UnitsFor(std::uint64_t size, std::uint64_t unit) { return size / unit + (size % unit != 0 ? 1 : 0); }

}  // namespace

class Loader {
 public:
  explicit Loader(FileState& f) : f_(f) {}

  HRESULT Run() {
    if (HRESULT hr = f_.io_->GetSize(&f_.file_size_); Failed(hr)) return hr;
    if (HRESULT hr = ReadHeader(); Failed(hr)) return hr;
    if (HRESULT hr = ReadFat(); Failed(hr)) return hr;
    if (HRESULT hr = ReadDirectory(); Failed(hr)) return hr;
    if (HRESULT hr = ReadMiniFat(); Failed(hr)) return hr;
    return BuildTree();
  }

 private:
  static constexpr HRESULT kCorrupt = STG_E_DOCFILECORRUPT;

  std::uint64_t Offset(std::uint32_t sector) const { return f_.SectorOffset(sector); }

  // Sectors listed in `list` into out (ss_ bytes each), contiguous ones in
  // one read of at most `run_bytes`; bytes past the end of the file (an
  // unpadded last sector) read as zeros.
  HRESULT ReadSectors(const std::uint32_t* list, std::size_t count, std::uint8_t* out,
                      std::size_t run_bytes = kRunBytes) {
    const std::size_t max_run = std::max<std::size_t>(1, run_bytes / ss_);
    for (std::size_t i = 0; i < count;) {
      std::size_t run = 1;
      while (i + run < count && run < max_run && list[i + run] == list[i] + run) ++run;
      std::uint8_t* at = out + i * ss_;
      const std::size_t bytes = run * std::size_t{ss_};
      std::size_t done = 0;
      if (HRESULT hr = f_.io_->ReadAt(Offset(list[i]), at, bytes, &done); Failed(hr)) return hr;
      std::memset(at + done, 0, bytes - done);
      i += run;
    }
    return S_OK;
  }

  bool Claim(std::uint32_t sector) {
    if (sector >= sectors_) return false;
    std::uint64_t& word = claimed_[sector / 64];
    const std::uint64_t bit = std::uint64_t{1} << (sector % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  // Claims sectors [from, to), all inside the file; false if any was
  // claimed before.
  bool ClaimRun(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t s = from; s < to;) {
      const std::uint32_t bit = s % 64;
      const std::uint32_t n = std::min<std::uint32_t>(64 - bit, to - s);
      const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
      std::uint64_t& word = claimed_[s / 64];
      if (word & mask) return false;
      word |= mask;
      s += n;
    }
    return true;
  }

  HRESULT ReadHeader() {
    std::uint8_t bytes[kHeaderSize] = {};
    std::size_t done = 0;
    if (HRESULT hr = f_.io_->ReadAt(0, bytes, sizeof bytes, &done); Failed(hr)) return hr;
    if (done < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
      return STG_E_FILEALREADYEXISTS;
    }
    if (done < sizeof bytes) return kCorrupt;
    if (HRESULT hr = ParseHeader(bytes, &h_); Failed(hr)) return hr;
    f_.major_version_ = h_.major_version;
    f_.sector_size_ = ss_ = 1u << h_.sector_shift;
    if (f_.file_size_ < ss_) return kCorrupt;
    // Sectors that begin inside the file; the last one may be short.
    const std::uint64_t n = UnitsFor(f_.file_size_ - ss_, ss_);
    sectors_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, kMaxRegSect + std::uint64_t{1}));
    claimed_.assign((std::size_t{sectors_} + 63) / 64, 0);
    per_sector_ = ss_ / 4;
    return S_OK;
  }

  HRESULT ReadFat() {
    const std::uint32_t count = h_.num_fat_sectors;
    if (count > sectors_) return kCorrupt;
    std::vector<std::uint32_t> fat_sectors;
    fat_sectors.reserve(count);
    for (std::uint32_t i = 0; i < count && i < kHeaderDifatEntries; ++i) {
      if (!Claim(h_.difat[i])) return kCorrupt;
      fat_sectors.push_back(h_.difat[i]);
    }
    // DIFAT sectors: usually one after another, so the ones still needed
    // are read ahead in one run and used while the chain follows the run.
    std::vector<std::uint8_t> buf;
    std::uint32_t run_first = 0;
    std::uint32_t run_count = 0;
    std::uint32_t difat = h_.first_difat_sector;
    while (fat_sectors.size() < count) {
      if (!Claim(difat)) return kCorrupt;  // also ends a DIFAT loop
      if (difat < run_first || difat - run_first >= run_count) {
        const std::uint64_t left = UnitsFor(count - fat_sectors.size(), per_sector_ - 1);
        run_first = difat;
        run_count = static_cast<std::uint32_t>(
            std::min<std::uint64_t>({left, sectors_ - std::uint64_t{difat}, kRunBytes / ss_}));
        buf.resize(std::size_t{run_count} * ss_);
        std::vector<std::uint32_t> list(run_count);
        for (std::uint32_t k = 0; k < run_count; ++k) list[k] = difat + k;
        if (HRESULT hr = ReadSectors(list.data(), list.size(), buf.data()); Failed(hr)) return hr;
      }
      const std::uint8_t* sector = buf.data() + std::size_t{difat - run_first} * ss_;
      for (std::uint32_t i = 0; i + 1 < per_sector_ && fat_sectors.size() < count; ++i) {
        const std::uint32_t s = LoadU32(sector + 4 * i);
        if (!Claim(s)) return kCorrupt;
        fat_sectors.push_back(s);
      }
      difat = LoadU32(sector + 4 * (per_sector_ - 1));
    }
    // Entries for sectors beyond the file are never needed. The sectors
    // are read straight into the table, each contiguous run in one read
    // (the table's size is bounded by the file's), and used as they are
    // where the machine is little-endian like the file.
    const std::uint64_t entries = std::min<std::uint64_t>(std::uint64_t{count} * per_sector_, sectors_);
    const auto needed = static_cast<std::size_t>(UnitsFor(entries, per_sector_));
    fat_.Allocate(needed * per_sector_);
    auto* bytes = reinterpret_cast<std::uint8_t*>(fat_.data());
    if (HRESULT hr = ReadSectors(fat_sectors.data(), needed, bytes, ~std::size_t{0}); Failed(hr)) return hr;
    if constexpr (std::endian::native != std::endian::little) {
      for (std::size_t j = 0; j < fat_.size(); ++j) fat_[j] = LoadU32(bytes + 4 * j);
    }
    fat_.Shrink(static_cast<std::size_t>(entries));
    return S_OK;
  }

  // Follows a FAT chain; `limit` stops it after that many sectors (the rest
  // of a chain longer than its stream needs is not used).
  static void AppendRun(std::vector<std::uint32_t>* out, std::uint32_t first, std::uint32_t n) {
    const std::size_t at = out->size();
    out->resize(at + n);
    std::iota(out->begin() + static_cast<std::ptrdiff_t>(at), out->end(), first);
  }
  static void AppendRun(SectorList* out, std::uint32_t first, std::uint32_t n) { out->Append(first, n); }

  // `out`: a vector, or a stream's SectorList (one run needs no list).
  template <class Out>
  HRESULT Chain(std::uint32_t start, std::uint64_t limit, Out* out) {
    out->clear();
    // A stream's chain is as long as its size says (checked against the
    // file before): its list is made once.
    if constexpr (std::is_same_v<Out, std::vector<std::uint32_t>>) {
      if (limit != kUnlimited) out->reserve(static_cast<std::size_t>(limit));
    }
    // Sectors that follow each other are taken as one run: its end is
    // found without a dependent load per sector and claimed word by word.
    const std::size_t fat_size = fat_.size();
    std::uint32_t cur = start;
    while (out->size() < limit && cur != kEndOfChain) {
      if (cur >= fat_size) return kCorrupt;
      const std::uint64_t room = limit - out->size();
      std::uint32_t end = cur + 1;  // the run is [cur, end)
      while (end - cur < room && end < fat_size && fat_[end - 1] == end) ++end;
      if (!ClaimRun(cur, end)) return kCorrupt;
      AppendRun(out, cur, end - cur);
      cur = fat_[end - 1];
    }
    return out->size() < limit && limit != kUnlimited ? kCorrupt : S_OK;
  }

  HRESULT ReadDirectory() {
    std::vector<std::uint32_t> chain;
    if (HRESULT hr = Chain(h_.first_dir_sector, kUnlimited, &chain); Failed(hr)) return hr;
    if (chain.empty()) return kCorrupt;
    dir_.resize(chain.size() * std::size_t{ss_});
    if (HRESULT hr = ReadSectors(chain.data(), chain.size(), dir_.data()); Failed(hr)) return hr;
    entry_count_ = static_cast<std::uint32_t>(std::min<std::size_t>(dir_.size() / kDirEntrySize, kNoStream - 1));
    return S_OK;
  }

  HRESULT ReadMiniFat() {
    // Some writers mark "no mini FAT" with FREESECT instead of ENDOFCHAIN.
    if (h_.first_minifat_sector == kFreeSect) return S_OK;
    std::vector<std::uint32_t> chain;
    if (HRESULT hr = Chain(h_.first_minifat_sector, kUnlimited, &chain); Failed(hr)) return hr;
    std::vector<std::uint8_t> buf(chain.size() * std::size_t{ss_});
    if (HRESULT hr = ReadSectors(chain.data(), chain.size(), buf.data()); Failed(hr)) return hr;
    minifat_.resize(chain.size() * std::size_t{per_sector_});
    for (std::size_t j = 0; j < minifat_.size(); ++j) minifat_[j] = LoadU32(buf.data() + 4 * j);
    return S_OK;
  }

  HRESULT Parse(std::uint32_t id, DirectoryEntry* e) {
    return ParseDirectoryEntry(dir_.data() + std::size_t{id} * kDirEntrySize, h_.major_version, e);
  }

  // The stream's bytes in its last sector must lie inside the file.
  template <class Chain>
  bool LastSectorInFile(const Chain& chain, std::uint64_t size) const {
    if (chain.empty()) return true;
    const std::uint64_t used = size - (chain.size() - 1) * std::uint64_t{ss_};
    return Offset(chain.back()) + used <= f_.file_size_;
  }

  HRESULT ReadMiniStream(const DirectoryEntry& root) {
    mini_size_ = root.size;
    if (mini_size_ == 0) return S_OK;
    const std::uint64_t needed = UnitsFor(mini_size_, ss_);
    if (needed > sectors_) return kCorrupt;
    if (HRESULT hr = Chain(root.start_sector, needed, &f_.mini_stream_sectors_); Failed(hr)) return hr;
    if (!LastSectorInFile(f_.mini_stream_sectors_, mini_size_)) return kCorrupt;
    const std::uint64_t mini_sectors = std::min<std::uint64_t>(minifat_.size(), UnitsFor(mini_size_, kMiniSectorSize));
    mini_claimed_.assign(static_cast<std::size_t>(mini_sectors), false);
    return S_OK;
  }

  HRESULT StreamContentOf(const DirectoryEntry& e, StreamContent* c) {
    c->size = e.size;
    if (e.size == 0) {
      c->place = Placement::kSectors;
      return S_OK;
    }
    if (e.size < kMiniStreamCutoff) {
      c->place = Placement::kMini;
      const std::uint64_t needed = UnitsFor(e.size, kMiniSectorSize);
      std::uint32_t cur = e.start_sector;
      for (std::uint64_t i = 0; i < needed; ++i) {
        if (cur >= mini_claimed_.size() || mini_claimed_[cur]) return kCorrupt;
        mini_claimed_[cur] = true;
        c->sectors.Append(cur, 1);
        cur = minifat_[cur];
      }
      const std::uint64_t last_used = e.size - (needed - 1) * kMiniSectorSize;
      if (std::uint64_t{c->sectors.back()} * kMiniSectorSize + last_used > mini_size_) return kCorrupt;
      return S_OK;
    }
    c->place = Placement::kSectors;
    const std::uint64_t needed = UnitsFor(e.size, ss_);
    if (needed > sectors_) return kCorrupt;  // refused before anything is walked
    if (HRESULT hr = Chain(e.start_sector, needed, &c->sectors); Failed(hr)) return hr;
    return LastSectorInFile(c->sectors, e.size) ? S_OK : kCorrupt;
  }

  HRESULT BuildTree() {
    DirectoryEntry root;
    if (HRESULT hr = Parse(0, &root); Failed(hr)) return hr;
    if (root.type != kTypeRoot) return kCorrupt;
    if (HRESULT hr = ReadMiniStream(root); Failed(hr)) return hr;

    std::vector<bool> visited(entry_count_, false);
    visited[0] = true;
    // Model ids follow the order in which entries are reached.
    f_.entries_.clear();
    Entry r;
    r.type = kTypeRoot;
    r.name = root.name;
    r.clsid = root.clsid;
    r.state_bits = root.state_bits;
    f_.entries_.push_back(std::move(r));
    struct Pending {
      std::uint32_t model_id;
      std::uint32_t child;  // the file's id of the tree's root
    };
    std::vector<Pending> storages{{0, root.child}};
    std::vector<std::uint32_t> stack;
    while (!storages.empty()) {
      const Pending p = storages.back();
      storages.pop_back();
      // In-order walk of the sibling tree: the order of enumeration.
      std::uint32_t cur = p.child;
      stack.clear();
      while (cur != kNoStream || !stack.empty()) {
        while (cur != kNoStream) {
          if (cur >= entry_count_ || visited[cur]) return kCorrupt;
          visited[cur] = true;
          stack.push_back(cur);
          DirectoryEntry e;
          if (HRESULT hr = Parse(cur, &e); Failed(hr)) return hr;
          cur = e.left;
        }
        const std::uint32_t id = stack.back();
        stack.pop_back();
        DirectoryEntry e;
        if (HRESULT hr = Parse(id, &e); Failed(hr)) return hr;
        if (HRESULT hr = AddChild(p.model_id, e, &storages); Failed(hr)) return hr;
        cur = e.right;
      }
    }
    return S_OK;
  }

  template <class PendingList>
  HRESULT AddChild(std::uint32_t parent, const DirectoryEntry& e, PendingList* storages) {
    if (e.type != kTypeStorage && e.type != kTypeStream) return kCorrupt;
    Entry m;
    m.type = e.type;
    m.name = e.name;
    m.parent = parent;
    m.depth = f_.entries_[parent].depth + (e.type == kTypeStorage ? 1u : 0u);
    if (m.depth > kMaxStorageDepth) return kCorrupt;
    if (e.type == kTypeStorage) {
      m.clsid = e.clsid;
      m.state_bits = e.state_bits;
    } else if (HRESULT hr = StreamContentOf(e, &m.content); Failed(hr)) {
      return hr;
    }
    const auto id = static_cast<std::uint32_t>(f_.entries_.size());
    f_.entries_.push_back(std::move(m));
    f_.entries_[parent].children.push_back(id);
    f_.IndexChild(id);
    if (e.type == kTypeStorage) storages->push_back({id, e.child});
    return S_OK;
  }

  static constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};
  // The largest single read of metadata.
  static constexpr std::size_t kRunBytes = std::size_t{1} << 20;

  FileState& f_;
  CompoundHeader h_;
  std::uint32_t ss_ = 512;
  std::uint32_t per_sector_ = 128;
  std::uint32_t sectors_ = 0;
  std::vector<std::uint64_t> claimed_;  // a bit per sector
  // The FAT: a table of words filled by reads; a large one on large pages
  // where the system has them (a fault per 2 MiB, not per 4 KiB).
  class WordTable {
   public:
    void Allocate(std::size_t words) {
      constexpr std::size_t kLarge = std::size_t{2} << 20;
      const std::size_t bytes = std::max<std::size_t>(words, 1) * sizeof(std::uint32_t);
      void* mem = nullptr;
      if (bytes >= kLarge) {
        mem = std::aligned_alloc(kLarge, (bytes + kLarge - 1) / kLarge * kLarge);
        if (mem) ::madvise(mem, (bytes + kLarge - 1) / kLarge * kLarge, MADV_HUGEPAGE);
      } else {
        mem = std::malloc(bytes);
      }
      if (!mem) throw std::bad_alloc();
      words_.reset(static_cast<std::uint32_t*>(mem));
      size_ = words;
    }
    void Shrink(std::size_t words) { size_ = std::min(size_, words); }
    std::size_t size() const { return size_; }
    std::uint32_t* data() { return words_.get(); }
    std::uint32_t& operator[](std::size_t i) { return words_[i]; }

   private:
    struct Free {
      void operator()(std::uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint32_t[], Free> words_;
    std::size_t size_ = 0;
  };
  WordTable fat_;
  std::vector<std::uint8_t> dir_;
  std::uint32_t entry_count_ = 0;
  std::vector<std::uint32_t> minifat_;
  std::uint64_t mini_size_ = 0;
  std::vector<bool> mini_claimed_;
};

HRESULT FileState::Load() {
  writable_ = false;
  return Loader(*this).Run();
}

}  // namespace cfb::detail
