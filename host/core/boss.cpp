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
  // The views go in the order they were made.
  m_FirstView.reset();
  m_Views.clear();
}

ViewBase* Boss::MadeView(PMIID iid) const {
  if (!m_FirstView) return nullptr;
  if (m_FirstIid == iid) return m_FirstView.get();
  for (const auto& [made, view] : m_Views) {
    if (made == iid) return view.get();
  }
  return nullptr;
}

IPMUnknown* Boss::Resolve(PMIID iid) {
  if (IsSwitchedOff(iid)) return nullptr;
  const ClassRegistry& classes = m_Session.Classes();
  if (classes.IsSwitchedOff(m_Class, iid)) return nullptr;
  if (!m_Table) m_Table = classes.TableOf(m_Class);
  const ClassRegistry::Table* table = m_Table;
  if (!table && FallbackClass().IsValid()) {
    const ClassID fallback = FallbackClass();
    if (classes.IsSwitchedOff(fallback, iid)) return nullptr;
    table = classes.TableOf(fallback);
  }
  const ClassRegistry::Entry* entry = table ? ClassRegistry::FindIn(*table, iid) : nullptr;
  ViewBase* view = MadeView(iid);
  if (!view) {
    std::unique_ptr<ViewBase> made;
    if (entry) {
      if (entry->kind != BossKind::kPlain && entry->kind != Kind()) return nullptr;
      if (entry->present && !entry->present(*this)) return nullptr;
      made = entry->make ? entry->make(*this) : entry->build ? entry->build(*this) : nullptr;
    } else if (iid == kIID_Unknown) {
      made = std::make_unique<UnknownView>(*this);
    }
    if (!made) return nullptr;
    view = made.get();
    if (!m_FirstView) {
      m_FirstIid = iid;
      m_FirstView = std::move(made);
    } else {
      m_Views.emplace_back(iid, std::move(made));
    }
  } else if (entry && entry->present && !entry->present(*this)) {
    return nullptr;
  }
  return view->Unknown();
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
