// FileState::Close for a file being written. Stream data already sits in
// sectors 0..next_sector-1 (in the order the streams grew); Close appends,
// in this order, the mini stream, the mini FAT, the directory, the FAT and
// the DIFAT, and writes the header last (its signature at the very end), so
// that a file whose close failed never looks like a compound file. Timestamps are zero and ids follow creation order:
// the same calls give the same bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/cfb/compound_header.h"
#include "platform/cfb/directory_entry.h"
#include "platform/cfb/file_state.h"
#include "platform/cfb/little_endian.h"
#include "platform/cfb/sibling_tree.h"

namespace cfb::detail {

namespace {

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

}  // namespace

class Layout {
 public:
  explicit Layout(FileState& f) : f_(f), ss_(f.sector_size_), per_(f.sector_size_ / 4) {}

  HRESULT Write() {
    PlaceMiniStreams();
    if (HRESULT hr = PlaceMetadata(); Failed(hr)) return hr;
    // The file's end is known now: no space is promised past it.
    f_.ExpectEnd((total_ + 1) * ss_);
    BuildFat();
    if (HRESULT hr = WriteFreed(); Failed(hr)) return hr;
    if (HRESULT hr = WriteChunked(mini_first_, mini_stream_.size(),
                                  [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
                                    std::memcpy(out, mini_stream_.data() + at, n);
                                  });
        Failed(hr)) {
      return hr;
    }
    if (HRESULT hr = WriteWords(minifat_first_, minifat_); Failed(hr)) return hr;
    if (HRESULT hr = WriteDirectory(); Failed(hr)) return hr;
    if (HRESULT hr = WriteChunked(fat_first_, fat_count_ * per_ * std::uint64_t{4},
                                  [&](std::uint64_t at, std::uint8_t* out, std::size_t n) { FillFat(at / 4, out, n / 4); });
        Failed(hr)) {
      return hr;
    }
    if (HRESULT hr = WriteRegion(difat_first_, Difat()); Failed(hr)) return hr;
    std::uint8_t header[kHeaderSize];
    SerializeHeader(header_, header);
    // The signature goes last: a header cut short by a full disk has none.
    const std::size_t sig = sizeof kSignature;
    if (HRESULT hr = f_.WriteAt(sig, header + sig, sizeof header - sig); Failed(hr)) return hr;
    return f_.WriteAt(0, header, sig);
  }

 private:
  void PlaceMiniStreams() {
    mini_start_.assign(f_.entries_.size(), kEndOfChain);
    for (std::size_t id = 0; id < f_.entries_.size(); ++id) {
      const Entry& e = f_.entries_[id];
      if (e.type != kTypeStream || e.content.place != Placement::kBuffer || e.content.size == 0) continue;
      const auto first = static_cast<std::uint32_t>(mini_stream_.size() / kMiniSectorSize);
      const std::uint64_t count = CeilDiv(e.content.size, kMiniSectorSize);
      mini_start_[id] = first;
      mini_stream_.insert(mini_stream_.end(), e.content.buffer.begin(), e.content.buffer.end());
      mini_stream_.resize(static_cast<std::size_t>((first + count) * kMiniSectorSize), 0);
      for (std::uint64_t i = 0; i < count; ++i) {
        minifat_.push_back(i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEndOfChain);
      }
    }
    minifat_.resize(static_cast<std::size_t>(CeilDiv(minifat_.size(), per_) * per_), kFreeSect);
  }

  HRESULT PlaceMetadata() {
    std::uint64_t next = f_.next_sector_;
    auto place = [&](std::uint64_t bytes, std::uint32_t* first, std::uint64_t* count) {
      *count = CeilDiv(bytes, ss_);
      *first = *count ? static_cast<std::uint32_t>(std::min<std::uint64_t>(next, kMaxRegSect)) : kEndOfChain;
      next += *count;
    };
    place(mini_stream_.size(), &mini_first_, &mini_count_);
    place(minifat_.size() * 4, &minifat_first_, &minifat_count_);
    place(f_.entries_.size() * std::uint64_t{kDirEntrySize}, &dir_first_, &dir_count_);
    // The FAT must also cover its own sectors and those of the DIFAT.
    std::uint64_t fat = 0;
    std::uint64_t difat = 0;
    for (;;) {
      const std::uint64_t need_fat = CeilDiv(next + fat + difat, per_);
      const std::uint64_t need_difat = need_fat > kHeaderDifatEntries ? CeilDiv(need_fat - kHeaderDifatEntries, per_ - 1) : 0;
      if (need_fat == fat && need_difat == difat) break;
      fat = need_fat;
      difat = need_difat;
    }
    total_ = next + fat + difat;
    if ((total_ + 1) * ss_ > kMaxFileSizeV3) return f_.Fail(STG_E_MEDIUMFULL);
    fat_first_ = static_cast<std::uint32_t>(next);
    fat_count_ = fat;
    difat_first_ = difat ? static_cast<std::uint32_t>(next + fat) : kEndOfChain;
    difat_count_ = difat;

    header_.num_fat_sectors = static_cast<std::uint32_t>(fat);
    header_.first_dir_sector = dir_first_;
    header_.first_minifat_sector = minifat_first_;
    header_.num_minifat_sectors = static_cast<std::uint32_t>(minifat_count_);
    header_.first_difat_sector = difat_first_;
    header_.num_difat_sectors = static_cast<std::uint32_t>(difat);
    for (std::uint64_t i = 0; i < fat && i < kHeaderDifatEntries; ++i) {
      header_.difat[i] = static_cast<std::uint32_t>(fat_first_ + i);
    }
    return S_OK;
  }

  // The FAT is written from runs of following sectors in sector order,
  // a piece at a time, never held whole (4 bytes a sector).
  struct Run {
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t next;  // the entry of the run's last sector
    std::uint32_t mark;  // if not 0, the entry of each of its sectors
  };

  void AddRun(std::uint32_t first, std::uint64_t count, std::uint32_t next = kEndOfChain, std::uint32_t mark = 0) {
    if (count > 0) runs_.push_back({first, static_cast<std::uint32_t>(count), next, mark});
  }

  void BuildFat() {
    runs_.reserve(f_.entries_.size() + 5);  // a run a stream, as a rule
    for (std::size_t id = 0; id < f_.entries_.size(); ++id) {
      const Entry& e = f_.entries_[id];
      if (e.type != kTypeStream || e.content.place != Placement::kSectors) continue;
      const SectorList& s = e.content.sectors;
      if (s.empty()) continue;
      if (s.OneRun()) {
        // Each links to the next (a stream's sectors only grow).
        AddRun(s.front(), s.size());
        continue;
      }
      for (std::size_t i = 0; i < s.size();) {
        const std::size_t end = i + s.RunFrom(i);
        AddRun(s[i], end - i, end < s.size() ? s[end] : kEndOfChain);
        i = end;
      }
    }
    AddRun(mini_first_, mini_count_);
    AddRun(minifat_first_, minifat_count_);
    AddRun(dir_first_, dir_count_);
    AddRun(fat_first_, fat_count_, kFatSect, kFatSect);
    if (difat_count_) AddRun(difat_first_, difat_count_, kDifSect, kDifSect);
    // Streams written one after another give their runs in order already.
    const auto by_first = [](const Run& a, const Run& b) { return a.first < b.first; };
    if (!std::is_sorted(runs_.begin(), runs_.end(), by_first)) std::sort(runs_.begin(), runs_.end(), by_first);
  }

  // FAT entries [from, from + n) into `out`; called in order.
  void FillFat(std::uint64_t from, std::uint8_t* out, std::size_t n) {
    std::uint64_t s = from;
    const std::uint64_t end = from + n;
    while (s < end) {
      while (run_at_ < runs_.size() && std::uint64_t{runs_[run_at_].first} + runs_[run_at_].count <= s) ++run_at_;
      if (run_at_ == runs_.size() || runs_[run_at_].first > s) {
        // Free up to the next run.
        const std::uint64_t stop = run_at_ < runs_.size() ? std::min<std::uint64_t>(end, runs_[run_at_].first) : end;
        for (; s < stop; ++s, out += 4) StoreU32(out, kFreeSect);
        continue;
      }
      const Run& r = runs_[run_at_];
      const std::uint64_t run_end = std::uint64_t{r.first} + r.count;
      const std::uint64_t stop = std::min(end, run_end);
      if (r.mark) {
        for (; s < stop; ++s, out += 4) StoreU32(out, r.mark);
        continue;
      }
      // Each sector links to the next, the last one to the run's `next`.
      for (const std::uint64_t links = std::min(stop, run_end - 1); s < links; ++s, out += 4) {
        StoreU32(out, static_cast<std::uint32_t>(s + 1));
      }
      if (s < stop) {
        StoreU32(out, r.next);
        ++s;
        out += 4;
      }
    }
  }

  // Sectors of replaced elements: free, and zeroed so no old data remains.
  HRESULT WriteFreed() {
    std::vector<std::uint32_t> freed = f_.freed_sectors_;
    std::sort(freed.begin(), freed.end());
    const std::vector<std::uint8_t> zeros(ss_, 0);
    for (std::uint32_t s : freed) {
      if (HRESULT hr = f_.WriteAt(f_.SectorOffset(s), zeros.data(), zeros.size()); Failed(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT WriteRegion(std::uint32_t first, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return S_OK;
    bytes.resize(static_cast<std::size_t>(CeilDiv(bytes.size(), ss_) * ss_), 0);
    return f_.WriteAt(f_.SectorOffset(first), bytes.data(), bytes.size());
  }

  // A region of `bytes` from sector `first`, its last sector padded with
  // zeros, made by fill(offset, out, count) a piece at a time into one
  // buffer: the directory and FAT of a large file are never held as bytes.
  // `fill` sets every byte it is given.
  template <class Fill>
  HRESULT WriteChunked(std::uint32_t first, std::uint64_t bytes, const Fill& fill) {
    if (bytes == 0) return S_OK;
    constexpr std::uint64_t kPiece = std::uint64_t{64} << 10;  // whole sectors of every size
    const std::uint64_t total = CeilDiv(bytes, ss_) * ss_;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min(total, kPiece)));
    for (std::uint64_t at = 0; at < total; at += kPiece) {
      const auto n = static_cast<std::size_t>(std::min(kPiece, total - at));
      const auto filled = static_cast<std::size_t>(at < bytes ? std::min<std::uint64_t>(n, bytes - at) : 0);
      if (filled > 0) fill(at, buf.data(), filled);
      std::memset(buf.data() + filled, 0, n - filled);
      if (HRESULT hr = f_.WriteAt(f_.SectorOffset(first) + at, buf.data(), n); Failed(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT WriteWords(std::uint32_t first, const std::vector<std::uint32_t>& words) {
    return WriteChunked(first, words.size() * std::uint64_t{4}, [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
      const std::size_t from = static_cast<std::size_t>(at / 4);
      for (std::size_t i = 0; i < n / 4; ++i) StoreU32(out + 4 * i, words[from + i]);
    });
  }

  std::vector<std::uint8_t> Difat() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(difat_count_ * ss_));
    std::uint64_t fat_index = kHeaderDifatEntries;
    for (std::uint64_t d = 0; d < difat_count_; ++d) {
      std::uint8_t* sector = bytes.data() + d * ss_;
      for (std::uint32_t i = 0; i + 1 < per_; ++i, ++fat_index) {
        StoreU32(sector + 4 * i, fat_index < fat_count_ ? static_cast<std::uint32_t>(fat_first_ + fat_index) : kFreeSect);
      }
      StoreU32(sector + 4 * (per_ - 1), d + 1 < difat_count_ ? static_cast<std::uint32_t>(difat_first_ + d + 1) : kEndOfChain);
    }
    return bytes;
  }

  HRESULT WriteDirectory() {
    const std::size_t n = f_.entries_.size();
    std::vector<SiblingLinks> links(n, SiblingLinks{kNoStream, kNoStream, kColourBlack});
    std::vector<std::uint32_t> child(n, kNoStream);
    for (std::size_t id = 0; id < n; ++id) {
      const Entry& e = f_.entries_[id];
      if (e.type == kTypeRoot || e.type == kTypeStorage) {
        child[id] = BuildSiblingTree(f_.SortedChildren(static_cast<std::uint32_t>(id)), links);
      }
    }
    return WriteChunked(dir_first_, dir_count_ * ss_, [&](std::uint64_t at, std::uint8_t* out, std::size_t bytes) {
      const std::size_t first = static_cast<std::size_t>(at / kDirEntrySize);
      for (std::size_t k = 0; k < bytes / kDirEntrySize; ++k) {
        const std::size_t id = first + k;
        DirectoryEntry d;
        std::u16string_view name;
        if (id < n && f_.entries_[id].type != kTypeUnused) {
          const Entry& e = f_.entries_[id];
          name = e.name;
          d.type = e.type;
          d.colour = links[id].colour;
          d.left = links[id].left;
          d.right = links[id].right;
          d.child = child[id];
          d.clsid = e.clsid;
          d.state_bits = e.state_bits;
          if (e.type == kTypeRoot) {
            d.colour = kColourBlack;
            d.left = d.right = kNoStream;
            d.start_sector = mini_first_;
            d.size = mini_stream_.size();
          } else if (e.type == kTypeStream) {
            d.size = e.content.size;
            if (e.content.size == 0) {
              d.start_sector = kEndOfChain;
            } else if (e.content.place == Placement::kSectors) {
              d.start_sector = e.content.sectors.front();
            } else {
              d.start_sector = mini_start_[id];
            }
          }
        }
        SerializeDirectoryEntry(d, name, out + k * kDirEntrySize);
      }
    });
  }

  FileState& f_;
  const std::uint32_t ss_;
  const std::uint32_t per_;
  CompoundHeader header_;
  std::vector<std::uint8_t> mini_stream_;
  std::vector<std::uint32_t> mini_start_;
  std::vector<std::uint32_t> minifat_;
  std::vector<Run> runs_;  // by first sector
  std::size_t run_at_ = 0;  // FillFat's place in them
  std::uint32_t mini_first_ = kEndOfChain, minifat_first_ = kEndOfChain, dir_first_ = kEndOfChain;
  std::uint32_t fat_first_ = kEndOfChain, difat_first_ = kEndOfChain;
  std::uint64_t mini_count_ = 0, minifat_count_ = 0, dir_count_ = 0, fat_count_ = 0, difat_count_ = 0;
  std::uint64_t total_ = 0;
};

HRESULT FileState::Close() {
  if (closed_) return failure_;
  HRESULT hr = failure_;
  // The gathered writes go out with the metadata; the header, written
  // last and not in whole sectors, first sends everything held.
  if (writable_ && Succeeded(hr)) hr = FlushCaches();
  if (writable_ && Succeeded(hr)) hr = Layout(*this).Write();
  const HRESULT closed = io_->Close();
  if (Succeeded(hr) && Failed(closed)) hr = closed;
  if (writable_) Fail(hr);
  closed_ = true;
  return hr;
}

}  // namespace cfb::detail
