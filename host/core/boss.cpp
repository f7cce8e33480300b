#include "host/core/boss.h"

#include <string>

#include "host/core/class_registry.h"
#include "host/core/interface_ids.h"
#include "host/session/session.h"

namespace host {

namespace {

// What every object answers for IID 0x101.
class UnknownView final : public View<IPMUnknown> {
 public:
  using View::View;
};

}  // namespace

Boss::Boss(Session& session, ClassID cls, BossLifetime lifetime)
    : m_Session(session), m_Class(cls), m_Lifetime(lifetime) {
  m_Session.Register(this);
}

Boss::~Boss() {
  // Only a session tearing down its documents destroys an object still referenced.
  if (m_Refs > 0) m_Session.CountReference(-m_Refs);
  m_Session.Unregister(this);
}

IPMUnknown* Boss::Resolve(PMIID iid) {
  if (IsSwitchedOff(iid)) return nullptr;
  const ClassRegistry& classes = m_Session.Classes();
  if (classes.IsSwitchedOff(m_Class, iid)) return nullptr;
  ClassID table = m_Class;
  if (!classes.HasClass(table) && FallbackClass().IsValid()) {
    table = FallbackClass();
    if (classes.IsSwitchedOff(table, iid)) return nullptr;
  }
  auto it = m_Views.find(iid);
  if (it == m_Views.end()) {
    std::unique_ptr<ViewBase> view;
    const ClassRegistry::Entry* entry = classes.Find(table, iid);
    if (entry) {
      if (entry->kind != BossKind::kPlain && entry->kind != Kind()) return nullptr;
      if (entry->present && !entry->present(*this)) return nullptr;
      view = entry->make ? entry->make(*this) : entry->build ? entry->build(*this) : nullptr;
    } else if (iid == kIID_Unknown) {
      view = std::make_unique<UnknownView>(*this);
    }
    if (!view) return nullptr;
    it = m_Views.emplace(iid, std::move(view)).first;
  } else if (const ClassRegistry::Entry* entry = classes.Find(table, iid); entry && entry->present &&
                                                                          !entry->present(*this)) {
    return nullptr;
  }
  return it->second->Unknown();
}

IPMUnknown* Boss::Query(PMIID iid) {
  IPMUnknown* p = Resolve(iid);
  if (p) AddRef();
  return p;
}

bool Boss::Answers(PMIID iid) { return Resolve(iid) != nullptr; }

void Boss::AddRef() {
  ++m_Refs;
  m_Session.CountReference(1);
}

void Boss::Release() {
  if (m_Refs <= 0) {  // logged, and ignored rather than corrupting the count
    m_Session.Events().Add("error", "release of an object that holds no reference: class " +
                                        FormatHostId(m_Class) + " UID " + std::to_string(GetUID()));
    return;
  }
  --m_Refs;
  m_Session.CountReference(-1);
  if (m_Refs == 0 && m_Lifetime == BossLifetime::kReleasedAtZero) delete this;
}

void Boss::SwitchOff(PMIID iid) { m_Off.insert(iid); }
void Boss::SwitchOn(PMIID iid) { m_Off.erase(iid); }
bool Boss::IsSwitchedOff(PMIID iid) const { return m_Off.count(iid) != 0; }

}  // namespace host
