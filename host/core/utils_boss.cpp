/*
 * Passes utility queries to the current session; without one the answer is null.
 */
#include "host/core/utils_boss.h"

#include "host/session/session.h"

namespace UtilsBoss {

IPMUnknown* QueryUtils(PMIID iid) {
  host::Session* session = host::Session::Current();
  return session ? session->QueryUtility(iid) : nullptr;
}

}  // namespace UtilsBoss
