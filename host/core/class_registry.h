#pragma once
// Which interfaces each class answers, and how to build them. Every session
// holds its own copy, so a test can switch an interface off for a whole
// class without touching other sessions.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/boss.h"

namespace host {

using ViewFactory = std::unique_ptr<ViewBase> (*)(Boss&);
// Makes the view for an object, in the object's room when it fits there.
using ViewPlacer = ViewHolder (*)(Boss&, Boss::Room room);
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

template <class V>
ViewHolder PlaceView(Boss& boss, Boss::Room room) {
  constexpr std::size_t size = (sizeof(V) + Boss::kViewRoomAlign - 1) / Boss::kViewRoomAlign * Boss::kViewRoomAlign;
  if constexpr (size <= Boss::kViewRoom && alignof(V) <= Boss::kViewRoomAlign) {
    if (Boss::kViewRoom - *room.used >= size) {
      void* place = room.bytes + *room.used;
      *room.used = static_cast<std::uint8_t>(*room.used + size);  // before the view is made, which may make others
      return ViewHolder(new (place) V(boss), ViewDeleter{true});
    }
  }
  return ViewHolder(new V(boss), ViewDeleter{false});
}

struct ClassEntry {
  ViewFactory make = nullptr;
  ViewPresence present = nullptr;
  BossKind kind = BossKind::kPlain;  // the boss the view needs; kPlain: any
  ViewBuilder build;                 // used when make is null
  ViewPlacer place = nullptr;        // used first: the views of Define<V>
};

class ClassRegistry {
 public:
  using Entry = ClassEntry;

  ClassRegistry() = default;
  // A copy is another registry: it has a version of its own.
  ClassRegistry(const ClassRegistry& other);
  ClassRegistry& operator=(const ClassRegistry& other);

  void Define(ClassID cls, PMIID iid, ViewFactory make, BossKind kind, ViewPresence present = nullptr);
  template <class V>
  void Define(ClassID cls, PMIID iid, ViewPresence present = nullptr) {
    Put(cls, iid, Entry{&MakeView<V>, present, V::BossType::kKind, {}, &PlaceView<V>});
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
  // The table that serves an object of class `cls`: its own, else
  // `fallback`'s (then *fallbackUsed is true); null when neither has one.
  // The last few answers are kept while the registry stays the same
  // (objects of a few classes come in turn: the commands of the edits).
  const Table* TableServing(ClassID cls, ClassID fallback, bool* fallbackUsed) const;
  static const Entry* FindIn(const Table& table, PMIID iid);
  // The place of iid's entry in table; kNotIn when it has none.
  static constexpr std::size_t kNotIn = static_cast<std::size_t>(-1);
  static std::size_t IndexIn(const Table& table, PMIID iid);
  const Entry* Find(ClassID cls, PMIID iid) const {  // ignores switches
    const Table* table = TableOf(cls);
    return table ? FindIn(*table, iid) : nullptr;
  }
  std::vector<PMIID> InterfacesOf(ClassID cls) const;
  // Changes with every change of a table (and differs between registries), so
  // an object may keep its table and entries while it stays the same.
  std::uint64_t Version() const { return m_Version; }

  void SwitchOff(ClassID cls, PMIID iid) { m_Off.insert({cls, iid}); }
  void SwitchOn(ClassID cls, PMIID iid) { m_Off.erase({cls, iid}); }
  bool IsSwitchedOff(ClassID cls, PMIID iid) const { return !m_Off.empty() && m_Off.count({cls, iid}) != 0; }

 private:
  void Put(ClassID cls, PMIID iid, Entry entry);
  // Versions are unique across registries, so an object never mistakes another
  // registry's tables (or a registry assigned over its own) for the ones it found.
  static std::uint64_t NextVersion();

  // Keyed by the class number: a query hashes once, then searches the class's few interfaces.
  std::unordered_map<std::uint32_t, Table> m_Tables;
  std::set<std::pair<ClassID, PMIID>> m_Off;
  std::uint64_t m_Version = NextVersion();
  struct Serving {
    std::uint64_t version = 0;  // 0: none kept (versions start at 1)
    ClassID cls;
    ClassID fallback;
    const Table* table = nullptr;
    bool fallbackUsed = false;
  };
  // The last few answers (a walk's objects are of a few classes in turn).
  mutable std::array<Serving, 4> m_Serving{};
  mutable std::uint8_t m_NextServing = 0;
};

// The classes of this runtime with all their interfaces.
const ClassRegistry& StandardClasses();

}  // namespace host
