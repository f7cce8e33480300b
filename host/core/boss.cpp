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
  for (std::size_t i = 0; i < m_MadeCount; ++i) m_Made[i].view.reset();
  m_More.clear();
}

void Boss::FindTable(const ClassRegistry& classes) {
  m_Table = classes.TableOf(m_Class);
  m_SwitchClass = kInvalidClass;
  if (!m_Table) {
    const ClassID fallback = FallbackClass();
    if (fallback.IsValid()) {
      m_SwitchClass = fallback;
      m_Table = classes.TableOf(fallback);
    }
  }
  m_TableVersion = classes.Version();
  if (m_MadeCount == 0) return;  // a new object: nothing made yet
  auto entryOf = [&](PMIID iid) { return m_Table ? ClassRegistry::FindIn(*m_Table, iid) : nullptr; };
  for (std::size_t i = 0; i < m_MadeCount; ++i) m_Made[i].entry = entryOf(m_Made[i].iid);
  for (MadeViewEntry& made : m_More) made.entry = entryOf(made.iid);
}

IPMUnknown* Boss::Resolve(PMIID iid) {
  if (IsSwitchedOff(iid)) return nullptr;
  const ClassRegistry& classes = m_Session.Classes();
  if (classes.IsSwitchedOff(m_Class, iid)) return nullptr;
  if (m_TableVersion != classes.Version()) FindTable(classes);
  if (m_SwitchClass.IsValid() && classes.IsSwitchedOff(m_SwitchClass, iid)) return nullptr;
  // A view made before: only its presence is asked again.
  const MadeViewEntry* found = nullptr;
  for (std::size_t i = 0; i < m_MadeCount && !found; ++i) {
    if (m_Made[i].iid == iid) found = &m_Made[i];
  }
  if (!found) {
    for (const MadeViewEntry& made : m_More) {
      if (made.iid == iid) {
        found = &made;
        break;
      }
    }
  }
  if (found) {
    const ClassEntry* entry = found->entry;
    return entry && entry->present && !entry->present(*this) ? nullptr : found->view->Unknown();
  }
  const ClassEntry* entry = m_Table ? ClassRegistry::FindIn(*m_Table, iid) : nullptr;
  ViewHolder made;
  if (entry) {
    if (entry->kind != BossKind::kPlain && entry->kind != Kind()) return nullptr;
    if (entry->present && !entry->present(*this)) return nullptr;
    if (entry->place) {
      made = entry->place(*this, Room{m_ViewRoom, &m_RoomUsed});
    } else if (entry->make) {
      made = ViewHolder(entry->make(*this).release());
    } else if (entry->build) {
      made = ViewHolder(entry->build(*this).release());
    }
  } else if (iid == kIID_Unknown) {
    made = ViewHolder(new UnknownView(*this));
  }
  if (!made) return nullptr;
  ViewBase* view = made.get();
  if (m_MadeCount < 2) {
    m_Made[m_MadeCount++] = MadeViewEntry{iid, entry, std::move(made)};
  } else {
    m_More.push_back(MadeViewEntry{iid, entry, std::move(made)});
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
