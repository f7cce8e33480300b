/*
 * Holds one open document's data and hands out the objects, strands and attribute lists built over
 * it, each made on first request. An edit announces itself before the data is written: the
 * generation moves and derived data is dropped, and attribute lists are later checked by comparing
 * generations. Writes reported by the object table's watch are only noted; LayoutGeneration()
 * decides from them whether kept compositions must go. The database calls at the end are thin
 * look-ups over the same data.
 */
#include "host/document/document.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <optional>
#include <utility>
#include <variant>

#include "host/session/session.h"

namespace host {

ObjectBoss::ObjectBoss(Session& session, Document& document, UID uid, ClassID cls)
    : Boss(session, cls, BossLifetime::kOwned), m_Document(document), m_UID(uid) {}

IDataBase* ObjectBoss::GetDataBase() const { return m_Document.GetDataBase(); }

const ObjectData* ObjectBoss::Data() const { return m_Document.Data().Find(m_UID); }

void ObjectBoss::SwitchOff(PMIID iid) { m_Document.SwitchOff(m_UID, iid); }
void ObjectBoss::SwitchOn(PMIID iid) { m_Document.SwitchOn(m_UID, iid); }

bool ObjectBoss::IsSwitchedOff(PMIID iid) const {
  const ObjectData* o = Data();
  // An object that is gone counts as switched off for whatever interface is asked, so callers need
  // no separate test for null data.
  return !o || o->switched_off.count(iid) != 0;
}

StrandBoss::StrandBoss(Session& session, Document& document, UID story, ClassID cls)
    : Boss(session, cls, BossLifetime::kOwned), m_Document(document), m_Story(story) {}

IDataBase* StrandBoss::GetDataBase() const { return m_Document.GetDataBase(); }

namespace {

// Records no composition reads (text_composer.md: stories, frames, pages,
// spreads, layers, styles, tables).
bool LayoutNeutral(const ObjectData& o) {
  // A record kind not named here counts as read by composition, so writes to a new kind invalidate
  // layouts until it is listed.
  return HoldsRecord<DocumentRecord>(o.record) || HoldsRecord<ConditionRecord>(o.record);
}

}  // namespace

Document::Document(Session& session, DocumentData data, std::u16string name, IDFile file)
    : m_Session(session), m_Data(std::move(data)), m_DataBase(*this), m_Name(std::move(name)),
      m_File(std::move(file)) {
  m_Data.objects.Watch(&m_Watch);
}

Document::~Document() {
  // m_Watch is declared after m_Data and so is destroyed before it; unhooked first, the table has
  // no dead watch to call.
  m_Data.objects.Watch(nullptr);
  // Lists and strands before the objects; all of them quietly.
  m_LastRunLists = nullptr;
  m_Lists.clear();
  m_RunLists.clear();
  m_ListsByContent.clear();
  m_AllLists.clear();
  m_RecentStrands = {};
  m_Strands.clear();
  m_Bosses.Clear();
  m_Derived.clear();
  m_Compositions.clear();
}

// The generation moves before the caller writes. Anything derived between this call and the write
// is kept as current until the next edit, so write first and read afterwards.
DocumentData& Document::Edit() {
  EditBegins();
  // Only a plain edit catches up here: from 5 and 5, Edit() gives 6 and 6, and an EditKeeping()
  // after it gives generation 7 with this still 6.
  m_PlainEditGeneration = m_Generation;
  DropDerived();
  return m_Data;
}

void Document::EditBegins() {
  ++m_Generation;
  m_LayoutPending = true;
  m_Modified = true;
}

std::shared_ptr<void>* Document::DropDerived(const std::type_info* keepType, UID keep) {
  // Everything derived goes, but the tables stay: an import edits every few
  // calls and asks for the edited story's index again at once. A large
  // table (a walk over every story) is given back rather than cleared bucket
  // by bucket on every later edit.
  std::shared_ptr<void>* kept = nullptr;
  for (DerivedOfType& kind : m_Derived) {
    if (keepType && kind.type == std::type_index(*keepType)) {
      const auto it = kind.byUid.find(keep);
      if (it != kind.byUid.end()) {
        // The kept entry alone stays (an edit mostly finds it alone there).
        if (kind.byUid.size() > 1) {
          // Taken out as a node, the entry keeps its address while the rest is cleared, and
          // putting it back into the empty table cannot meet a duplicate.
          auto node = kind.byUid.extract(it);
          if (kind.byUid.bucket_count() > kDerivedBucketsKept) DerivedOfType::Table().swap(kind.byUid);
          kind.byUid.clear();
          kept = &kind.byUid.insert(std::move(node)).position->second;
        } else {
          kept = &it->second;
        }
        continue;
      }
    }
    if (kind.byUid.bucket_count() > kDerivedBucketsKept) {
      DerivedOfType::Table().swap(kind.byUid);
      continue;
    }
    if (kind.spare.empty() && !kind.byUid.empty()) {
      kind.spare = kind.byUid.extract(kind.byUid.begin());
      // The node is worth keeping, its contents are not: without the reset the spare would hold
      // outdated data in memory until it is used again.
      kind.spare.mapped().reset();
    }
    kind.byUid.clear();
  }
  return kept;
}

void Document::DropDerivedEntry(std::type_index type, UID uid) noexcept {
  for (DerivedOfType& kind : m_Derived) {
    if (kind.type != type) continue;
    const auto it = kind.byUid.find(uid);
    if (it == kind.byUid.end()) return;
    if (kind.spare.empty()) {
      kind.spare = kind.byUid.extract(it);
      kind.spare.mapped().reset();
    } else {
      kind.byUid.erase(it);
    }
    return;
  }
}

void Document::LayoutWatch::Touched(UID uid) {
  Document& d = m_Doc;
  d.m_LayoutPending = true;
  d.m_LayoutWritten = true;
  if (d.m_LayoutChanged) return;
  const ObjectData* o = std::as_const(d.m_Data).Find(uid);
  if (!o) return;  // nothing to write through
  // Repeated writes to one object count each time: with 64 entries noted, the next neutral write
  // is taken for a layout change, which keeps the list bounded.
  if (!LayoutNeutral(*o) || d.m_NeutralWrites.size() >= kNeutralWritesKept) {
    d.m_LayoutChanged = true;
  } else {
    d.m_NeutralWrites.push_back(uid);
  }
}

void Document::LayoutWatch::TouchedAll() {
  m_Doc.m_LayoutPending = true;
  m_Doc.m_LayoutWritten = true;
  m_Doc.m_LayoutChanged = true;
}

// Settles what was noted since the last call, through mutable fields. Several edits between two
// calls move it one step: three frame edits after 4 give 5, while writes to conditions alone leave
// 4.
std::uint64_t Document::LayoutGeneration() const {
  if (!m_LayoutPending) return m_LayoutGeneration;
  bool changed = m_LayoutChanged || !m_LayoutWritten;
  for (std::size_t i = 0; !changed && i < m_NeutralWrites.size(); ++i) {
    const ObjectData* o = m_Data.Find(m_NeutralWrites[i]);
    changed = o && !LayoutNeutral(*o);
  }
  if (changed) {
    ++m_LayoutGeneration;
    m_Compositions.clear();
    m_CompositionBytes = 0;
  }
  m_LayoutPending = m_LayoutWritten = m_LayoutChanged = false;
  m_NeutralWrites.clear();
  return m_LayoutGeneration;
}

void Document::KeepComposition(std::shared_ptr<const KeptUse> kept, std::size_t bytes) const {
  if (!kept) return;
  MarkUsed(*kept);
  m_Compositions.push_back({std::move(kept), bytes});
  m_CompositionBytes += bytes;
  // The newest (last) stays whatever its size; the others go oldest use first.
  while (m_CompositionBytes > kKeptCompositionBytes && m_Compositions.size() > 1) {
    // With the 4 MiB budget, entries of 3 and 2 MiB plus a new one of 1 MiB come to 6; if the 3
    // MiB one was used longest ago it goes, and 3 remain.
    auto oldest = m_Compositions.begin();
    for (auto it = oldest + 1; it + 1 != m_Compositions.end(); ++it) {
      if (it->kept->last_use < oldest->kept->last_use) oldest = it;
    }
    m_CompositionBytes -= oldest->bytes;
    m_Compositions.erase(oldest);
  }
}

ObjectBoss* Document::BossOf(UID uid) {
  const ObjectData* o = std::as_const(m_Data).Find(uid);
  // The data is asked before the bosses: an object that went gives null even though its boss is
  // still kept.
  if (!o) return nullptr;
  if (ObjectBoss* made = m_Bosses.Find(uid)) return made;
  // The data's objects bound the UIDs asked for, so the bosses may be found by index as far.
  return &m_Bosses.Make(uid, m_Data.objects.DenseSize(), m_Session, *this, uid, o->class_id);
}

StrandBoss* Document::Strand(UID story, ClassID strandClass) {
  if (!std::as_const(m_Data).Get<StoryRecord>(story)) return nullptr;
  for (const RecentStrand& r : m_RecentStrands) {
    if (r.boss && r.story == story && r.strandClass == strandClass) return r.boss;
  }
  StrandBoss& boss =
      m_Strands.try_emplace({story, strandClass}, m_Session, *this, story, strandClass).first->second;
  // Slots are filled in turn, 0 to 3 and then 0 again. A hit above does not renew a slot, so the
  // oldest entry is replaced even if just used.
  m_RecentStrands[m_NextRecentStrand] = {story, strandClass, &boss};
  m_NextRecentStrand = (m_NextRecentStrand + 1) % m_RecentStrands.size();
  return &boss;
}

namespace {

// Bits give a total order where doubles do not: a NaN equals itself, so the set's ordering holds,
// while 0.0 and -0.0 count as different values and get separate lists.
std::optional<std::uint64_t> Bits(const std::optional<double>& real) {
  if (!real) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*real);
}

// Each field of AttributeData takes part. A field added there must be added here, or lists
// differing in it alone would share one boss list.
std::strong_ordering Compare(const AttributeData& a, const AttributeData& b) {
  if (const auto c = a.class_id.Get() <=> b.class_id.Get(); c != 0) return c;
  if (const auto c = a.name.compare(b.name) <=> 0; c != 0) return c;
  if (const auto c = a.value.compare(b.value) <=> 0; c != 0) return c;
  if (const auto c = Bits(a.real) <=> Bits(b.real); c != 0) return c;
  if (const auto c = a.int_value <=> b.int_value; c != 0) return c;
  if (const auto c = a.underline <=> b.underline; c != 0) return c;
  return a.value_object <=> b.value_object;
}

const AttributeData& At(const host::AttributeList& list, std::size_t i) { return list[i]; }
const AttributeData& At(const AttributeBossList* list, std::size_t i) {
  return list->BossN(static_cast<std::int32_t>(i))->Data();
}
std::size_t SizeOf(const host::AttributeList& list) { return list.size(); }
std::size_t SizeOf(const AttributeBossList* list) { return static_cast<std::size_t>(list->CountBosses()); }

// Shorter lists first, then element by element.
template <class A, class B>
bool Before(const A& a, const B& b) {
  const std::size_t n = SizeOf(a);
  if (n != SizeOf(b)) return n < SizeOf(b);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = Compare(At(a, i), At(b, i));
    if (c != 0) return c < 0;
  }
  return false;
}

}  // namespace

bool Document::ListOrder::operator()(const AttributeBossList* a, const AttributeBossList* b) const {
  return Before(a, b);
}
bool Document::ListOrder::operator()(const host::AttributeList& a, const AttributeBossList* b) const {
  return Before(a, b);
}
bool Document::ListOrder::operator()(const AttributeBossList* a, const host::AttributeList& b) const {
  return Before(a, b);
}

// Lists are added and none removed, so a returned pointer stays good until the document closes,
// even when an edit leaves no run with that content.
const AttributeBossList* Document::ListHolding(const host::AttributeList& attributes) {
  if (const auto it = m_ListsByContent.find(attributes); it != m_ListsByContent.end()) return *it;
  m_AllLists.push_back(std::make_unique<AttributeBossList>(m_Session, this, attributes));
  const AttributeBossList* made = m_AllLists.back().get();
  m_ListsByContent.insert(made);
  return made;
}

// Answers from the entry kept for this owner and run if its generation matches, and otherwise
// reads the data and updates the entry. `source` points into the data, so it must not outlive the
// call.
const AttributeBossList* Document::AttributeList(UID owner, AttributeListOwner kind, std::size_t runIndex) {
  KeptList* kept = nullptr;
  RunListsOf* runLists = nullptr;
  if (kind == AttributeListOwner::kStyle) {
    if (const auto it = m_Lists.find({owner, kind, runIndex}); it != m_Lists.end()) kept = &it->second;
  } else {
    const std::pair<UID, AttributeListOwner> runOwner{owner, kind};
    // No clock tick is needed on this path: the last owner already got the highest last_use when
    // it became the last.
    if (m_LastRunLists && m_LastRunLists->owner == runOwner) {
      runLists = m_LastRunLists;
    } else {
      for (const auto& r : m_RunLists) {
        if (r->owner == runOwner) runLists = r.get();
      }
      if (runLists) {
        runLists->last_use = ++m_RunListsClock;
        m_LastRunLists = runLists;
      }
    }
    if (runLists && runIndex < runLists->lists.size()) kept = &runLists->lists[runIndex];
  }
  if (kept && kept->list && kept->generation == m_Generation) return kept->list;

  const host::AttributeList* source = nullptr;
  if (kind == AttributeListOwner::kStyle) {
    const DocumentData& data = m_Data;
    const StyleRecord* style = data.Get<ParagraphStyleRecord>(owner);
    if (const auto* c = data.Get<CharacterStyleRecord>(owner)) style = c;
    if (style && style->attributes) source = &*style->attributes;
  } else if (const auto* story = std::as_const(m_Data).Get<StoryRecord>(owner)) {
    const auto& runs = kind == AttributeListOwner::kParagraphRun ? story->paragraph_runs : story->character_runs;
    // An empty override list is still a list and gets a boss list; only an absent one, or an index
    // past the runs, ends in null.
    if (runIndex < runs.size() && runs[runIndex].overrides) source = &*runs[runIndex].overrides;
  }
  if (!source) {
    if (kept) kept->list = nullptr;
    return nullptr;
  }
  if (!kept) {
    if (kind == AttributeListOwner::kStyle) {
      kept = &m_Lists[{owner, kind, runIndex}];
    } else {
      // runIndex is below the story's run count here.
      if (!runLists) {
        if (m_RunLists.size() < kRunOwnersKept) {
          m_RunLists.push_back(std::make_unique<RunListsOf>());
          runLists = m_RunLists.back().get();
        } else {
          runLists = std::min_element(m_RunLists.begin(), m_RunLists.end(), [](const auto& a, const auto& b) {
                       return a->last_use < b->last_use;
                     })->get();
          // Entries are found by run index alone: left in place, run 3 of the former owner would
          // answer for run 3 of the new one at the same generation.
          runLists->lists.clear();
        }
        runLists->owner = {owner, kind};
        runLists->last_use = ++m_RunListsClock;
        m_LastRunLists = runLists;
      }
      // Asking for run 5 first makes six entries; the five unused ones hold null lists and so
      // cannot match. Resizing may move entries, so the address is taken after it.
      if (runLists->lists.size() <= runIndex) runLists->lists.resize(runIndex + 1);
      kept = &runLists->lists[runIndex];
    }
  }
  // Made before an edit and still what the data holds: the same list, no
  // look-up by content.
  if (!kept->list || !kept->list->Holds(*source)) kept->list = ListHolding(*source);
  kept->generation = m_Generation;
  return kept->list;
}

std::int64_t Document::LiveReferences() const {
  std::int64_t n = 0;
  m_Bosses.ForEach([&](const ObjectBoss& boss) { n += boss.RefCount(); });
  for (const auto& [key, boss] : m_Strands) n += boss.RefCount();
  for (const auto& list : m_AllLists) n += list->LiveReferences();
  return n;
}

void Document::SwitchOff(UID uid, PMIID iid) {
  if (ObjectData* o = m_Data.Find(uid)) o->switched_off.insert(iid);
}

void Document::SwitchOn(UID uid, PMIID iid) {
  if (ObjectData* o = m_Data.Find(uid)) o->switched_off.erase(iid);
}

}  // namespace host

IPMUnknown* IDataBase::Instantiate(UID uid, PMIID iid) const {
  // May make the boss on first request although the method is const; a UID naming no object gives
  // null.
  host::ObjectBoss* boss = m_Document.BossOf(uid);
  return boss ? boss->Query(iid) : nullptr;
}

UID IDataBase::GetRootUID() const { return m_Document.Data().root; }

ClassID IDataBase::GetClass(UID uid) const {
  const host::ObjectData* o = m_Document.Data().Find(uid);
  return o ? o->class_id : kInvalidClass;
}

bool16 IDataBase::IsValidUID(UID uid) const { return m_Document.Data().Find(uid) ? kTrue : kFalse; }

void IDataBase::TouchUID(UID uid) const {
  m_Document.GetSession().Events().Add("database", "UID " + std::to_string(uid) + " touched: nothing changes");
}
