#pragma once
// Internal: the children of one storage by name, matched without regard to
// case. Each name is folded once, into a fixed buffer beside its entry; the
// index holds only (hash, id) pairs with open addressing, so a look-up reads
// a name only where the hashes agree and a miss touches no entry at all.
//
// A writer adding many children mostly asks for names that are not there:
// a small filter (two bits a name, about 2 bytes each) answers those from
// the cache, and new pairs wait in a short list and go into the table a
// batch at a time, so their probes of a table the stream data has pushed
// out of the cache overlap instead of each stalling the caller.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cfb/element_name.h"

namespace cfb::detail {

// A name upper-cased unit by unit, the units past its size zero: equal
// folded names match, and folded names compared by size, then unit by
// unit, are in sibling order.
struct FoldedName {
  std::uint8_t size = 0;
  std::array<char16_t, kMaxNameUnits> units{};

  bool operator==(const FoldedName& o) const {
    return size == o.size && std::memcmp(units.data(), o.units.data(), sizeof units) == 0;
  }
  // Sibling order.
  bool operator<(const FoldedName& o) const {
    if (size != o.size) return size < o.size;
    for (std::size_t i = 0; i < size; ++i) {
      if (units[i] != o.units[i]) return units[i] < o.units[i];
    }
    return false;
  }
  std::uint32_t Hash() const;
  // Sibling order of names of up to seven units in two words (size, then
  // the first seven units); longer names with the same words need the
  // whole comparison.
  std::uint64_t KeyHigh() const {
    return (std::uint64_t{size} << 48) | (std::uint64_t{units[0]} << 32) | (std::uint64_t{units[1]} << 16) |
           units[2];
  }
  std::uint64_t KeyLow() const {
    return (std::uint64_t{units[3]} << 48) | (std::uint64_t{units[4]} << 32) | (std::uint64_t{units[5]} << 16) |
           units[6];
  }
};

// False for a name longer than any element name (it matches nothing).
bool Fold(std::u16string_view name, FoldedName* out);

class NameIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  NameIndex();
  ~NameIndex();
  NameIndex(NameIndex&&) noexcept;
  NameIndex& operator=(NameIndex&&) noexcept;

  // `folded_of(id)` gives the folded name of an id added before.
  template <class FoldedOf>
  std::uint32_t Find(const FoldedName& name, std::uint32_t hash, const FoldedOf& folded_of) const {
    if (!t_ || !t_->MayHold(hash)) return kNone;
    const Table& t = *t_;
    for (std::size_t k = 0; k < t.waiting; ++k) {
      if (static_cast<std::uint32_t>(t.pending[k] >> 32) == hash) {
        const auto id = static_cast<std::uint32_t>(t.pending[k]) - 1;
        if (folded_of(id) == name) return id;
      }
    }
    if (t.slots.empty()) return kNone;
    const std::size_t mask = t.slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = t.slots[i];
      if (slot == 0) return kNone;
      if (static_cast<std::uint32_t>(slot >> 32) == hash) {
        const auto id = static_cast<std::uint32_t>(slot) - 1;
        if (folded_of(id) == name) return id;
      }
    }
  }
  // The caller has made sure the name is not there yet.
  void Add(std::uint32_t hash, std::uint32_t id);

 private:
  static constexpr std::size_t kPending = 32;
  struct Table {
    std::vector<std::uint64_t> slots;  // (hash << 32) | (id + 1); 0 is free
    std::size_t used = 0;              // in `slots`
    std::array<std::uint64_t, kPending> pending{};  // added, not yet in `slots`
    std::size_t waiting = 0;
    // Two bits a name, both in one word: a look-up reads one word.
    std::vector<std::uint64_t> filter;
    unsigned filter_shift = 0;  // 64 - log2(filter words)

    bool MayHold(std::uint32_t hash) const {
      const auto [word, bits] = Bits(hash);
      return (filter[word] & bits) == bits;
    }
    std::pair<std::size_t, std::uint64_t> Bits(std::uint32_t hash) const {
      const std::uint64_t h = std::uint64_t{hash} * 0x9E3779B97F4A7C15ull;
      return {static_cast<std::size_t>(h >> filter_shift),
              (std::uint64_t{1} << (h & 63)) | (std::uint64_t{1} << ((h >> 6) & 63))};
    }
    void Mark(std::uint32_t hash) {
      const auto [word, bits] = Bits(hash);
      filter[word] |= bits;
    }
  };
  // Moves the waiting pairs into the table.
  static void Settle(Table& t);
  // A filter of about 16 bits a name for `names` names, from what is held.
  static void Refilter(Table& t, std::size_t names);

  std::unique_ptr<Table> t_;  // made by the first Add
};

}  // namespace cfb::detail
