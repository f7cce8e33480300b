#pragma once
// An object of the host's object model: a class, the interfaces it answers
// (views created on first query) and a reference count. Database objects,
// strands and attributes live as long as their document; transient objects
// (drawing styles, commands, streams) go with their last reference.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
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

enum class BossLifetime {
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
    std::size_t* used;
  };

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

 private:
  friend class Session;  // keeps every live boss in a list through m_PrevLive/m_NextLive

  struct MadeViewEntry {
    PMIID iid;
    const ClassEntry* entry;  // its entry in m_Table (null: none)
    ViewHolder view;
  };

  IPMUnknown* Resolve(PMIID iid);
  void FindTable(const ClassRegistry& classes);

  Session& m_Session;
  ClassID m_Class;
  BossLifetime m_Lifetime;
  std::int32_t m_Refs = 0;
  // The interface table that serves the object (its class's, else its fallback
  // class's; null when neither has one) and the entries of the views made,
  // found again only when the registry has changed (ClassRegistry::Version).
  const std::vector<std::pair<PMIID, ClassEntry>>* m_Table = nullptr;
  std::uint64_t m_TableVersion = 0;
  // The fallback class whose switches apply (the class itself has no table);
  // invalid otherwise.
  ClassID m_SwitchClass;
  // The views made so far, in the order they were made: an object answers a
  // few, most objects one or two, so the first two are kept in place.
  // m_Made[0..m_MadeCount) then m_More.
  MadeViewEntry m_Made[2] = {};
  std::size_t m_MadeCount = 0;
  std::vector<MadeViewEntry> m_More;
  // The bytes of the room taken (a view's are taken before it is made: its
  // constructor may ask this object for another view); never given back.
  std::size_t m_RoomUsed = 0;
  alignas(kViewRoomAlign) unsigned char m_ViewRoom[kViewRoom];
  std::set<PMIID> m_Off;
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
