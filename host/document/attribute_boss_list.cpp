#include "host/document/attribute_boss_list.h"

namespace host {

AttributeBoss::AttributeBoss(Session& session, Document* document, AttributeData data)
    : Boss(session, data.class_id, BossLifetime::kOwned), m_Document(document), m_Data(std::move(data)) {}

}  // namespace host

AttributeBossList::AttributeBossList(host::Session& session, host::Document* document,
                                     const host::AttributeList& attributes) {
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
  return n;
}
