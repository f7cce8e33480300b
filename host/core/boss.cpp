#include "host/core/boss.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string>
#include <utility>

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
  for (std::size_t i = 0; i < m_SlotCount; ++i) {
    if (ViewBase* view = std::exchange(Slot(i).view, nullptr)) Destroy(view);
  }
}

// The helpers of a query: inline, as a shared library's functions are not
// otherwise (another module could replace them).
inline bool Boss::InRoom(const ViewBase* view) const {
  const auto at = reinterpret_cast<std::uintptr_t>(view);
  const auto room = reinterpret_cast<std::uintptr_t>(m_ViewRoom);
  return at >= room && at < room + kViewRoom;
}

inline void Boss::Destroy(ViewBase* view) const { ViewHolder(view, ViewDeleter{InRoom(view)}).reset(); }

inline const ClassEntry* Boss::EntryAt(std::uint32_t index) const {
  return index == kNoEntry ? nullptr : &(*m_Table)[index].second;
}

inline std::uint32_t Boss::EntryIndex(PMIID iid) const {
  if (!m_Table) return kNoEntry;
  const std::size_t index = ClassRegistry::IndexIn(*m_Table, iid);
  return index < kNoEntry ? static_cast<std::uint32_t>(index) : kNoEntry;
}

inline std::size_t Boss::IndexOf(PMIID iid) const {
  const std::size_t inPlace = std::min<std::size_t>(m_SlotCount, kMadeInPlace);
  for (std::size_t i = 0; i < inPlace; ++i) {
    if (m_Made[i].iid == iid) return i;
  }
  for (std::size_t i = inPlace; i < m_SlotCount; ++i) {
    if (m_More[i - kMadeInPlace].iid == iid) return i;
  }
  return m_SlotCount;
}

inline Boss::InterfaceSlot* Boss::Find(PMIID iid) {
  const std::size_t i = IndexOf(iid);
  return i < m_SlotCount ? &Slot(i) : nullptr;
}

inline const Boss::InterfaceSlot* Boss::Find(PMIID iid) const {
  const std::size_t i = IndexOf(iid);
  return i < m_SlotCount ? &Slot(i) : nullptr;
}

inline Boss::InterfaceSlot& Boss::Add(InterfaceSlot slot) {
  if (m_SlotCount >= kMadeInPlace) {
    const std::size_t more = m_SlotCount - kMadeInPlace;
    // Full when the count reaches its room (2, 4, 8, ...).
    if (more == 0 || (more >= 2 && std::has_single_bit(more))) {
      auto grown = std::make_unique<InterfaceSlot[]>(more == 0 ? 2 : more * 2);
      std::copy_n(m_More.get(), more, grown.get());
      m_More = std::move(grown);
    }
  }
  InterfaceSlot& added = Slot(m_SlotCount);
  added = slot;
  ++m_SlotCount;
  return added;
}

void Boss::FindTable(const ClassRegistry& classes) {
  bool fallbackUsed = false;
  m_Table = classes.TableServing(m_Class, FallbackClass(), &fallbackUsed);
  m_FallbackTable = fallbackUsed;
  m_TableVersion = classes.Version();
  for (std::size_t i = 0; i < m_SlotCount; ++i) Slot(i).SetEntry(EntryIndex(Slot(i).iid));
}

IPMUnknown* Boss::Resolve(PMIID iid) {
  if (IsSwitchedOff(iid)) return nullptr;
  const ClassRegistry& classes = m_Session.Classes();
  if (classes.IsSwitchedOff(m_Class, iid)) return nullptr;
  if (m_TableVersion != classes.Version()) FindTable(classes);
  if (m_FallbackTable && classes.IsSwitchedOff(FallbackClass(), iid)) return nullptr;
  // A view made before: only its presence is asked again.
  if (const InterfaceSlot* found = Find(iid); found && found->view) {
    const ClassEntry* entry = EntryAt(found->Entry());
    return entry && entry->present && !entry->present(*this) ? nullptr : found->view->Unknown();
  }
  const std::uint32_t index = EntryIndex(iid);
  const ClassEntry* entry = EntryAt(index);
  const std::uint64_t version = m_TableVersion;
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
  assert(made.get_deleter().inPlace == InRoom(made.get()));
  ViewBase* view = made.get();
  // A view asked for while this one was made may have found the table again.
  const std::uint32_t kept = m_TableVersion == version ? index : EntryIndex(iid);
  // A view is only made for an interface that is not switched off: an object's
  // own switch may have a slot already (found again: the view's constructor
  // may have added slots).
  if (InterfaceSlot* slot = Find(iid); slot && !slot->view) {
    slot->SetEntry(kept);
    slot->view = made.release();
  } else {
    Add(InterfaceSlot{iid, kept, view});
    made.release();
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
  if (m_Refs == 0 && m_Lifetime == BossLifetime::kReleasedAtZero && !KeepForReuse()) delete this;
}

bool Boss::TablesCurrent() const { return m_TableVersion == m_Session.Classes().Version(); }

bool Boss::HoldsOnlyViewOf(PMIID iid) const {
  return m_SlotCount == 1 && !m_AnyOff && m_Made[0].iid == iid && m_Made[0].view && TablesCurrent();
}

bool Boss::HoldsOnlyViewsOf(PMIID first, PMIID second) const {
  if (m_SlotCount > kMadeInPlace || m_AnyOff || !TablesCurrent()) return false;
  for (std::size_t i = 0; i < m_SlotCount; ++i) {
    const InterfaceSlot& slot = m_Made[i];
    if (!slot.view || (slot.iid != first && slot.iid != second)) return false;
  }
  return true;
}

void Boss::SwitchOff(PMIID iid) {
  if (InterfaceSlot* slot = Find(iid)) {
    slot->SetOff(true);
  } else {
    Add(InterfaceSlot{iid, EntryIndex(iid) | kOffBit, nullptr});
  }
  m_AnyOff = true;
}

void Boss::SwitchOn(PMIID iid) {
  std::size_t i = IndexOf(iid);
  if (i == m_SlotCount) return;
  Slot(i).SetOff(false);
  if (!Slot(i).view) {
    // Nothing made for it: the slot goes, the others keep their order.
    for (std::size_t j = i + 1; j < m_SlotCount; ++j) Slot(j - 1) = Slot(j);
    --m_SlotCount;
  }
  m_AnyOff = false;
  for (std::size_t j = 0; j < m_SlotCount && !m_AnyOff; ++j) m_AnyOff = Slot(j).Off();
}

bool Boss::IsSwitchedOff(PMIID iid) const {
  if (!m_AnyOff) return false;
  const InterfaceSlot* slot = Find(iid);
  return slot && slot->Off();
}

}  // namespace host
