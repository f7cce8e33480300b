/*
 * Holds text attributes as one boss each, in list order, and answers queries by position or by
 * class. Edits don't change a boss: ApplyAttribute and ClearOverride swap in a new one or take one
 * out, and the old one moves to m_Retired, where it lives as long as the list. An interface
 * obtained before an edit therefore stays usable but keeps showing the old value.
 */
#include "host/document/attribute_boss_list.h"

namespace host {

// The base is initialized before the members, so class_id is read before data is moved from.
AttributeBoss::AttributeBoss(Session& session, Document* document, AttributeData data)
    : Boss(session, data.class_id, BossLifetime::kOwned), m_Document(document), m_Data(std::move(data)) {}

}  // namespace host

AttributeBossList::AttributeBossList(host::Session& session, host::Document* document,
                                     const host::AttributeList& attributes)
    : m_Session(&session), m_Document(document) {
  m_Bosses.reserve(attributes.size());
  for (const host::AttributeData& a : attributes) {
    m_Bosses.push_back(std::make_unique<host::AttributeBoss>(session, document, a));
  }
}

host::AttributeBoss* AttributeBossList::BossN(std::int32_t n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= m_Bosses.size()) return nullptr;
  return m_Bosses[static_cast<std::size_t>(n)].get();
}

IPMUnknown* AttributeBossList::QueryBossN(std::int32_t n, PMIID iid) const {
  host::AttributeBoss* boss = BossN(n);
  return boss ? boss->Query(iid) : nullptr;
}

IPMUnknown* AttributeBossList::QueryByClassID(ClassID cls, PMIID iid) const {
  // The constructor keeps duplicates of a class, so the earliest one answers here.
  for (const auto& boss : m_Bosses) {
    if (boss->GetClass() == cls) return boss->Query(iid);
  }
  return nullptr;
}

ClassID AttributeBossList::GetClassN(std::int32_t n) const {
  host::AttributeBoss* boss = BossN(n);
  return boss ? boss->GetClass() : kInvalidClass;
}

std::int32_t AttributeBossList::LiveReferences() const {
  std::int32_t n = 0;
  for (const auto& boss : m_Bosses) n += boss->RefCount();
  // Retired bosses count too, since callers may still hold references to them.
  for (const auto& boss : m_Retired) n += boss->RefCount();
  return n;
}

void AttributeBossList::ApplyAttribute(const host::AttributeData& attribute) {
  // Made before the list is touched, so a failure here leaves the list as it was.
  auto boss = std::make_unique<host::AttributeBoss>(*m_Session, m_Document, attribute);
  for (auto& b : m_Bosses) {
    if (b->GetClass() == attribute.class_id) {
      // The old boss must leave the slot first; assigning over it would destroy it under a
      // caller's reference.
      m_Retired.push_back(std::move(b));
      b = std::move(boss);
      return;
    }
  }
  m_Bosses.push_back(std::move(boss));
}

void AttributeBossList::ClearOverride(ClassID cls) {
  for (auto it = m_Bosses.begin(); it != m_Bosses.end(); ++it) {
    if ((*it)->GetClass() == cls) {
      m_Retired.push_back(std::move(*it));
      // Erasing invalidates the iterator, so the loop must end here; a later duplicate of the
      // class stays in the list.
      m_Bosses.erase(it);
      return;
    }
  }
}

host::AttributeList AttributeBossList::Attributes() const {
  host::AttributeList out;
  out.reserve(m_Bosses.size());
  for (const auto& b : m_Bosses) out.push_back(b->Data());
  return out;
}

bool AttributeBossList::Holds(const host::AttributeList& attributes) const {
  // Equal sizes make each index below valid in both lists.
  if (attributes.size() != m_Bosses.size()) return false;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (!(m_Bosses[i]->Data() == attributes[i])) return false;
  }
  return true;
}
