#pragma once
// An open document: its data, its database, its name and file, and the
// objects the views are built on. Every change of the data goes through
// Edit(), which marks the document modified.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/boss.h"
#include "host/core/data_base.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/boss_table.h"
#include "host/document/document_data.h"
#include "host/values/id_file.h"

namespace host {

class Session;

// The boss of a database object; its views read the object's data anew on every call.
class ObjectBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kObject;
  BossKind Kind() const override { return kKind; }
  ObjectBoss(Session& session, Document& document, UID uid, ClassID cls);
  UID GetUID() const override { return m_UID; }
  IDataBase* GetDataBase() const override;
  Document* GetDocument() const override { return &m_Document; }
  Document& Doc() const { return m_Document; }
  const ObjectData* Data() const;
  template <class R>
  const R* Record() const;

  // Kept in the document data, so that a switch survives save and open.
  void SwitchOff(PMIID iid) override;
  void SwitchOn(PMIID iid) override;
  bool IsSwitchedOff(PMIID iid) const override;

 private:
  Document& m_Document;
  UID m_UID;
};

// A strand of a story's text model, asked for by (class, interface).
class StrandBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kStrand;
  BossKind Kind() const override { return kKind; }
  StrandBoss(Session& session, Document& document, UID story, ClassID cls);
  IDataBase* GetDataBase() const override;
  Document* GetDocument() const override { return &m_Document; }
  Document& Doc() const { return m_Document; }
  UID Story() const { return m_Story; }

 private:
  Document& m_Document;
  UID m_Story;
};

enum class AttributeListOwner { kParagraphRun, kCharacterRun, kStyle };

// Derived data the document keeps within a byte budget, least recently used
// dropped first.
struct KeptUse {
  mutable std::uint64_t last_use = 0;
};

class Document {
 public:
  Document(Session& session, DocumentData data, std::u16string name, IDFile file);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Session& GetSession() const { return m_Session; }
  const DocumentData& Data() const { return m_Data; }
  DocumentData& Edit();
  std::uint64_t Generation() const { return m_Generation; }
  // The generation of the last Edit(). An EditKeeping edit (the text edit of
  // one story: its text and runs and the positions others hold in it; it
  // writes no style) leaves it, so what was read from styles alone holds
  // while it stays.
  std::uint64_t PlainEditGeneration() const { return m_PlainEditGeneration; }
  // Moves with Generation(), but not over edits that wrote only to objects
  // whose records no composition reads (the document record and conditions:
  // the document setting, condition states); compositions follow it. An
  // edit's writes are seen through the object table's watch; an edit that
  // wrote nothing the watch saw, or wrote to the table as a whole, counts as
  // a change.
  std::uint64_t LayoutGeneration() const;

  IDataBase* GetDataBase() { return &m_DataBase; }
  UIDRef RootRef() { return UIDRef(&m_DataBase, m_Data.root); }

  const std::u16string& Name() const { return m_Name; }
  void SetName(std::u16string name) { m_Name = std::move(name); }
  const IDFile& File() const { return m_File; }
  void SetFile(IDFile file) { m_File = std::move(file); }
  bool IsModified() const { return m_Modified; }
  void SetModified(bool modified) { m_Modified = modified; }

  // Null when uid names no object.
  ObjectBoss* BossOf(UID uid);
  StrandBoss* Strand(UID story, ClassID strandClass);
  // Null when the run or style has no list (or does not exist).
  const AttributeBossList* AttributeList(UID owner, AttributeListOwner kind, std::size_t runIndex = 0);

  // Data derived from the data of object `uid` (a look-up index), made by
  // make() on first use and kept until the next Edit(); the pointer keeps
  // its copy alive past that. One of each type T per object.
  template <class T, class Make>
  std::shared_ptr<const T> Derived(UID uid, Make&& make);

  // Edit() for an edit that keeps uid's T in step itself: every other
  // derived entry goes; uid's T stays and `own` gets it for writing when the
  // document is its only holder (else it goes too, and `held` gets it, as
  // it was); both null when none was kept. The editor puts it right before
  // the data is read again, or drops it (DropDerivedOf).
  template <class T>
  DocumentData& EditKeeping(UID uid, T*& own, std::shared_ptr<const T>& held);
  template <class T>
  void DropDerivedOf(UID uid) noexcept {
    DropDerivedEntry(std::type_index(typeid(T)), uid);
  }

  // Keeps a composition of `bytes` alive until the layout generation moves
  // (a story's view holds its own only weakly), within a budget of
  // kKeptCompositionBytes: the least recently used is dropped first, the
  // newest always kept. A view marks its composition used on each use.
  void KeepComposition(std::shared_ptr<const KeptUse> kept, std::size_t bytes) const;
  void MarkUsed(const KeptUse& kept) const { kept.last_use = ++m_UseClock; }
  // A composition is made again from the data when asked for after it went,
  // so this bounds the memory, not the answers: a walk asks for one story's
  // composition many times in a row, and a few stories' at a time.
  static constexpr std::size_t kKeptCompositionBytes = std::size_t{4} << 20;
  std::size_t KeptCompositionBytes() const { return m_CompositionBytes; }

  // References held on this document's objects.
  std::int64_t LiveReferences() const;
  void SwitchOff(UID uid, PMIID iid);
  void SwitchOn(UID uid, PMIID iid);

 private:
  Session& m_Session;
  DocumentData m_Data;
  IDataBase m_DataBase;
  std::u16string m_Name;
  IDFile m_File;
  bool m_Modified = false;
  std::uint64_t m_Generation = 0;
  std::uint64_t m_PlainEditGeneration = 0;
  BossTable<ObjectBoss> m_Bosses;  // made on first use
  std::map<std::pair<UID, ClassID>, StrandBoss> m_Strands;  // each in its node
  // The strands asked for last: a walk asks for a few strands of one story in turn.
  struct RecentStrand {
    UID story = kInvalidUID;
    ClassID strandClass;
    StrandBoss* boss = nullptr;
  };
  std::array<RecentStrand, 4> m_RecentStrands{};
  std::size_t m_NextRecentStrand = 0;
  using ListKey = std::tuple<UID, AttributeListOwner, std::size_t>;
  // Every list made, one per distinct content (most runs have the empty
  // list, many share theirs), kept until the document closes: lists are
  // handed out uncounted and never change. Found by their content in order
  // (no hash a hostile document could make collide), reals by their bits.
  const AttributeBossList* ListHolding(const host::AttributeList& attributes);
  struct ListOrder {
    using is_transparent = void;
    bool operator()(const AttributeBossList* a, const AttributeBossList* b) const;
    bool operator()(const host::AttributeList& a, const AttributeBossList* b) const;
    bool operator()(const AttributeBossList* a, const host::AttributeList& b) const;
  };
  std::vector<std::unique_ptr<AttributeBossList>> m_AllLists;
  std::set<const AttributeBossList*, ListOrder> m_ListsByContent;
  // The list given last for an owner: given again while the generation
  // stays, or after an edit while it still holds what the data holds.
  struct KeptList {
    const AttributeBossList* list = nullptr;  // null: none found
    std::uint64_t generation = 0;
  };
  std::map<ListKey, KeptList> m_Lists;  // styles' lists
  // Runs' lists by owner and strand, then by run index (below the run count
  // when made), for the last kRunOwnersKept owners: a walk asks for one
  // story's runs in a row, so the last owner's lists are kept at hand; an
  // owner asked for again is found by content.
  struct RunListsOf {
    std::pair<UID, AttributeListOwner> owner;
    std::vector<KeptList> lists;
    std::uint64_t last_use = 0;
  };
  static constexpr std::size_t kRunOwnersKept = 8;
  std::vector<std::unique_ptr<RunListsOf>> m_RunLists;
  RunListsOf* m_LastRunLists = nullptr;
  std::uint64_t m_RunListsClock = 0;
  // Derived data by type (a few types; type_index equality is a pointer
  // compare when both sides share the type's name, an ordering is a strcmp),
  // then by UID.
  struct DerivedOfType {
    // Held as made (not const), so that an edit may keep an entry in step in place.
    using Table = std::unordered_map<UID, std::shared_ptr<void>>;
    std::type_index type;
    Table byUid;
    // A node of the table kept empty by an edit, for the next entry: an
    // edit of a story drops its index and puts it back at once.
    Table::node_type spare;
  };
  std::vector<DerivedOfType> m_Derived;
  static constexpr std::size_t kDerivedBucketsKept = 64;
  // Everything derived goes, except the entry `keep` of `keepType` when given
  // (a null keep: none); gives that entry, or null when there was none.
  std::shared_ptr<void>* DropDerived(const std::type_info* keepType = nullptr, UID keep = kInvalidUID);
  void DropDerivedEntry(std::type_index type, UID uid) noexcept;
  void EditBegins();
  struct KeptComposition {
    std::shared_ptr<const KeptUse> kept;
    std::size_t bytes = 0;
  };
  mutable std::vector<KeptComposition> m_Compositions;
  mutable std::size_t m_CompositionBytes = 0;
  mutable std::uint64_t m_UseClock = 0;

  // What the edits since the layout generation was last asked for wrote.
  class LayoutWatch final : public TableWatch {
   public:
    explicit LayoutWatch(Document& doc) : m_Doc(doc) {}
    void Touched(UID uid) override;
    void TouchedAll() override;

   private:
    Document& m_Doc;
  };
  static constexpr std::size_t kNeutralWritesKept = 64;  // beyond: counted as a change
  LayoutWatch m_Watch{*this};
  mutable std::uint64_t m_LayoutGeneration = 0;
  mutable bool m_LayoutPending = false;  // an edit or a write not yet looked at
  mutable bool m_LayoutWritten = false;  // the watch saw a write
  mutable bool m_LayoutChanged = false;  // one that may change a composition
  mutable std::vector<UID> m_NeutralWrites;  // looked at again: a record may have changed kind
};

template <class T, class Make>
std::shared_ptr<const T> Document::Derived(UID uid, Make&& make) {
  const std::type_index type(typeid(T));
  auto kind = m_Derived.begin();
  while (kind != m_Derived.end() && kind->type != type) ++kind;
  if (kind == m_Derived.end()) kind = m_Derived.insert(m_Derived.end(), DerivedOfType{type, {}, {}});
  if (const auto it = kind->byUid.find(uid); it != kind->byUid.end()) return std::static_pointer_cast<const T>(it->second);
  // make() may ask for other derived data, which may move m_Derived's entries: found again after it.
  std::shared_ptr<void> made = std::make_shared<T>(make());
  kind = m_Derived.begin();
  while (kind != m_Derived.end() && kind->type != type) ++kind;
  if (kind == m_Derived.end()) kind = m_Derived.insert(m_Derived.end(), DerivedOfType{type, {}, {}});
  if (kind->spare.empty()) {
    return std::static_pointer_cast<const T>(kind->byUid.emplace(uid, std::move(made)).first->second);
  }
  kind->spare.key() = uid;
  kind->spare.mapped() = std::move(made);
  auto put = kind->byUid.insert(std::move(kind->spare));
  if (!put.inserted) {  // make() put one there itself: that one stays
    put.node.mapped().reset();
    kind->spare = std::move(put.node);
  }
  return std::static_pointer_cast<const T>(put.position->second);
}

template <class T>
DocumentData& Document::EditKeeping(UID uid, T*& own, std::shared_ptr<const T>& held) {
  own = nullptr;
  held.reset();
  EditBegins();
  std::shared_ptr<void>* kept = DropDerived(&typeid(T), uid);
  if (!kept) return m_Data;
  if (kept->use_count() == 1) {
    own = static_cast<T*>(kept->get());
  } else {
    // Someone else reads it: it stays as it was for them.
    held = std::static_pointer_cast<const T>(*kept);
    DropDerivedEntry(std::type_index(typeid(T)), uid);
  }
  return m_Data;
}

template <class R>
const R* ObjectBoss::Record() const {
  const ObjectData* o = Data();
  return RecordIf<R>(o);
}

}  // namespace host
