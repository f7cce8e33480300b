#include "platform/cfb/name_index.h"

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

void NameIndex::Grow(std::size_t capacity) {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void NameIndex::Reserve(std::size_t names) {
  std::size_t capacity = slots_.empty() ? 8 : slots_.size();
  while (capacity < 2 * names) capacity *= 2;
  if (capacity != slots_.size()) Grow(capacity);
}

void NameIndex::Add(std::uint32_t hash, std::uint32_t id) {
  // At most half full, so probes stay short.
  if (2 * (used_ + 1) > slots_.size()) Grow(slots_.empty() ? 8 : 2 * slots_.size());
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = (std::uint64_t{hash} << 32) | (std::uint64_t{id} + 1);
  ++used_;
}

}  // namespace cfb::detail
