/*
 * Keeps a table of interface entries for each class, sorted by interface ID, so a lookup is one
 * hash and one binary search. Definitions go through Put, which holds that order and gives the
 * registry a fresh version. TableServing files its recent answers under the version, so a change
 * to the tables makes them stale without clearing them.
 */
#include "host/core/class_registry.h"

#include <algorithm>
#include <atomic>

namespace host {

namespace {

bool IidLess(const std::pair<PMIID, ClassRegistry::Entry>& e, PMIID iid) { return e.first < iid; }

}  // namespace

std::uint64_t ClassRegistry::NextVersion() {
  // One counter serves all registries and is stepped before use: the first version is 1, which
  // leaves 0 to mark an empty slot.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// The kept answers stay behind, because they point into the other registry's tables.
ClassRegistry::ClassRegistry(const ClassRegistry& other)
    : m_Tables(other.m_Tables), m_Off(other.m_Off), m_Version(NextVersion()) {}

ClassRegistry& ClassRegistry::operator=(const ClassRegistry& other) {
  if (this != &other) {
    m_Tables = other.m_Tables;
    m_Off = other.m_Off;
    m_Version = NextVersion();
    m_Serving = {};
  }
  return *this;
}

void ClassRegistry::Put(ClassID cls, PMIID iid, Entry entry) {
  Table& table = m_Tables[cls.Get()];
  const auto it = std::lower_bound(table.begin(), table.end(), iid, IidLess);
  if (it != table.end() && it->first == iid) {
    it->second = std::move(entry);
  } else {
    table.emplace(it, iid, std::move(entry));
  }
  m_Version = NextVersion();
}

void ClassRegistry::Define(ClassID cls, PMIID iid, ViewFactory make, BossKind kind, ViewPresence present) {
  Put(cls, iid, Entry{make, present, kind, {}});
}

void ClassRegistry::DefineBuilt(ClassID cls, PMIID iid, ViewBuilder build) {
  Entry entry;
  entry.build = std::move(build);
  Put(cls, iid, std::move(entry));
}

void ClassRegistry::Inherit(ClassID to, ClassID from) {
  const Table* source = TableOf(from);
  // Copied first because `to` may be `from`, and then Put would write to the table being walked.
  const Table copied = source ? *source : Table();
  m_Tables[to.Get()];  // the class exists even when `from` has nothing to give
  for (const auto& [iid, entry] : copied) Put(to, iid, entry);
  // Needed when nothing was copied: the class may just have come into being without Put, and a
  // kept answer could still send it to its fallback.
  m_Version = NextVersion();
}

const ClassRegistry::Table* ClassRegistry::TableServing(ClassID cls, ClassID fallback, bool* fallbackUsed) const {
  for (const Serving& kept : m_Serving) {
    if (kept.version == m_Version && kept.cls == cls && kept.fallback == fallback) {
      *fallbackUsed = kept.fallbackUsed;
      return kept.table;
    }
  }
  // Slots are refilled in turn (0, 1, 2, 3, then 0 again), and a null answer is kept like the
  // others.
  Serving& found = m_Serving[m_NextServing];
  m_NextServing = static_cast<std::uint8_t>((m_NextServing + 1) % m_Serving.size());
  found.version = m_Version;
  found.cls = cls;
  found.fallback = fallback;
  found.table = TableOf(cls);
  found.fallbackUsed = false;
  if (!found.table && fallback.IsValid()) {
    // Set before the lookup, so it is true even when the fallback has no table and the result is
    // null.
    found.fallbackUsed = true;
    found.table = TableOf(fallback);
  }
  *fallbackUsed = found.fallbackUsed;
  return found.table;
}

const ClassRegistry::Entry* ClassRegistry::FindIn(const Table& table, PMIID iid) {
  const std::size_t index = IndexIn(table, iid);
  return index == kNotIn ? nullptr : &table[index].second;
}

// With entries 3, 6 and 9, ID 6 gives 1; ID 7 stops at 9, which is not equal, and gives kNotIn.
std::size_t ClassRegistry::IndexIn(const Table& table, PMIID iid) {
  const auto it = std::lower_bound(table.begin(), table.end(), iid, IidLess);
  return it != table.end() && it->first == iid ? static_cast<std::size_t>(it - table.begin()) : kNotIn;
}

std::vector<PMIID> ClassRegistry::InterfacesOf(ClassID cls) const {
  std::vector<PMIID> out;
  if (const Table* table = TableOf(cls)) {
    for (const auto& [iid, entry] : *table) out.push_back(iid);
  }
  return out;
}

}  // namespace host
