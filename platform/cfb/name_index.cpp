#include "platform/cfb/name_index.h"

#include <algorithm>
#include <bit>

namespace cfb::detail {

std::uint32_t FoldedName::Hash() const {
  // FNV-1a over the units, then mixed so the low bits (the slot) depend on
  // every unit.
  std::uint32_t h = 2166136261u ^ size;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ units[i]) * 16777619u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

bool Fold(std::u16string_view name, FoldedName* out) {
  *out = FoldedName{};
  if (name.size() > kMaxNameUnits) return false;
  out->size = static_cast<std::uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // ASCII, the usual case, without the call.
    const char16_t c = name[i];
    out->units[i] = c < 0x80 ? static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 0x20 : c) : UpperCaseUnit(c);
  }
  return true;
}

NameIndex::NameIndex() = default;
NameIndex::~NameIndex() = default;
NameIndex::NameIndex(NameIndex&&) noexcept = default;
NameIndex& NameIndex::operator=(NameIndex&&) noexcept = default;

void NameIndex::Settle(Table& t) {
  // At most three quarters full: probes stay short (most look-ups of new
  // names end at the filter), and the tables made as it grows, each on new
  // pages, stay small.
  const std::size_t need = t.used + t.waiting;
  if (4 * need > 3 * t.slots.size()) {
    std::size_t capacity = t.slots.empty() ? 16 : t.slots.size();
    while (4 * need > 3 * capacity) capacity *= 2;
    std::vector<std::uint64_t> old = std::move(t.slots);
    t.slots.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::uint64_t slot : old) {
      if (slot == 0) continue;
      std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
      while (t.slots[i] != 0) i = (i + 1) & mask;
      t.slots[i] = slot;
    }
  }
  const std::size_t mask = t.slots.size() - 1;
  for (std::size_t k = 0; k < t.waiting; ++k) {
    std::size_t i = static_cast<std::uint32_t>(t.pending[k] >> 32) & mask;
    while (t.slots[i] != 0) i = (i + 1) & mask;
    t.slots[i] = t.pending[k];
  }
  t.used += t.waiting;
  t.waiting = 0;
}

void NameIndex::Refilter(Table& t, std::size_t names) {
  const std::size_t words = std::bit_ceil(std::max<std::size_t>(8, 16 * names / 64));
  t.filter.assign(words, 0);
  t.filter_shift = 64u - static_cast<unsigned>(std::countr_zero(words));
  for (std::uint64_t slot : t.slots) {
    if (slot != 0) t.Mark(static_cast<std::uint32_t>(slot >> 32));
  }
  for (std::size_t k = 0; k < t.waiting; ++k) t.Mark(static_cast<std::uint32_t>(t.pending[k] >> 32));
}

void NameIndex::Add(std::uint32_t hash, std::uint32_t id) {
  if (!t_) {
    t_ = std::make_unique<Table>();
    Refilter(*t_, 0);
  }
  Table& t = *t_;
  if (t.waiting == kPending) Settle(t);
  t.pending[t.waiting++] = (std::uint64_t{hash} << 32) | (std::uint64_t{id} + 1);
  // Eight bits a name at least: about one false hit in twenty at worst.
  const std::size_t names = t.used + t.waiting;
  if (8 * names > t.filter.size() * 64) {
    Refilter(t, names);
  } else {
    t.Mark(hash);
  }
}

}  // namespace cfb::detail
