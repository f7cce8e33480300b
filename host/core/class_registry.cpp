#include "host/core/class_registry.h"

namespace host {

void ClassRegistry::Define(ClassID cls, PMIID iid, ViewFactory make, BossKind kind, ViewPresence present) {
  m_Entries[{cls, iid}] = Entry{make, present, kind, {}};
  m_Classes.insert(cls);
}

void ClassRegistry::DefineBuilt(ClassID cls, PMIID iid, ViewBuilder build) {
  Entry entry;
  entry.build = std::move(build);
  m_Entries[{cls, iid}] = std::move(entry);
  m_Classes.insert(cls);
}

void ClassRegistry::Inherit(ClassID to, ClassID from) {
  std::vector<std::pair<PMIID, Entry>> copied;
  for (auto it = m_Entries.lower_bound({from, PMIID{}}); it != m_Entries.end() && it->first.first == from;
       ++it) {
    copied.emplace_back(it->first.second, it->second);
  }
  for (const auto& [iid, entry] : copied) m_Entries[{to, iid}] = entry;
  m_Classes.insert(to);
}

bool ClassRegistry::HasClass(ClassID cls) const { return m_Classes.count(cls) != 0; }

const ClassRegistry::Entry* ClassRegistry::Find(ClassID cls, PMIID iid) const {
  const auto it = m_Entries.find({cls, iid});
  return it == m_Entries.end() ? nullptr : &it->second;
}

std::vector<PMIID> ClassRegistry::InterfacesOf(ClassID cls) const {
  std::vector<PMIID> out;
  for (auto it = m_Entries.lower_bound({cls, PMIID{}}); it != m_Entries.end() && it->first.first == cls; ++it) {
    out.push_back(it->first.second);
  }
  return out;
}

}  // namespace host
