/*
 * Builds an object in the current session and returns one of its interfaces.
 */
#include "host/core/create_object.h"

#include "host/core/boss.h"
#include "host/session/session.h"

IPMUnknown* CreateObject(ClassID cls, PMIID iid) {
  host::Session* session = host::Session::Current();
  if (!session || !session->Classes().HasClass(cls)) return nullptr;
  auto* boss = new host::Boss(*session, cls, host::BossLifetime::kReleasedAtZero);
  IPMUnknown* p = boss->Query(iid);
  // After a failed query with no references left, nobody else would delete the object.
  if (!p && boss->RefCount() == 0) delete boss;
  return p;
}
