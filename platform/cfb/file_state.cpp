/*
 * Keeps the tree of storages and streams of one open file and moves stream bytes between callers
 * and that file. A written stream starts in its own memory buffer and moves to sectors at the
 * cutoff; from then on whole sectors go to WriteAt directly, partial ones through a one-sector
 * cache that FlushCache hands on later. Reads take the bytes from whichever of these places holds
 * them. Ids index entries_, whose entries never move, so references and the pointers in
 * dirty_caches_ stay good. The first failure given to Fail is kept, and Usable then refuses
 * further reads, writes and flushes.
 */
#include "platform/cfb/file_state.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace cfb::detail {

// Append(10, 3) then Append(13, 2) stays one run with first_ 10 and count_ 5. Append(20, 1) then
// makes the runs {0, 10} and {5, 20}, and count_ becomes 6.
void SectorList::Append(std::uint32_t first, std::uint32_t n) {
  if (n == 0) return;
  if (!runs_) {
    if (count_ == 0) first_ = first;
    if (first == first_ + count_) {
      count_ += n;
      return;
    }
    // The run is broken: from here on a list of runs.
    runs_ = std::make_unique<std::vector<Run>>();
    // The single run so far becomes the first entry, starting at stream index 0; Find relies on
    // that start.
    runs_->push_back(Run{0, first_});
  } else {
    const Run& last = runs_->back();
    // The sector after the last run: with {5, 20} and count_ 6 it is 20 + (6 - 5) = 21.
    if (first == last.sector + (count_ - last.start)) {
      count_ += n;
      return;
    }
  }
  runs_->push_back(Run{count_, first});
  count_ += n;
}

// Needs runs_ to exist, which operator[] and RunFrom test first. Even a const look-up moves hint_,
// so threads that share a list need a lock.
std::size_t SectorList::Find(std::size_t i) const {
  const std::vector<Run>& runs = *runs_;
  const auto holds = [&](std::size_t k) {
    return runs[k].start <= i && (k + 1 == runs.size() || i < runs[k + 1].start);
  };
  // In order, the run found last or the one after it.
  if (hint_ < runs.size() && holds(hint_)) return hint_;
  if (hint_ + 1 < runs.size() && holds(hint_ + 1)) return ++hint_;
  // The first run that starts after i, less one, holds i. It is never the first run, as that one
  // starts at 0. With starts 0 and 5, index 5 gives 2 - 1 = run 1.
  const auto after = std::upper_bound(runs.begin(), runs.end(), i,
                                      [](std::size_t at, const Run& r) { return at < r.start; });
  hint_ = static_cast<std::uint32_t>(after - runs.begin() - 1);
  return hint_;
}

FileState::FileState(std::unique_ptr<FileIo> io, bool writable, std::u16string path_name)
    : io_(std::move(io)), writable_(writable), path_name_(std::move(path_name)) {}

FileState::~FileState() {
  // Quietly: a file that was never closed stays unfinished, which readers
  // see as "no compound file" (its header is only written by Close).
  if (io_ && !closed_) io_->Close();
}

// The root is entry 0, with no parent and depth 0.
void FileState::InitEmpty() {
  entries_.clear();
  Entry root;
  root.type = kTypeRoot;
  root.name = u"Root Entry";
  entries_.push_back(std::move(root));
}

// A recorded failure comes before the closed state, so a file that failed and was then closed
// still reports why it failed.
HRESULT FileState::Usable() const {
  if (Failed(failure_)) return failure_;
  return closed_ ? STG_E_REVERTED : S_OK;
}

// Keeps only the first failure, as later ones are often its consequences, but returns the hr it
// was given so that callers can report and record in one step.
HRESULT FileState::Fail(HRESULT hr) {
  if (Failed(hr) && Succeeded(failure_)) failure_ = hr;
  return hr;
}

// The index is given hashes and ids but no names, so the callback folds the name of a candidate id
// for the comparison.
std::uint32_t FileState::FindFolded(std::uint32_t storage, const FoldedName& folded, std::uint32_t hash) const {
  // A name is folded again only where the hashes agree.
  const std::uint32_t id = entries_[storage].by_name.Find(folded, hash, [this](std::uint32_t i) {
    FoldedName other;
    Fold(entries_[i].name, &other);
    return other;
  });
  return id == NameIndex::kNone ? kNoEntry : id;
}

std::uint32_t FileState::FindChild(std::uint32_t storage, std::u16string_view name) const {
  FoldedName folded;
  // A name that cannot be folded counts as not found, not as an error.
  if (!Fold(name, &folded)) return kNoEntry;
  return FindFolded(storage, folded, folded.Hash());
}

// The entry's name and parent must be set before this. A duplicate gets its hash but stays out of
// the index, so look-ups keep finding the earlier child.
void FileState::IndexChild(std::uint32_t id) {
  Entry& e = entries_[id];
  FoldedName folded;
  Fold(e.name, &folded);
  e.hash = folded.Hash();
  if (FindFolded(e.parent, folded, e.hash) == kNoEntry) entries_[e.parent].by_name.Add(e.hash, id);
}

std::vector<std::uint32_t> FileState::SortedChildren(std::uint32_t storage) const {
  // The reader keeps the file's own tree order.
  const std::vector<std::uint32_t>& children = entries_[storage].children;
  if (!writable_) return children;
  // Sorted by the two words each child got when it was made, which order
  // names of up to seven units exactly; only children whose words agree
  // (longer names alike in their first seven units) are folded again and
  // sorted among themselves by the whole names.
  struct Key {
    std::uint64_t high, low;
    std::uint32_t id;
  };
  std::vector<Key> keys;
  keys.reserve(children.size());
  for (const std::uint32_t id : children) keys.push_back({entries_[id].key_high, entries_[id].key_low, id});
  // The id as last criterion makes the order total, so equal words cannot leave the result to the
  // sort.
  const auto before = [](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.id < b.id;
  };
  // Names made in their order (numbered ones, as a rule) need no sort.
  if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
  std::vector<std::uint32_t> ids(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) ids[i] = keys[i].id;
  std::vector<std::pair<FoldedName, std::uint32_t>> tied;
  // Walks groups of equal words: for high words 5, 7, 7, 9 with equal low words, only positions 1
  // and 2 are folded and sorted again, and written back to the same two places in ids.
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t end = i + 1;
    while (end < keys.size() && keys[end].high == keys[i].high && keys[end].low == keys[i].low) ++end;
    if (end - i > 1) {
      tied.resize(end - i);
      for (std::size_t k = i; k < end; ++k) {
        tied[k - i].second = keys[k].id;
        Fold(entries_[keys[k].id].name, &tied[k - i].first);
      }
      std::sort(tied.begin(), tied.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t k = i; k < end; ++k) ids[k] = tied[k - i].second;
    }
    i = end;
  }
  return ids;
}

// Looks at the element itself as well as all below it, with a list of its own instead of
// recursion, and stops at the first open handle.
bool FileState::SubtreeOpen(std::uint32_t id) const {
  std::vector<std::uint32_t> todo{id};
  while (!todo.empty()) {
    const std::uint32_t cur = todo.back();
    todo.pop_back();
    if (entries_[cur].open_handles > 0) return true;
    todo.insert(todo.end(), entries_[cur].children.begin(), entries_[cur].children.end());
  }
  return false;
}

// Empties the entries but keeps their slots, so other ids stay valid. The top entry also stays in
// its parent's children and index, which is why CreateChild refills it without adding it again.
void FileState::DropSubtree(std::uint32_t id) {
  std::vector<std::uint32_t> todo{id};
  while (!todo.empty()) {
    const std::uint32_t cur = todo.back();
    todo.pop_back();
    Entry& e = entries_[cur];
    // The children have to be taken before the entry is overwritten below.
    todo.insert(todo.end(), e.children.begin(), e.children.end());
    if (e.content.place == Placement::kSectors) {
      // These sectors are only noted; WriteSectors takes new ones from next_sector_, not from this
      // list.
      for (std::size_t k = 0; k < e.content.sectors.size(); ++k) freed_sectors_.push_back(e.content.sectors[k]);
    }
    e = Entry{};
  }
}

// The depth, name, table size and open handles are checked before the tree is changed, so a
// refusal leaves an existing element as it was.
HRESULT FileState::CreateChild(std::uint32_t storage, std::u16string_view name, std::uint8_t type, bool replace,
                               std::uint32_t* id) {
  *id = kNoEntry;
  // Only a storage adds a level; a stream has the depth of the storage that holds it.
  const std::uint32_t depth = entries_[storage].depth + (type == kTypeStorage ? 1u : 0u);
  if (depth > kMaxStorageDepth) return STG_E_CANTSAVE;
  FoldedName folded;
  if (!Fold(name, &folded)) return STG_E_INVALIDNAME;
  const std::uint32_t hash = folded.Hash();
  const std::uint32_t existing = FindFolded(storage, folded, hash);
  // The limit matters only for a new id; a replacement reuses one.
  if (existing == kNoEntry && entries_.size() >= kMaxRegSect) return STG_E_MEDIUMFULL;
  if (existing != kNoEntry) {
    if (!replace) return STG_E_FILEALREADYEXISTS;
    if (SubtreeOpen(existing)) return STG_E_ACCESSDENIED;
    DropSubtree(existing);
  }
  // A new entry is made where it stays.
  const auto new_id = static_cast<std::uint32_t>(entries_.size());
  Entry& e = existing != kNoEntry ? entries_[existing] : entries_.emplace_back();
  e.type = type;
  e.name.assign(name);
  e.hash = hash;
  e.key_high = folded.KeyHigh();
  e.key_low = folded.KeyLow();
  e.parent = storage;
  e.depth = depth;
  if (existing != kNoEntry) {
    *id = existing;
    return S_OK;
  }
  // A new child has to be in both: children gives the listing, by_name the look-up.
  entries_[storage].children.push_back(new_id);
  entries_[storage].by_name.Add(hash, new_id);
  *id = new_id;
  return S_OK;
}

HRESULT FileState::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
  if (!behind_) behind_ = std::make_unique<WriteBehind>(*io_, sector_size_);
  // What the file will hold for certain: the header and the sectors handed
  // out, a FAT entry for each of them and a directory entry for each entry.
  behind_->SetLeastEnd((std::uint64_t{next_sector_} + 1) * sector_size_ + std::uint64_t{next_sector_} * 4 +
                       std::uint64_t{entries_.size()} * kDirEntrySize);
  const HRESULT hr = behind_->Write(offset, buffer, count);
  if (Failed(hr)) return Fail(hr);
  written_end_ = std::max(written_end_, offset + count);
  return S_OK;
}

// Makes the write-behind too, since there may have been no write before this.
void FileState::ExpectEnd(std::uint64_t end) {
  if (!behind_) behind_ = std::make_unique<WriteBehind>(*io_, sector_size_);
  behind_->SetFinalEnd(end);
}

HRESULT FileState::ReadBack(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  // Nothing has been written from here on, so the bytes are zeros without asking the file. This is
  // how a fresh sector gets its first content in LoadCache.
  if (offset >= written_end_) {
    std::memset(out, 0, count);
    return S_OK;
  }
  if (!behind_) behind_ = std::make_unique<WriteBehind>(*io_, sector_size_);
  const HRESULT hr = behind_->Read(offset, out, count);
  return Failed(hr) ? Fail(hr) : S_OK;
}

// After a failed write the sector stays marked dirty, as its bytes are still only in memory.
HRESULT FileState::FlushCache(StreamContent& c) {
  if (!c.cache_dirty) return S_OK;
  const HRESULT hr = WriteAt(SectorOffset(c.sectors[c.cache_index]), c.cache.get(), sector_size_);
  if (Failed(hr)) return hr;
  c.cache_dirty = false;
  return S_OK;
}

// Makes sector `index` of the stream the cached one. The old sector must go out first because its
// buffer is used again.
HRESULT FileState::LoadCache(StreamContent& c, std::uint64_t index) {
  if (c.cache_index == index) return S_OK;
  if (HRESULT hr = FlushCache(c); Failed(hr)) return hr;
  // ReadBack sets every byte of it.
  if (!c.cache) c.cache = spare_cache_ ? std::move(spare_cache_) : std::make_unique_for_overwrite<std::uint8_t[]>(sector_size_);
  // Set before the read, so that a failure does not leave a half-filled buffer passing for a valid
  // sector.
  c.cache_index = kNoCache;
  if (HRESULT hr = ReadBack(SectorOffset(c.sectors[index]), c.cache.get(), sector_size_); Failed(hr)) return hr;
  c.cache_index = index;
  return S_OK;
}

// With 512-byte sectors, 1100 bytes at 500 need (1600 + 511) >> 9 = 4 sectors. The first 12 bytes
// go through the cache for sector 0, the next 1024 straight to sectors 1 and 2, and the last 64
// into the cache for sector 3.
HRESULT FileState::WriteSectors(StreamContent& c, std::uint64_t pos, const std::uint8_t* data, std::size_t count) {
  const std::uint64_t ss = sector_size_;
  const int shift = std::countr_zero(sector_size_);
  const std::uint64_t needed = (pos + count + ss - 1) >> shift;
  if (c.sectors.size() < needed) {
    // The new sectors follow the last one handed out; room is left below
    // 2 GiB for at least the header.
    const std::uint64_t more = needed - c.sectors.size();
    if ((next_sector_ + more + 1) * ss > kMaxFileSizeV3) return Fail(STG_E_MEDIUMFULL);
    c.sectors.Append(next_sector_, static_cast<std::uint32_t>(more));
    next_sector_ += static_cast<std::uint32_t>(more);
  }
  while (count > 0) {
    const std::uint64_t index = pos >> shift;
    const std::size_t offset = static_cast<std::size_t>(pos & (ss - 1));
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(ss - offset, count));
    // The cached sector is always changed in the cache, even when written whole; otherwise a later
    // flush would put its old bytes over the new ones.
    if (offset == 0 && len == ss && index != c.cache_index) {
      // Whole sectors go straight to the file, contiguous ones in one write
      // (up to the cached sector).
      std::uint64_t run = count >> shift;
      if (c.cache_index > index && c.cache_index - index < run) run = c.cache_index - index;
      // Sectors that follow each other in the stream may lie apart in the file, so one write ends
      // where the run does.
      run = std::min<std::uint64_t>(run, c.sectors.RunFrom(static_cast<std::size_t>(index)));
      if (HRESULT hr = WriteAt(SectorOffset(c.sectors[index]), data, run * ss); Failed(hr)) return hr;
      pos += run * ss;
      data += run * ss;
      count -= run * ss;
      continue;
    }
    if (HRESULT hr = LoadCache(c, index); Failed(hr)) return hr;
    std::memcpy(c.cache.get() + offset, data, len);
    // The flag keeps a stream from being listed again at each small write.
    if (!c.cache_listed) dirty_caches_.push_back(&c);
    c.cache_listed = true;
    c.cache_dirty = true;
    pos += len;
    data += len;
    count -= len;
  }
  return S_OK;
}

HRESULT FileState::WriteStream(std::uint32_t id, std::uint64_t pos, const void* buffer, std::size_t count) {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  if (count == 0) return S_OK;
  StreamContent& c = entries_[id].content;
  // Compared by subtraction, so a huge pos or count cannot wrap around and pass.
  if (pos > kMaxStreamSizeV3 || count > kMaxStreamSizeV3 - pos) return Fail(STG_E_MEDIUMFULL);
  const std::uint64_t end = pos + count;
  const auto* data = static_cast<const std::uint8_t*>(buffer);
  if (c.place == Placement::kBuffer) {
    if (end < kMiniStreamCutoff) {
      // A write past the end fills the gap with zeros.
      if (c.buffer.size() < end) c.buffer.resize(static_cast<std::size_t>(end), 0);
      std::memcpy(c.buffer.data() + pos, data, count);
      c.size = std::max<std::uint64_t>(c.size, end);
      return S_OK;
    }
    // The stream reaches the cutoff: from now on it lives in regular sectors.
    std::vector<std::uint8_t> small = std::move(c.buffer);
    c.buffer.clear();
    c.place = Placement::kSectors;
    // The buffered bytes go first, from position 0, because the new data may overwrite some of
    // them.
    if (!small.empty()) {
      if (HRESULT hr = WriteSectors(c, 0, small.data(), small.size()); Failed(hr)) return hr;
    }
  }
  if (HRESULT hr = WriteSectors(c, pos, data, count); Failed(hr)) return hr;
  // The size grows only after the write has succeeded, and a write inside the stream leaves it
  // alone.
  c.size = std::max<std::uint64_t>(c.size, end);
  return S_OK;
}

// Gathers pieces that are neighbours in the file into one read. The caller has cut count to the
// stream's size, so every index has a sector.
HRESULT FileState::ReadPlaced(const StreamContent& c, std::uint64_t pos, std::uint8_t* out, std::size_t count) {
  const bool mini = c.place == Placement::kMini;
  const std::uint64_t unit = mini ? kMiniSectorSize : sector_size_;
  std::uint64_t run_offset = 0;
  std::size_t run_len = 0;
  std::uint8_t* run_out = out;
  auto flush_run = [&]() -> HRESULT {
    if (run_len == 0) return S_OK;
    // A writer's bytes may still be waiting in behind_, so io_ alone could give old data.
    if (writable_) {
      const HRESULT hr = ReadBack(run_offset, run_out, run_len);
      run_len = 0;
      return hr;
    }
    std::size_t done = 0;
    const HRESULT hr = io_->ReadAt(run_offset, run_out, run_len, &done);
    // Unlike a failure in ReadBack, this one is not recorded, so a reader's file stays usable.
    if (Failed(hr)) return hr;
    if (done < run_len) return STG_E_READFAULT;  // a checked file cannot end early
    run_len = 0;
    return S_OK;
  };
  while (count > 0) {
    const std::uint64_t index = pos / unit;
    const std::uint64_t within = pos % unit;
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(unit - within, count));
    if (!mini && index == c.cache_index) {
      // The pending run is read before the copy; the cached bytes may be newer than the file's and
      // must come from memory.
      if (HRESULT hr = flush_run(); Failed(hr)) return hr;
      std::memcpy(out, c.cache.get() + within, len);
      run_out = out + len;
    } else {
      std::uint64_t offset = 0;
      if (mini) {
        // Two steps: the position in the mini stream, then the regular sector that holds it. With
        // 512-byte sectors, position 600 is byte 88 of mini_stream_sectors_[1].
        const std::uint64_t in_mini = static_cast<std::uint64_t>(c.sectors[index]) * kMiniSectorSize + within;
        offset = SectorOffset(mini_stream_sectors_[in_mini / sector_size_]) + in_mini % sector_size_;
      } else {
        offset = SectorOffset(c.sectors[index]) + within;
      }
      if (run_len > 0 && offset != run_offset + run_len) {
        if (HRESULT hr = flush_run(); Failed(hr)) return hr;
      }
      if (run_len == 0) {
        run_offset = offset;
        run_out = out;
      }
      run_len += len;
    }
    pos += len;
    out += len;
    count -= len;
  }
  return flush_run();
}

HRESULT FileState::ReadStream(std::uint32_t id, std::uint64_t pos, void* buffer, std::size_t count,
                              std::size_t* done) {
  *done = 0;
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  const StreamContent& c = entries_[id].content;
  // Reading at or past the end succeeds with no bytes.
  if (pos >= c.size || count == 0) return S_OK;
  // With a size of 100, a read of 50 at 80 gives 20 bytes.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, c.size - pos));
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (c.place == Placement::kBuffer) {
    std::memcpy(out, c.buffer.data() + pos, n);
  } else if (HRESULT hr = ReadPlaced(c, pos, out, n); Failed(hr)) {
    return hr;
  }
  *done = n;
  return S_OK;
}

HRESULT FileState::Flush() {
  if (HRESULT hr = Usable(); Failed(hr)) return hr;
  if (!writable_) return S_OK;
  // The caches go first, since they are written into behind_, which is then emptied into the file.
  if (HRESULT hr = FlushCaches(); Failed(hr)) return hr;
  if (behind_) {
    if (HRESULT hr = behind_->Flush(); Failed(hr)) return Fail(hr);
  }
  return S_OK;
}

HRESULT FileState::FlushCaches() {
  // Only streams whose sector was written since its last flush; an entry
  // dropped meanwhile has no dirty sector.
  while (!dirty_caches_.empty()) {
    StreamContent& c = *dirty_caches_.back();
    // A stream whose flush fails stays in the list.
    if (HRESULT hr = FlushCache(c); Failed(hr)) return hr;
    c.cache_listed = false;
    dirty_caches_.pop_back();
  }
  return S_OK;
}

// Expects the handle count to be lowered already; while another handle is open the cache stays.
void FileState::StreamReleased(std::uint32_t id) {
  if (!writable_ || Failed(Usable())) return;
  StreamContent& c = entries_[id].content;
  if (entries_[id].open_handles > 0 || c.place != Placement::kSectors) return;
  try {
    if (Failed(FlushCache(c))) return;
  } catch (const std::bad_alloc&) {
    Fail(STG_E_INSUFFICIENTMEMORY);
    return;
  }
  // Streams written one after another leave the list as they go.
  if (c.cache_listed && !dirty_caches_.empty() && dirty_caches_.back() == &c) {
    dirty_caches_.pop_back();
    c.cache_listed = false;
  }
  c.cache_index = kNoCache;
  // One spare is enough to save an allocation for streams written in turn; a further buffer is
  // freed.
  if (!spare_cache_) spare_cache_ = std::move(c.cache);
  c.cache.reset();
}

}  // namespace cfb::detail
