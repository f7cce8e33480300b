#pragma once
// UIDs of one database, as command item lists and selections hold them.
#include <cstdint>
#include <vector>

#include "host/core/uid_ref.h"

class UIDList {
 public:
  UIDList() = default;
  explicit UIDList(IDataBase* db) : m_DataBase(db) {}
  UIDList(IDataBase* db, UID uid) : m_DataBase(db) { m_UIDs.push_back(uid); }
  explicit UIDList(const UIDRef& ref) : m_DataBase(ref.GetDataBase()) { m_UIDs.push_back(ref.GetUID()); }

  IDataBase* GetDataBase() const { return m_DataBase; }
  std::int32_t Length() const { return static_cast<std::int32_t>(m_UIDs.size()); }
  bool IsEmpty() const { return m_UIDs.empty(); }
  UID At(std::int32_t n) const { return In(n) ? m_UIDs[static_cast<std::size_t>(n)] : kInvalidUID; }
  // The nth as a ref; an empty ref past the end (an empty list included).
  UIDRef GetRef(std::int32_t n) const { return In(n) ? UIDRef(m_DataBase, At(n)) : UIDRef(); }
  void Append(UID uid) { m_UIDs.push_back(uid); }
  // The first ref sets the list's database; a ref of another database is not taken.
  void Append(const UIDRef& ref) {
    if (!m_DataBase) m_DataBase = ref.GetDataBase();
    if (ref.GetDataBase() == m_DataBase) m_UIDs.push_back(ref.GetUID());
  }
  void Clear() { m_UIDs.clear(); }

 private:
  bool In(std::int32_t n) const { return n >= 0 && n < Length(); }
  IDataBase* m_DataBase = nullptr;
  std::vector<UID> m_UIDs;
};
