#pragma once
// Which interfaces each class answers, and how to build them. Every session
// holds its own copy, so a test can switch an interface off for a whole
// class without touching other sessions.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/boss.h"

namespace host {

using ViewFactory = std::unique_ptr<ViewBase> (*)(Boss&);
// A factory with state: a loaded plug-in's implementation (null: the
// implementation could not be made, so the object does not answer).
using ViewBuilder = std::function<std::unique_ptr<ViewBase>(Boss&)>;
// Whether the object's data backs the interface (an attribute without a
// real value answers no real-value interface). Null: always.
using ViewPresence = bool (*)(Boss&);

template <class V>
std::unique_ptr<ViewBase> MakeView(Boss& boss) {
  return std::make_unique<V>(boss);
}

struct ClassEntry {
  ViewFactory make = nullptr;
  ViewPresence present = nullptr;
  BossKind kind = BossKind::kPlain;  // the boss the view needs; kPlain: any
  ViewBuilder build;                 // used when make is null
};

class ClassRegistry {
 public:
  using Entry = ClassEntry;

  void Define(ClassID cls, PMIID iid, ViewFactory make, BossKind kind, ViewPresence present = nullptr);
  template <class V>
  void Define(ClassID cls, PMIID iid, ViewPresence present = nullptr) {
    Define(cls, iid, &MakeView<V>, V::BossType::kKind, present);
  }
  void DefineBuilt(ClassID cls, PMIID iid, ViewBuilder build);
  // Gives class `to` every interface of class `from` (later Defines may override).
  void Inherit(ClassID to, ClassID from);

  // A class's interfaces, sorted by interface ID: what a query searches.
  using Table = std::vector<std::pair<PMIID, Entry>>;

  bool HasClass(ClassID cls) const { return TableOf(cls) != nullptr; }
  // Null when the class has no interfaces defined. The table stays where it
  // is while the registry lives (its entries move when the class is changed).
  const Table* TableOf(ClassID cls) const {
    const auto it = m_Tables.find(cls.Get());
    return it == m_Tables.end() ? nullptr : &it->second;
  }
  static const Entry* FindIn(const Table& table, PMIID iid);
  const Entry* Find(ClassID cls, PMIID iid) const {  // ignores switches
    const Table* table = TableOf(cls);
    return table ? FindIn(*table, iid) : nullptr;
  }
  std::vector<PMIID> InterfacesOf(ClassID cls) const;

  void SwitchOff(ClassID cls, PMIID iid) { m_Off.insert({cls, iid}); }
  void SwitchOn(ClassID cls, PMIID iid) { m_Off.erase({cls, iid}); }
  bool IsSwitchedOff(ClassID cls, PMIID iid) const { return !m_Off.empty() && m_Off.count({cls, iid}) != 0; }

 private:
  void Put(ClassID cls, PMIID iid, Entry entry);

  // Keyed by the class number: a query hashes once, then searches the class's few interfaces.
  std::unordered_map<std::uint32_t, Table> m_Tables;
  std::set<std::pair<ClassID, PMIID>> m_Off;
};

// The classes of this runtime with all their interfaces.
const ClassRegistry& StandardClasses();

}  // namespace host
