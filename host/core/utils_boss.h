#pragma once
// Utilities: interfaces of the one utilities object of the session, asked
// for by interface ID. Each answer carries a reference.
#include "host/core/interface_ptr.h"
#include "host/core/ipm_unknown.h"

namespace UtilsBoss {

IPMUnknown* QueryUtils(PMIID iid);

// The utility with T's interface ID, typed.
template <class T>
InterfacePtr<T> Query() {
  return InterfacePtr<T>::Adopt(QueryUtils(T::kDefaultIID));
}

}  // namespace UtilsBoss
