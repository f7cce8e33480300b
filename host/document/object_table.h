#pragma once
// The objects of a document by UID, in UID order. UIDs are handed out from 1
// upwards, so nearly every object sits in a vector indexed by its UID: a
// look-up is one index. A UID far beyond the count (a hand-written or
// hostile file may use any number) goes to an ordered side table instead, so
// the vector never grows past about twice the objects' count; every side
// UID is above the vector's end, so a walk gives the vector, then the side
// table. Objects never move: a pointer to one stays valid until it is erased.
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "host/values/base_types.h"

namespace host {

// Told of every access that may change a table: an object handed out for
// writing (by UID, before the caller writes), or the table as a whole.
class TableWatch {
 public:
  virtual void Touched(UID uid) = 0;
  virtual void TouchedAll() = 0;

 protected:
  ~TableWatch() = default;
};

template <class T>
class ObjectTable {
  using Slot = std::unique_ptr<std::pair<const UID, T>>;
  using Side = std::map<UID, Slot>;

 public:
  using value_type = std::pair<const UID, T>;

  ObjectTable() = default;
  // A watch stays with its table: a copy or a moved-to table has none, and
  // both sides of a move or an assignment are told they changed.
  ObjectTable(ObjectTable&& other) noexcept
      : m_Dense(std::move(other.m_Dense)), m_Side(std::move(other.m_Side)), m_Count(other.m_Count) {
    other.Emptied();
  }
  ObjectTable& operator=(ObjectTable&& other) noexcept {
    if (this != &other) {
      TellAll();
      m_Dense = std::move(other.m_Dense);
      m_Side = std::move(other.m_Side);
      m_Count = other.m_Count;
      other.Emptied();
    }
    return *this;
  }
  ObjectTable(const ObjectTable& other) { CopyFrom(other); }
  ObjectTable& operator=(const ObjectTable& other) {
    if (this != &other) {
      ObjectTable copy(other);
      *this = std::move(copy);
    }
    return *this;
  }

  // Null: none.
  void Watch(TableWatch* watch) { m_Watch = watch; }

  template <bool Const>
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ObjectTable::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const value_type&, value_type&>;
    using pointer = std::conditional_t<Const, const value_type*, value_type*>;
    using Table = std::conditional_t<Const, const ObjectTable, ObjectTable>;

    Iter() = default;
    reference operator*() const { return *Current(); }
    pointer operator->() const { return Current(); }
    Iter& operator++() {
      if (m_InDense) {
        ++m_Index;
        Settle();
      } else {
        ++m_Side;
      }
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iter& a, const Iter& b) {
      if (a.m_InDense != b.m_InDense) return false;
      return a.m_InDense ? a.m_Index == b.m_Index : a.m_Side == b.m_Side;
    }
    operator Iter<true>() const
      requires(!Const)
    {
      Iter<true> it;
      it.m_Table = m_Table;
      it.m_InDense = m_InDense;
      it.m_Index = m_Index;
      it.m_Side = m_Side;
      return it;
    }

   private:
    friend class ObjectTable;
    template <bool>
    friend class Iter;
    using SideIter = std::conditional_t<Const, typename Side::const_iterator, typename Side::iterator>;

    pointer Current() const { return m_InDense ? m_Table->m_Dense[m_Index].get() : m_Side->second.get(); }
    // Passes over empty slots; past the vector, continues in the side table.
    void Settle() {
      while (m_Index < m_Table->m_Dense.size() && !m_Table->m_Dense[m_Index]) ++m_Index;
      if (m_Index >= m_Table->m_Dense.size()) {
        m_InDense = false;
        m_Side = m_Table->m_Side.begin();
      }
    }

    Table* m_Table = nullptr;
    bool m_InDense = true;
    std::size_t m_Index = 0;
    SideIter m_Side{};
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  iterator begin() {
    TellAll();
    return Begin<false>(this);
  }
  iterator end() {
    TellAll();
    return End<false>(this);
  }
  const_iterator begin() const { return Begin<true>(this); }
  const_iterator end() const { return End<true>(this); }

  std::size_t size() const { return m_Count; }
  bool empty() const { return m_Count == 0; }
  // The largest UID held (0 when empty).
  UID LastUID() const {
    if (!m_Side.empty()) return m_Side.rbegin()->first;
    for (std::size_t i = m_Dense.size(); i-- > 0;) {
      if (m_Dense[i]) return static_cast<UID>(i);
    }
    return 0;
  }

  // UIDs below this are found by index.
  std::size_t DenseSize() const { return m_Dense.size(); }
  // Lets the vector reach UIDs below `uids` (a table keyed like another
  // table, whose dense size bounds this one's).
  void ReachAtLeast(std::size_t uids) {
    if (uids > m_Dense.size()) Grow(uids);
  }

  T* Find(UID uid) {
    if (m_Watch) m_Watch->Touched(uid);
    return Look(uid);
  }
  const T* Find(UID uid) const { return Look(uid); }
  bool contains(UID uid) const { return Look(uid) != nullptr; }

  // Like std::map::emplace: false (and nothing changed) when uid is taken.
  std::pair<T*, bool> emplace(UID uid, T value) {
    TellAll();
    if (T* existing = Look(uid)) return {existing, false};
    auto entry = std::make_unique<value_type>(uid, std::move(value));
    T* placed = &entry->second;
    Place(uid, std::move(entry));
    ++m_Count;
    return {placed, true};
  }
  // Sets the object at uid, adding it when missing.
  T& Put(UID uid, T value) {
    TellAll();
    if (T* existing = Look(uid)) {
      *existing = std::move(value);
      return *existing;
    }
    return *emplace(uid, std::move(value)).first;
  }
  std::size_t erase(UID uid) {
    TellAll();
    if (uid < m_Dense.size()) {
      if (!m_Dense[uid]) return 0;
      m_Dense[uid].reset();
      --m_Count;
      return 1;
    }
    if (m_Side.erase(uid) == 0) return 0;
    --m_Count;
    return 1;
  }
  void clear() {
    TellAll();
    m_Dense.clear();
    m_Side.clear();
    m_Count = 0;
  }

  friend bool operator==(const ObjectTable& a, const ObjectTable& b) {
    if (a.m_Count != b.m_Count) return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
      if (i->first != j->first || !(i->second == j->second)) return false;
    }
    return true;
  }

 private:
  T* Look(UID uid) const {
    if (uid < m_Dense.size()) {
      const auto& slot = m_Dense[uid];
      return slot ? &slot->second : nullptr;
    }
    if (m_Side.empty()) return nullptr;
    const auto it = m_Side.find(uid);
    return it == m_Side.end() ? nullptr : &it->second->second;
  }
  void TellAll() {
    if (m_Watch) m_Watch->TouchedAll();
  }
  void Emptied() {
    m_Dense.clear();
    m_Side.clear();
    m_Count = 0;
    TellAll();
  }

  template <bool Const, class Self>
  static Iter<Const> Begin(Self* self) {
    Iter<Const> it;
    it.m_Table = self;
    it.m_Index = 0;
    it.Settle();
    return it;
  }
  template <bool Const, class Self>
  static Iter<Const> End(Self* self) {
    Iter<Const> it;
    it.m_Table = self;
    it.m_InDense = false;
    it.m_Index = self->m_Dense.size();
    it.m_Side = self->m_Side.end();
    return it;
  }

  void Place(UID uid, Slot entry) {
    if (uid >= m_Dense.size() && uid <= DenseLimit()) {
      // Grow in doubling steps; side objects the vector now reaches move into it.
      std::size_t size = m_Dense.size() < 16 ? 16 : m_Dense.size();
      while (size <= uid) size *= 2;
      if (size > DenseLimit() + 1) size = DenseLimit() + 1;
      Grow(size);
    }
    if (uid < m_Dense.size()) {
      m_Dense[uid] = std::move(entry);
    } else {
      m_Side.emplace(uid, std::move(entry));
    }
  }
  void Grow(std::size_t size) {
    m_Dense.resize(size);
    while (!m_Side.empty() && m_Side.begin()->first < size) {
      auto node = m_Side.extract(m_Side.begin());
      m_Dense[node.key()] = std::move(node.mapped());
    }
  }
  // The largest UID the vector may reach with the objects held.
  std::size_t DenseLimit() const { return 2 * (m_Count + 1) + 1024; }

  void CopyFrom(const ObjectTable& other) {
    m_Dense.resize(other.m_Dense.size());
    for (std::size_t i = 0; i < other.m_Dense.size(); ++i) {
      if (other.m_Dense[i]) m_Dense[i] = std::make_unique<value_type>(*other.m_Dense[i]);
    }
    for (const auto& [uid, entry] : other.m_Side) m_Side.emplace(uid, std::make_unique<value_type>(*entry));
    m_Count = other.m_Count;
  }

  std::vector<Slot> m_Dense;
  Side m_Side;
  std::size_t m_Count = 0;
  TableWatch* m_Watch = nullptr;
};

}  // namespace host
