#pragma once
// Which interfaces each class answers, and how to build them. Every session
// holds its own copy, so a test can switch an interface off for a whole
// class without touching other sessions.
#include <functional>
#include <map>
#include <memory>
#include <set>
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

class ClassRegistry {
 public:
  struct Entry {
    ViewFactory make = nullptr;
    ViewPresence present = nullptr;
    BossKind kind = BossKind::kPlain;  // the boss the view needs; kPlain: any
    ViewBuilder build;                 // used when make is null
  };

  void Define(ClassID cls, PMIID iid, ViewFactory make, BossKind kind, ViewPresence present = nullptr);
  template <class V>
  void Define(ClassID cls, PMIID iid, ViewPresence present = nullptr) {
    Define(cls, iid, &MakeView<V>, V::BossType::kKind, present);
  }
  void DefineBuilt(ClassID cls, PMIID iid, ViewBuilder build);
  // Gives class `to` every interface of class `from` (later Defines may override).
  void Inherit(ClassID to, ClassID from);

  bool HasClass(ClassID cls) const;
  const Entry* Find(ClassID cls, PMIID iid) const;  // ignores switches
  std::vector<PMIID> InterfacesOf(ClassID cls) const;

  void SwitchOff(ClassID cls, PMIID iid) { m_Off.insert({cls, iid}); }
  void SwitchOn(ClassID cls, PMIID iid) { m_Off.erase({cls, iid}); }
  bool IsSwitchedOff(ClassID cls, PMIID iid) const { return m_Off.count({cls, iid}) != 0; }

 private:
  std::map<std::pair<ClassID, PMIID>, Entry> m_Entries;
  std::set<ClassID> m_Classes;
  std::set<std::pair<ClassID, PMIID>> m_Off;
};

// The classes of this runtime with all their interfaces.
const ClassRegistry& StandardClasses();

}  // namespace host
