#pragma once
// An object named by its database and UID.
#include <compare>

#include "host/core/interface_ptr.h"
#include "host/values/base_types.h"

class IDataBase;

class UIDRef {
 public:
  constexpr UIDRef() = default;
  constexpr UIDRef(IDataBase* db, UID uid) : m_DataBase(db), m_UID(uid) {}

  IDataBase* GetDataBase() const { return m_DataBase; }
  UID GetUID() const { return m_UID; }
  // The database knows the UID.
  bool ExistsInDB() const;
  // A database and a UID other than kInvalidUID: what the walk calls "names an object".
  bool IsSet() const { return m_DataBase != nullptr && m_UID != kInvalidUID; }

  friend bool operator==(const UIDRef&, const UIDRef&) = default;
  friend auto operator<=>(const UIDRef& a, const UIDRef& b) {
    if (a.m_DataBase != b.m_DataBase) return std::compare_three_way()(a.m_DataBase, b.m_DataBase);
    return a.m_UID <=> b.m_UID;
  }

 private:
  IDataBase* m_DataBase = nullptr;
  UID m_UID = kInvalidUID;
};

template <class T>
InterfacePtr<T>::InterfacePtr(const UIDRef& ref, PMIID iid)
    : m_P(Cast(host::InstantiateFrom(ref.GetDataBase(), ref.GetUID(), iid))) {}
