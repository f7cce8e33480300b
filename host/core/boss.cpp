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

void Boss::FindTable(const ClassRegistry& classes) {
  m_Table = classes.TableOf(m_Class);
  m_SwitchClass = kInvalidClass;
  if (!m_Table && FallbackClass().IsValid()) {
    m_SwitchClass = FallbackClass();
    m_Table = classes.TableOf(m_SwitchClass);
  }
  m_TableVersion = classes.Version();
  auto entryOf = [&](PMIID iid) { return m_Table ? ClassRegistry::FindIn(*m_Table, iid) : nullptr; };
  if (m_FirstView) m_FirstEntry = entryOf(m_FirstIid);
  for (MadeViewEntry& made : m_Views) made.entry = entryOf(made.iid);
}

IPMUnknown* Boss::Resolve(PMIID iid) {
  if (IsSwitchedOff(iid)) return nullptr;
  const ClassRegistry& classes = m_Session.Classes();
  if (classes.IsSwitchedOff(m_Class, iid)) return nullptr;
  if (m_TableVersion != classes.Version()) FindTable(classes);
  if (m_SwitchClass.IsValid() && classes.IsSwitchedOff(m_SwitchClass, iid)) return nullptr;
  // A view made before: only its presence is asked again.
  if (m_FirstView) {
    ViewBase* view = nullptr;
    const ClassEntry* entry = nullptr;
    if (m_FirstIid == iid) {
      view = m_FirstView.get();
      entry = m_FirstEntry;
    } else {
      for (const MadeViewEntry& made : m_Views) {
        if (made.iid == iid) {
          view = made.view.get();
          entry = made.entry;
          break;
        }
      }
    }
    if (view) return entry && entry->present && !entry->present(*this) ? nullptr : view->Unknown();
  }
  const ClassEntry* entry = m_Table ? ClassRegistry::FindIn(*m_Table, iid) : nullptr;
  ViewHolder made;
  if (entry) {
    if (entry->kind != BossKind::kPlain && entry->kind != Kind()) return nullptr;
    if (entry->present && !entry->present(*this)) return nullptr;
    if (entry->place) {
      // The room is taken before the view is made: its constructor may ask
      // this object for another view.
      void* room = nullptr;
      if (!m_RoomTaken) {
        m_RoomTaken = true;
        room = m_ViewRoom;
      }
      made = entry->place(*this, room);
      if (room && !(made && made.get_deleter().inPlace)) m_RoomTaken = false;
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
  if (!m_FirstView) {
    m_FirstIid = iid;
    m_FirstEntry = entry;
    m_FirstView = std::move(made);
  } else {
    m_Views.push_back(MadeViewEntry{iid, entry, std::move(made)});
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
