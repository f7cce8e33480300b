#include "host/document/document.h"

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
  return !o || o->switched_off.count(iid) != 0;
}

StrandBoss::StrandBoss(Session& session, Document& document, UID story, ClassID cls)
    : Boss(session, cls, BossLifetime::kOwned), m_Document(document), m_Story(story) {}

IDataBase* StrandBoss::GetDataBase() const { return m_Document.GetDataBase(); }

namespace {

// Records no composition reads (text_composer.md: stories, frames, pages,
// spreads, layers, styles, tables).
bool LayoutNeutral(const ObjectData& o) {
  return std::holds_alternative<DocumentRecord>(o.record) || std::holds_alternative<ConditionRecord>(o.record);
}

}  // namespace

Document::Document(Session& session, DocumentData data, std::u16string name, IDFile file)
    : m_Session(session), m_Data(std::move(data)), m_DataBase(*this), m_Name(std::move(name)),
      m_File(std::move(file)) {
  m_Data.objects.Watch(&m_Watch);
}

Document::~Document() {
  m_Data.objects.Watch(nullptr);
  // Lists and strands before the objects; all of them quietly.
  m_LastRunLists = nullptr;
  m_Lists.clear();
  m_RunLists.clear();
  m_RetiredLists.clear();
  m_RecentStrands = {};
  m_Strands.clear();
  m_Bosses.clear();
  m_Derived.clear();
  m_Compositions.clear();
}

DocumentData& Document::Edit() {
  ++m_Generation;
  m_Derived.clear();
  m_LayoutPending = true;
  m_Modified = true;
  return m_Data;
}

void Document::LayoutWatch::Touched(UID uid) {
  Document& d = m_Doc;
  d.m_LayoutPending = true;
  d.m_LayoutWritten = true;
  if (d.m_LayoutChanged) return;
  const ObjectData* o = std::as_const(d.m_Data).Find(uid);
  if (!o) return;  // nothing to write through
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
  }
  m_LayoutPending = m_LayoutWritten = m_LayoutChanged = false;
  m_NeutralWrites.clear();
  return m_LayoutGeneration;
}

void Document::KeepComposition(std::shared_ptr<const void> kept) const {
  if (kept) m_Compositions.push_back(std::move(kept));
}

ObjectBoss* Document::BossOf(UID uid) {
  const ObjectData* o = std::as_const(m_Data).Find(uid);
  if (!o) return nullptr;
  if (std::unique_ptr<ObjectBoss>* made = m_Bosses.Find(uid)) return made->get();
  // The data's objects bound the UIDs asked for, so the bosses may be found by index as far.
  if (uid >= m_Bosses.DenseSize() && uid < m_Data.objects.DenseSize()) m_Bosses.ReachAtLeast(m_Data.objects.DenseSize());
  return m_Bosses.emplace(uid, std::make_unique<ObjectBoss>(m_Session, *this, uid, o->class_id)).first->get();
}

StrandBoss* Document::Strand(UID story, ClassID strandClass) {
  if (!std::as_const(m_Data).Get<StoryRecord>(story)) return nullptr;
  for (const RecentStrand& r : m_RecentStrands) {
    if (r.boss && r.story == story && r.strandClass == strandClass) return r.boss;
  }
  auto& slot = m_Strands[{story, strandClass}];
  if (!slot) slot = std::make_unique<StrandBoss>(m_Session, *this, story, strandClass);
  m_RecentStrands[m_NextRecentStrand] = {story, strandClass, slot.get()};
  m_NextRecentStrand = (m_NextRecentStrand + 1) % m_RecentStrands.size();
  return slot.get();
}

const AttributeBossList* Document::AttributeList(UID owner, AttributeListOwner kind, std::size_t runIndex) {
  KeptList* kept = nullptr;
  std::vector<KeptList>* runLists = nullptr;
  if (kind == AttributeListOwner::kStyle) {
    if (const auto it = m_Lists.find({owner, kind, runIndex}); it != m_Lists.end()) kept = &it->second;
  } else {
    const std::pair<UID, AttributeListOwner> runOwner{owner, kind};
    if (m_LastRunLists && m_LastRunOwner == runOwner) {
      runLists = m_LastRunLists;
    } else if (const auto it = m_RunLists.find(runOwner); it != m_RunLists.end()) {
      runLists = &it->second;
      m_LastRunOwner = runOwner;
      m_LastRunLists = runLists;
    }
    if (runLists && runIndex < runLists->size()) kept = &(*runLists)[runIndex];
  }
  if (kept && kept->list && kept->generation == m_Generation) return kept->list.get();

  const host::AttributeList* source = nullptr;
  if (kind == AttributeListOwner::kStyle) {
    const DocumentData& data = m_Data;
    const StyleRecord* style = data.Get<ParagraphStyleRecord>(owner);
    if (const auto* c = data.Get<CharacterStyleRecord>(owner)) style = c;
    if (style && style->attributes) source = &*style->attributes;
  } else if (const auto* story = std::as_const(m_Data).Get<StoryRecord>(owner)) {
    const auto& runs = kind == AttributeListOwner::kParagraphRun ? story->paragraph_runs : story->character_runs;
    if (runIndex < runs.size() && runs[runIndex].overrides) source = &*runs[runIndex].overrides;
  }
  if (kept && kept->list) {
    // Made before an edit: still valid for whoever holds it.
    if (source && kept->list->Holds(*source)) {
      kept->generation = m_Generation;
      return kept->list.get();
    }
    m_RetiredLists.push_back(std::move(kept->list));
  }
  if (!source) return nullptr;
  if (!kept) {
    if (kind == AttributeListOwner::kStyle) {
      kept = &m_Lists[{owner, kind, runIndex}];
    } else {
      // runIndex is below the story's run count here.
      if (!runLists) {
        runLists = &m_RunLists[{owner, kind}];
        m_LastRunOwner = {owner, kind};
        m_LastRunLists = runLists;
      }
      if (runLists->size() <= runIndex) runLists->resize(runIndex + 1);
      kept = &(*runLists)[runIndex];
    }
  }
  kept->list = std::make_unique<AttributeBossList>(m_Session, this, *source);
  kept->generation = m_Generation;
  return kept->list.get();
}

std::int64_t Document::LiveReferences() const {
  std::int64_t n = 0;
  for (const auto& [uid, boss] : m_Bosses) n += boss->RefCount();
  for (const auto& [key, boss] : m_Strands) n += boss->RefCount();
  for (const auto& [key, kept] : m_Lists) {
    if (kept.list) n += kept.list->LiveReferences();
  }
  for (const auto& [key, lists] : m_RunLists) {
    for (const KeptList& kept : lists) {
      if (kept.list) n += kept.list->LiveReferences();
    }
  }
  for (const auto& list : m_RetiredLists) n += list->LiveReferences();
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
