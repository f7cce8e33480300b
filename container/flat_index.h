#pragma once
// An open-addressed table of (hash, value) pairs for the code-file writer's
// look-ups: 8 bytes a slot, no node per entry. The caller
// keeps the keys (in its own arrays) and tells equality; a slot holds 32
// bits of the mixed hash, which also pick its place, so a probe rarely
// looks at a key that is not the one asked for.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cf_hash {

// FNV-1a over bytes, continued from h: the hash of a + b is
// Continue(Continue(kStart, a), b), so a folder keeps the state after its
// prefix and a member's name costs only its own bytes.
inline constexpr std::uint64_t kStart = 0xCBF29CE484222325ull;
inline std::uint64_t Continue(std::uint64_t h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return h;
}
inline std::uint64_t Byte(std::uint64_t h, char c) {
  h ^= static_cast<unsigned char>(c);
  return h * 0x100000001B3ull;
}
// Two 32-bit numbers as one key.
inline std::uint64_t Pair(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

}  // namespace cf_hash

class CF_FlatIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The value of the pair whose key eq(value) accepts, or kNone.
  template <typename Eq>
  std::uint32_t Find(std::uint64_t hash, Eq&& eq) const {
    if (m_Slots.empty()) return kNone;
    const std::uint32_t tag = Mix(hash);
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& s = m_Slots[i];
      if (s.valuePlusOne == 0) return kNone;
      if (s.tag == tag && eq(s.valuePlusOne - 1)) return s.valuePlusOne - 1;
    }
  }
  // The caller has made sure no pair with this key is there; value below kNone.
  void Add(std::uint64_t hash, std::uint32_t value) {
    if (4 * (m_Used + 1) > 3 * m_Slots.size()) Grow();
    Place(Slot{Mix(hash), value + 1});
    ++m_Used;
  }
  // Takes the pair out (the slots after it move back, so no probe of another
  // key is cut short); false when it is not there. The slots stay: the
  // table keeps the room of the most pairs it held at once.
  bool Remove(std::uint64_t hash, std::uint32_t value) {
    if (m_Slots.empty()) return false;
    const std::uint32_t tag = Mix(hash);
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = tag & mask;
    for (;; i = (i + 1) & mask) {
      const Slot& s = m_Slots[i];
      if (s.valuePlusOne == 0) return false;
      if (s.tag == tag && s.valuePlusOne == value + 1) break;
    }
    // Backward shift: a later pair of the cluster moves into the hole unless
    // its own place lies in (hole, its slot], cyclically.
    for (std::size_t j = (i + 1) & mask; m_Slots[j].valuePlusOne != 0; j = (j + 1) & mask) {
      const std::size_t home = m_Slots[j].tag & mask;
      if (((j - home) & mask) >= ((j - i) & mask)) {
        m_Slots[i] = m_Slots[j];
        i = j;
      }
    }
    m_Slots[i] = Slot{};
    --m_Used;
    return true;
  }
  std::size_t Size() const { return m_Used; }
  std::size_t SlotCount() const { return m_Slots.size(); }
  void Clear() {
    m_Slots = std::vector<Slot>();
    m_Used = 0;
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t valuePlusOne = 0;  // 0: empty
  };
  static std::uint32_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
  }
  void Place(const Slot& slot) {
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = slot.tag & mask;
    while (m_Slots[i].valuePlusOne != 0) i = (i + 1) & mask;
    m_Slots[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old = std::move(m_Slots);
    m_Slots.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (slot.valuePlusOne != 0) Place(slot);
    }
  }

  std::vector<Slot> m_Slots;
  std::size_t m_Used = 0;
};
