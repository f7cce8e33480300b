#pragma once
// Where an interface belongs: its database, UID and class.
#include "host/core/data_base.h"
#include "host/core/id_types.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"

// Null for an object outside any database (session, utilities, drawing styles).
IDataBase* GetDataBase(const IPMUnknown* iface);
UIDRef GetUIDRef(const IPMUnknown* iface);
UID GetUID(const IPMUnknown* iface);
ClassID GetClass(const IPMUnknown* iface);

// Interface iid of the object ref names, with a reference; null when ref has
// no database, names nothing, or the object does not answer iid.
IPMUnknown* InstantiateInterface(const UIDRef& ref, PMIID iid);
