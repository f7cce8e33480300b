#pragma once
// An object of the host's object model: a class, the interfaces it answers
// (views created on first query) and a reference count. Database objects,
// strands and attributes live as long as their document; transient objects
// (drawing styles, commands, streams) go with their last reference.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/core/id_types.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

class IDataBase;

namespace host {

class Session;
class Document;
struct ClassEntry;
class ClassRegistry;

// One interface implementation of an object.
class ViewBase {
 public:
  virtual ~ViewBase() = default;
  virtual IPMUnknown* Unknown() = 0;
};

// A view's holder: the first views of an object live in the object's own
// room while they fit (no allocation for the one or two views most objects
// are asked for), the others on the heap.
struct ViewDeleter {
  bool inPlace = false;
  void operator()(ViewBase* view) const {
    if (inPlace) {
      view->~ViewBase();
    } else {
      delete view;
    }
  }
};
using ViewHolder = std::unique_ptr<ViewBase, ViewDeleter>;

// What a boss is underneath; a view built for one kind is never handed an
// object of another (a hostile document can give an attribute or an object
// any class number).
// kFront: the dialogs, widgets, books and other objects of the fronts' rooms.
enum class BossKind { kPlain, kObject, kStrand, kAttribute, kDrawingStyle, kCommand, kStream, kFont, kFront, kLanguage };

enum class BossLifetime : std::uint8_t {
  kOwned,           // kept by its owner; a count of zero does not delete it
  kReleasedAtZero,  // deleted when the last reference goes
};

class Boss {
 public:
  Boss(Session& session, ClassID cls, BossLifetime lifetime);
  virtual ~Boss();
  Boss(const Boss&) = delete;
  Boss& operator=(const Boss&) = delete;

  // The room an object keeps for its first views: two views of two interface
  // pointers and their object's reference; views with more state, or aligned
  // more strictly than a pointer, go to the heap.
  static constexpr std::size_t kViewRoom = 48;
  static constexpr std::size_t kViewRoomAlign = alignof(void*);
  // Where a view may be made in place: `used` bytes of the room are taken.
  struct Room {
    unsigned char* bytes;
    std::uint8_t* used;
  };
  static_assert(kViewRoom <= UINT8_MAX);

  static constexpr BossKind kKind = BossKind::kPlain;
  virtual BossKind Kind() const { return BossKind::kPlain; }
  ClassID GetClass() const { return m_Class; }
  Session& GetSession() const { return m_Session; }
  virtual UID GetUID() const { return kInvalidUID; }
  virtual IDataBase* GetDataBase() const { return nullptr; }
  virtual Document* GetDocument() const { return nullptr; }
  // Whose interface table serves this object when its own class has none
  // (text attributes of any class use the generic attribute table).
  virtual ClassID FallbackClass() const { return kInvalidClass; }

  // The interface with one reference, or null when the object does not
  // answer it (undeclared, switched off, or not backed by its data).
  IPMUnknown* Query(PMIID iid);
  bool Answers(PMIID iid);
  // The object's own IPMUnknown (0x101) without a reference: what a plug-in's
  // implementation is given as its owning boss.
  IPMUnknown* Self() { return Resolve(PMIID{0x101}); }
  void AddRef();
  void Release();
  std::int32_t RefCount() const { return m_Refs; }

  // Per-object interface switch (class-wide switches are in ClassRegistry).
  virtual void SwitchOff(PMIID iid);
  virtual void SwitchOn(PMIID iid);
  virtual bool IsSwitchedOff(PMIID iid) const;

  // The views were made from the session's class tables as they stand.
  bool TablesCurrent() const;

 protected:
  // Called when the last reference of an object deleted at zero goes: true
  // when the object keeps itself for reuse instead (it is then not deleted).
  virtual bool KeepForReuse() noexcept { return false; }
  // The object holds the view of `iid` and nothing else of its own (no other
  // view, no switch of its own), made from the tables as they stand: reused
  // for an object of its class, it answers as a new one would.
  bool HoldsOnlyViewOf(PMIID iid) const;
  // The same for views of the two interfaces (either or both made).
  bool HoldsOnlyViewsOf(PMIID first, PMIID second) const;

 private:
  friend class Session;  // keeps every live boss in a list through m_PrevLive/m_NextLive

  // An interface the object has state for: the view made for it (with the
  // index of its entry in m_Table, kNoEntry: none), or its own switch, or both.
  static constexpr std::uint32_t kNoEntry = (std::uint32_t{1} << 31) - 1;
  static constexpr std::uint32_t kOffBit = std::uint32_t{1} << 31;
  struct InterfaceSlot {
    PMIID iid;
    std::uint32_t bits;  // the entry's index, and kOffBit: switched off for this object
    ViewBase* view;      // owned (in m_ViewRoom or on the heap); null: none made
    std::uint32_t Entry() const { return bits & kNoEntry; }
    bool Off() const { return (bits & kOffBit) != 0; }
    void SetEntry(std::uint32_t entry) { bits = (bits & kOffBit) | entry; }
    void SetOff(bool off) { bits = off ? bits | kOffBit : bits & kNoEntry; }
  };
  static constexpr std::size_t kMadeInPlace = 2;

  IPMUnknown* Resolve(PMIID iid);
  void FindTable(const ClassRegistry& classes);
  const ClassEntry* EntryAt(std::uint32_t index) const;
  std::uint32_t EntryIndex(PMIID iid) const;
  bool InRoom(const ViewBase* view) const;
  void Destroy(ViewBase* view) const;
  InterfaceSlot& Slot(std::size_t i) { return i < kMadeInPlace ? m_Made[i] : m_More[i - kMadeInPlace]; }
  const InterfaceSlot& Slot(std::size_t i) const {
    return i < kMadeInPlace ? m_Made[i] : m_More[i - kMadeInPlace];
  }
  std::size_t IndexOf(PMIID iid) const;  // m_SlotCount: none
  InterfaceSlot* Find(PMIID iid);
  const InterfaceSlot* Find(PMIID iid) const;
  InterfaceSlot& Add(InterfaceSlot slot);

  Session& m_Session;
  // The interface table that serves the object (its class's, else its fallback
  // class's; null when neither has one) and the entries of the views made,
  // found again only when the registry has changed (ClassRegistry::Version).
  const std::vector<std::pair<PMIID, ClassEntry>>* m_Table = nullptr;
  std::uint64_t m_TableVersion = 0;
  ClassID m_Class;
  std::int32_t m_Refs = 0;
  // Slot(0..m_SlotCount): m_Made, then m_More (its room a power of two of at
  // least 2, found from the count). The views in the order they were made
  // (an object answers a few, most objects one or two) and the interfaces
  // switched off for this object alone (rare: no table of their own).
  std::uint32_t m_SlotCount = 0;
  BossLifetime m_Lifetime;
  // The bytes of the room taken (a view's are taken before it is made: its
  // constructor may ask this object for another view); never given back.
  std::uint8_t m_RoomUsed = 0;
  // The table is the fallback class's, whose switches apply too.
  bool m_FallbackTable = false;
  // A slot is switched off (a query asks no slot for a switch otherwise).
  bool m_AnyOff = false;
  InterfaceSlot m_Made[kMadeInPlace] = {};
  std::unique_ptr<InterfaceSlot[]> m_More;
  alignas(kViewRoomAlign) unsigned char m_ViewRoom[kViewRoom];
  // The session's list of live objects (no allocation per object).
  Boss* m_PrevLive = nullptr;
  Boss* m_NextLive = nullptr;
};

// Base of a view implementing interface I of a boss of type B.
template <class I, class B = Boss>
class View : public I, public ViewBase {
 public:
  using BossType = B;
  explicit View(Boss& boss) : m_Boss(static_cast<B&>(boss)) {}
  IPMUnknown* QueryInterface(PMIID iid) const override { return m_Boss.Query(iid); }
  void AddRef() const override { m_Boss.AddRef(); }
  void Release() const override { m_Boss.Release(); }
  Boss& GetBoss() const override { return m_Boss; }
  IPMUnknown* Unknown() override { return this; }

 protected:
  B& Owner() const { return m_Boss; }

 private:
  B& m_Boss;
};

}  // namespace host
