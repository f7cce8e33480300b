#pragma once
// An open-addressing table of 32-bit indexes into the caller's records,
// found by a 64-bit hash the caller gives; the caller compares the records.
// A container has hundreds of thousands of streams, each looked up once or
// twice: a node per entry and a tree walk per look-up cost more than the
// reading itself. A slot holds the index and 32 bits of the hash, so a miss
// touches no record. It grows by doubling as entries come (or is reserved
// for a count the caller has already bounded), never sized from a count in
// the file alone.
#include <cstdint>
#include <cstddef>
#include <string_view>
#include <vector>

class FlatLookup {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The index of the first entry of `hash` for which same(index) holds; kNone when none.
  template <class Same>
  std::uint32_t Find(std::uint64_t hash, Same&& same) const {
    if (m_Slots.empty()) return kNone;
    const std::uint32_t tag = Tag(hash);
    for (std::size_t i = Start(hash);; i = (i + 1) & m_Mask) {
      const Slot& s = m_Slots[i];
      if (s.index == kNone) return kNone;
      if (s.tag == tag && same(s.index)) return s.index;
    }
  }

  // Brings the first slot of `hash` towards the cache: a batch of look-ups
  // asks for the slots of the ones a few places ahead.
  void Prefetch(std::uint64_t hash) const {
    if (!m_Slots.empty()) __builtin_prefetch(&m_Slots[Start(hash)]);
  }

  // Room for `count` entries without growing.
  template <class Rehash>
  void Reserve(std::size_t count, Rehash&& rehash) {
    std::size_t size = m_Slots.empty() ? 64 : m_Slots.size();
    while (count * 4 > size * 3) size *= 2;
    if (size != m_Slots.size()) Resize(size, rehash);
  }

  // Enters `index` under `hash`; the caller has looked it up first.
  // rehash(index) gives the hash of an entry already there, for growing.
  template <class Rehash>
  void Add(std::uint64_t hash, std::uint32_t index, Rehash&& rehash) {
    if ((m_Count + 1) * 4 > m_Slots.size() * 3) Resize(m_Slots.empty() ? 64 : m_Slots.size() * 2, rehash);
    Place(hash, index);
    ++m_Count;
  }

  void Clear() {
    m_Slots = {};
    m_Mask = 0;
    m_Count = 0;
  }
  std::size_t Count() const { return m_Count; }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t index = kNone;
  };
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  std::size_t Start(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & m_Mask; }
  void Place(std::uint64_t hash, std::uint32_t index) {
    std::size_t i = Start(hash);
    while (m_Slots[i].index != kNone) i = (i + 1) & m_Mask;
    m_Slots[i] = Slot{Tag(hash), index};
  }
  template <class Rehash>
  void Resize(std::size_t size, Rehash& rehash) {
    std::vector<Slot> old(size);
    old.swap(m_Slots);
    m_Mask = size - 1;
    for (const Slot& s : old) {
      if (s.index != kNone) Place(rehash(s.index), s.index);
    }
  }

  std::vector<Slot> m_Slots;
  std::size_t m_Mask = 0;
  std::size_t m_Count = 0;
};

// Keyed 64-bit hashes (SipHash-1-3 with a key drawn once per process): the
// names and numbers come from the file, and a file made to put them all in
// a few slots must not turn the look-ups quadratic.
std::uint64_t FlatHash(const void* data, std::size_t size);
inline std::uint64_t FlatHash(std::string_view bytes) { return FlatHash(bytes.data(), bytes.size()); }
std::uint64_t FlatHash64(std::uint64_t v);
// A keyed hash and a number from the file made one hash, without hashing
// again: the number goes through a bijective mixer together with the
// hash, which the file cannot foresee.
inline std::uint64_t FlatMix(std::uint64_t keyedHash, std::uint32_t number) {
  std::uint64_t h = keyedHash ^ (static_cast<std::uint64_t>(number) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}
