#pragma once
// A growing array for the code-file writer's tables, in blocks of 4,096
// entries: growing never copies what is there and never holds a second,
// larger array beside the first, and the room past the last entry is at
// most one block. A vector of a million 16-byte records would at times
// hold 48 MB for 16 MB of records (the old array and the doubled one).
//
// Given a spill file, a table keeps at most a fixed number of blocks in
// memory, so its cost no longer grows with its entries: a block not used
// lately (a clock hand over the blocks in memory, each marked when used)
// goes out to the file (written again only when changed since it came back)
// and is read back when one of its entries is asked for. A reference to an
// entry therefore stays good only until the table next brings a block in
// (reads one back or grows by one): the writer never holds one across
// another look-up in the same table. When the spill file fails, blocks
// simply stay in memory (its user sees Failed() there); a block that
// cannot be read back throws "Disk fault" (TryAt: null).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "container/cf_spill_file.h"
#include "container/filter_exception.h"

template <typename T>
class CF_Table {
  static_assert(std::is_trivially_copyable_v<T>, "blocks are written to the spill file as bytes");

 public:
  static constexpr unsigned kBlockBits = 12;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static constexpr std::size_t kBlockBytes = kBlockSize * sizeof(T);
  static constexpr std::size_t kLeastResident = 4;

  // From here on at most `resident` blocks (at least kLeastResident) stay in
  // memory, the others in the spill file, which must outlive the table.
  void SpillTo(CF_SpillFile* spill, std::size_t resident) {
    m_Resident.reserve(std::max(resident, kLeastResident));
    m_Spill = spill;
    m_Limit = std::max(resident, kLeastResident);
  }

  std::size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  [[gnu::always_inline]] T& operator[](std::size_t i) {
    Block& b = Touch(i >> kBlockBits);
    b.dirty = true;
    return b.data[i & (kBlockSize - 1)];
  }
  // Reading leaves a block clean, so it is not written out again.
  [[gnu::always_inline]] const T& operator[](std::size_t i) const { return Touch(i >> kBlockBits).data[i & (kBlockSize - 1)]; }
  // For callers that cannot throw: null when the entry's block cannot be had.
  T* TryAt(std::size_t i) noexcept {
    Block& b = m_Blocks[i >> kBlockBits];
    if (!b.data && !Load(i >> kBlockBits)) return nullptr;
    b.used = true;
    b.dirty = true;
    return &b.data[i & (kBlockSize - 1)];
  }
  T& back() { return (*this)[m_Size - 1]; }

  void push_back(const T& value) {
    if (m_Next != m_End) [[likely]] {
      *m_Next++ = value;
      m_Tail->used = true;
      ++m_Size;
      return;
    }
    PushSlowly(value);
  }
  void Clear() {
    m_Next = m_End = nullptr;
    m_Tail = nullptr;
    m_Blocks = std::vector<Block>();
    m_Resident = std::vector<std::size_t>();
    m_Size = 0;
  }
  // From here on at most `resident` blocks (at least kLeastResident) stay in
  // memory: blocks past that go to the spill file now (a clean one is only
  // dropped). Without a spill file, or when it fails, they stay.
  void KeepAtMost(std::size_t resident) noexcept {
    if (!m_Spill) return;
    m_Limit = std::max(resident, kLeastResident);
    while (m_Resident.size() > m_Limit && !m_Spill->Failed()) {
      const std::size_t slot = m_Hand % m_Resident.size();
      Block& victim = m_Blocks[m_Resident[slot]];
      if (!SaveForEviction(victim)) return;
      victim.data.reset();
      m_Resident.erase(m_Resident.begin() + static_cast<std::ptrdiff_t>(slot));
    }
  }
  // The bytes of the blocks in memory now.
  std::size_t ResidentBytes() const { return m_Resident.size() * kBlockBytes; }

 private:
  static constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();
  struct Block {
    std::unique_ptr<T[]> data;  // null: in the spill file only
    std::uint64_t offset = kNowhere;
    bool used = true;   // since the clock hand last passed
    bool dirty = true;  // the file's copy (if any) is older
  };

  // Inlined where an entry is asked for; the file only on a miss.
  [[gnu::always_inline]] Block& Touch(std::size_t k) const {
    Block& b = m_Blocks[k];
    if (!b.data) [[unlikely]] LoadOrThrow(k);
    b.used = true;
    return b;
  }
  [[gnu::noinline]] void LoadOrThrow(std::size_t k) const {
    if (!Load(k)) ThrowFilterException("Disk fault");
  }

  // Makes the file's copy of a block about to leave memory current (a clean
  // one has it already) and stops appends into it; false when the file
  // fails (the block then stays in memory).
  bool SaveForEviction(Block& victim) const noexcept {
    if (victim.dirty) {
      if (victim.offset == kNowhere) victim.offset = m_Spill->Allocate(kBlockBytes);
      if (!m_Spill->Write(victim.offset, victim.data.get(), kBlockBytes)) return false;
    }
    if (&victim == m_Tail) m_Next = m_End = nullptr;
    victim.dirty = false;
    return true;
  }

  // Room for block k: the buffer of a block not used since the clock hand
  // last passed it, once it is safely in the file, else a new one. Null when
  // there is no memory.
  std::unique_ptr<T[]> TakeBuffer(std::size_t k) const noexcept {
    if (m_Spill && !m_Spill->Failed() && m_Resident.size() >= m_Limit) {
      std::size_t slot = m_Hand % m_Resident.size();
      while (m_Blocks[m_Resident[slot]].used) {  // at most one round: the hand clears the marks
        m_Blocks[m_Resident[slot]].used = false;
        slot = (slot + 1) % m_Resident.size();
      }
      m_Hand = slot + 1;
      Block& victim = m_Blocks[m_Resident[slot]];
      if (SaveForEviction(victim)) {
        m_Resident[slot] = k;
        return std::move(victim.data);
      }
      // The file failed: the block stays, past the budget.
    }
    try {
      m_Resident.push_back(k);
    } catch (...) {
      return nullptr;
    }
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[kBlockSize]());
    if (!fresh) m_Resident.pop_back();
    return fresh;
  }

  bool Load(std::size_t k) const noexcept {
    Block& b = m_Blocks[k];
    std::unique_ptr<T[]> buffer = TakeBuffer(k);
    if (!buffer) return false;
    if (!m_Spill || b.offset == kNowhere || !m_Spill->Read(b.offset, buffer.get(), kBlockBytes)) {
      // Block k is not resident after all: its place in the resident list goes.
      m_Resident.erase(std::find(m_Resident.begin(), m_Resident.end(), k));
      return false;
    }
    b.data = std::move(buffer);
    b.dirty = false;
    return true;
  }

  // The room left in the last block, for appends while it stays in memory.
  void PushSlowly(const T& value) {
    if (m_Size == m_Blocks.size() * kBlockSize) NewBlock();
    const std::size_t last = m_Blocks.size() - 1;
    Block& b = Touch(last);
    b.dirty = true;  // from now on appended to without a mark each time
    b.data[m_Size & (kBlockSize - 1)] = value;
    ++m_Size;
    m_Tail = &b;
    m_Next = b.data.get() + (m_Size - last * kBlockSize);
    m_End = b.data.get() + kBlockSize;
  }

  void NewBlock() {
    m_Next = m_End = nullptr;  // the block list may move
    m_Tail = nullptr;
    // Room in the block list first, so a failed allocation leaves no block unlisted.
    if (m_Blocks.size() == m_Blocks.capacity()) m_Blocks.reserve(std::max<std::size_t>(16, 2 * m_Blocks.size()));
    std::unique_ptr<T[]> buffer = TakeBuffer(m_Blocks.size());
    if (!buffer) throw std::bad_alloc();
    m_Blocks.push_back(Block{std::move(buffer), kNowhere, true, true});
  }

  mutable std::vector<Block> m_Blocks;
  mutable std::vector<std::size_t> m_Resident;  // the blocks in memory
  mutable std::size_t m_Hand = 0;  // the clock hand's next place in m_Resident
  // The last block while it is in memory, and the room left in it.
  Block* m_Tail = nullptr;
  mutable T* m_Next = nullptr;
  mutable T* m_End = nullptr;
  std::size_t m_Size = 0;
  CF_SpillFile* m_Spill = nullptr;
  std::size_t m_Limit = std::numeric_limits<std::size_t>::max();
};
