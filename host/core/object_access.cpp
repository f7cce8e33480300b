/*
 * Finds an interface's database, UID and class through the boss it is a view of. A null interface
 * gives the matching empty value, so the result of a failed query can be passed straight in.
 */
#include "host/core/object_access.h"

#include "host/core/boss.h"

IDataBase* GetDataBase(const IPMUnknown* iface) { return iface ? iface->GetBoss().GetDataBase() : nullptr; }

UIDRef GetUIDRef(const IPMUnknown* iface) {
  if (!iface) return {};
  return UIDRef(iface->GetBoss().GetDataBase(), iface->GetBoss().GetUID());
}

UID GetUID(const IPMUnknown* iface) { return iface ? iface->GetBoss().GetUID() : kInvalidUID; }

ClassID GetClass(const IPMUnknown* iface) { return iface ? iface->GetBoss().GetClass() : kInvalidClass; }

IPMUnknown* InstantiateInterface(const UIDRef& ref, PMIID iid) {
  return host::InstantiateFrom(ref.GetDataBase(), ref.GetUID(), iid);
}

namespace host {

// InterfacePtr's database and ref constructors come through here too, so this null check serves
// them as well.
IPMUnknown* InstantiateFrom(IDataBase* db, UID uid, PMIID iid) { return db ? db->Instantiate(uid, iid) : nullptr; }

}  // namespace host

// Goes further than IsSet, which never asks the database.
bool UIDRef::ExistsInDB() const { return m_DataBase && m_DataBase->IsValidUID(m_UID); }
