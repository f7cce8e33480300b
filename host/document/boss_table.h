#pragma once
// A document's object bosses by UID: made in blocks (no allocation per
// boss), never moved while the table lives (callers hold raw pointers), found
// by index below a bound the caller gives (the data's own dense size) and
// in a side map above it (a hostile document's UIDs can be anything).
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/values/base_types.h"

namespace host {

template <class T>
class BossTable {
 public:
  BossTable() = default;
  ~BossTable() { Clear(); }
  BossTable(const BossTable&) = delete;
  BossTable& operator=(const BossTable&) = delete;

  std::size_t size() const { return m_Count; }

  T* Find(UID uid) const {
    if (uid < m_Dense.size()) return m_Dense[uid];
    if (m_Side.empty()) return nullptr;
    const auto it = m_Side.find(uid);
    return it == m_Side.end() ? nullptr : it->second;
  }

  // Makes the boss of uid, which has none yet; UIDs below denseBound are
  // found by index from now on.
  template <class... Args>
  T& Make(UID uid, std::size_t denseBound, Args&&... args) {
    if (denseBound > m_Dense.size() && uid < denseBound) Reach(denseBound);
    // Room first, so that nothing can fail once the boss exists; the block
    // before the side map's entry, which must never stay without its boss.
    if (m_Count == m_Blocks.size() * kBlock) {
      m_Blocks.reserve(m_Blocks.size() + 1);
      m_Blocks.push_back(std::make_unique<Slot[]>(kBlock));
    }
    if (uid >= m_Dense.size()) m_Side.try_emplace(uid, nullptr);
    T* made;
    try {
      made = new (m_Blocks.back()[m_Count % kBlock].bytes) T(std::forward<Args>(args)...);
    } catch (...) {
      if (uid >= m_Dense.size()) m_Side.erase(uid);
      throw;
    }
    ++m_Count;
    (uid < m_Dense.size() ? m_Dense[uid] : m_Side[uid]) = made;
    return *made;
  }

  // Each boss in UID order.
  template <class F>
  void ForEach(F&& f) const {
    for (T* boss : m_Dense) {
      if (boss) f(*boss);
    }
    for (const auto& [uid, boss] : m_Side) f(*boss);
  }

  // Destroys the bosses in UID order.
  void Clear() {
    ForEach([](T& boss) { boss.~T(); });
    m_Dense.clear();
    m_Side.clear();
    m_Blocks.clear();
    m_Count = 0;
  }

 private:
  static constexpr std::size_t kBlock = 64;
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  // Bosses of the side map that the vector now reaches move into it.
  void Reach(std::size_t bound) {
    m_Dense.resize(bound, nullptr);
    for (auto it = m_Side.begin(); it != m_Side.end() && it->first < bound;) {
      m_Dense[it->first] = it->second;
      it = m_Side.erase(it);
    }
  }

  std::vector<std::unique_ptr<Slot[]>> m_Blocks;
  std::size_t m_Count = 0;
  std::vector<T*> m_Dense;
  std::map<UID, T*> m_Side;
};

}  // namespace host
