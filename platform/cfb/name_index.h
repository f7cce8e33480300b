#pragma once
// Internal: the children of one storage by name, matched without regard to
// case. Each name is folded once, into a fixed buffer beside its entry; the
// index holds only (hash, id) pairs with open addressing, so a look-up reads
// a name only where the hashes agree and a miss touches no entry at all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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
};

// False for a name longer than any element name (it matches nothing).
bool Fold(std::u16string_view name, FoldedName* out);

class NameIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // `folded_of(id)` gives the folded name of an id added before.
  template <class FoldedOf>
  std::uint32_t Find(const FoldedName& name, std::uint32_t hash, const FoldedOf& folded_of) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = slots_[i];
      if (slot == 0) return kNone;
      if (static_cast<std::uint32_t>(slot >> 32) == hash) {
        const auto id = static_cast<std::uint32_t>(slot) - 1;
        if (folded_of(id) == name) return id;
      }
    }
  }
  // The caller has made sure the name is not there yet.
  void Add(std::uint32_t hash, std::uint32_t id);
  void Reserve(std::size_t names);

 private:
  void Grow(std::size_t capacity);

  std::vector<std::uint64_t> slots_;  // (hash << 32) | (id + 1); 0 is free
  std::size_t used_ = 0;
};

}  // namespace cfb::detail
