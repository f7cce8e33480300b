// The document's indexes (0x13002), an index (0x13004) and index marks (0x13007).
#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/indexes.h"

namespace host {

namespace {

// Fills the host's buffer: at most four levels, the rest cleared.
bool16 FillLevels(const std::vector<TopicLevelData>& from, IndexTopicLevels& levels) {
  // A topic stored with six levels yields its first four and a count of 4.
  const std::size_t n = std::min<std::size_t>(from.size(), IndexTopicLevels::kMaxLevels);
  levels.count = static_cast<std::uint16_t>(n);
  // Runs over all four slots, not just n, so a buffer reused after a longer topic keeps no old
  // text. With n = 2, slots 0 and 1 get numbers 0 and 1 and their texts; slots 2 and 3 get number
  // 0 and empty texts. The flags are not touched.
  for (std::size_t i = 0; i < levels.levels.size(); ++i) {
    IndexTopicLevel& level = levels.levels[i];
    level.number = i < n ? static_cast<std::int32_t>(i) : 0;
    level.display = i < n ? WideString(from[i].display) : WideString();
    level.sort = i < n ? WideString(from[i].sort) : WideString();
  }
  return kTrue;
}

class IndexListView final : public View<IIndexList, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetIndexCount() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    // An object without a document record reads as a document with no indexes.
    return d ? static_cast<std::int32_t>(d->indexes.size()) : 0;
  }
  UID GetNthIndexUID(std::int32_t n) const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d || n < 0 || static_cast<std::size_t>(n) >= d->indexes.size()) return kInvalidUID;
    return d->indexes[static_cast<std::size_t>(n)];
  }
};

// The topic queries go through Topic, and it and GetSectionName go through Section, so the range
// checks live in those two helpers. Each caller turns their null into its own empty answer.
class IndexView final : public View<IIndex, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetSectionCount() const override {
    const IndexRecord* r = Owner().Record<IndexRecord>();
    return r ? static_cast<std::int32_t>(r->sections.size()) : 0;
  }
  bool16 GetSectionName(std::int32_t s, PMString& name) const override {
    const IndexSectionData* section = Section(s);
    // Assigned on failure too, so the caller's previous name never survives the call.
    name = section ? PMString(section->name) : PMString();
    return section ? kTrue : kFalse;
  }
  bool16 GetTopicLevels(std::int32_t s, std::int32_t k, IndexTopicLevels& levels) const override {
    const IndexTopicData* topic = Topic(s, k);
    if (!topic) {
      // An empty list clears the whole buffer, leaving a count of 0 beside the kFalse.
      FillLevels({}, levels);
      return kFalse;
    }
    return FillLevels(topic->levels, levels);
  }
  std::int32_t GetEntryCount(std::int32_t s, std::int32_t k) const override {
    const IndexTopicData* topic = Topic(s, k);
    // -1 keeps a missing topic apart from one with no page entries, which answers 0, so a caller
    // can count k upwards until -1.
    return topic ? topic->entry_count : -1;
  }
  bool16 GetTopicRecord(std::int32_t s, std::int32_t k, std::int32_t, IndexTopicRecord& record) const override {
    const IndexTopicData* topic = Topic(s, k);
    // Unlike GetTopicLevels, a failure leaves the caller's record as it was. The unnamed third
    // argument has no effect on the result.
    if (!topic) return kFalse;
    record.value = topic->record_value;
    record.extra = topic->record_extra;
    return kTrue;
  }
  UID GetCrossReferenceUID(std::int32_t s, std::int32_t k) const override {
    const IndexTopicData* topic = Topic(s, k);
    return topic ? topic->xref_a : kInvalidUID;
  }
  UID GetCrossReferenceTargetUID(std::int32_t s, std::int32_t k) const override {
    const IndexTopicData* topic = Topic(s, k);
    return topic ? topic->xref_b : kInvalidUID;
  }
  IndexTopicRef GetTopicRef(std::int32_t s, std::int32_t k) const override {
    if (!Topic(s, k)) return {};
    // The reference holds positions, not an identity: if a topic is inserted before this one, the
    // same reference names another topic. Take it shortly before the edit command that uses it.
    return IndexTopicRef{UIDRef(Owner().GetDataBase(), Owner().GetUID()), s, k};
  }

 private:
  const IndexSectionData* Section(std::int32_t s) const {
    const IndexRecord* r = Owner().Record<IndexRecord>();
    if (!r || s < 0 || static_cast<std::size_t>(s) >= r->sections.size()) return nullptr;
    return &r->sections[static_cast<std::size_t>(s)];
  }
  // The result points into the document's record, so it is used within the call and not kept.
  const IndexTopicData* Topic(std::int32_t s, std::int32_t k) const {
    const IndexSectionData* section = Section(s);
    if (!section || k < 0 || static_cast<std::size_t>(k) >= section->topics.size()) return nullptr;
    return &section->topics[static_cast<std::size_t>(k)];
  }
};

class IndexMarkView final : public View<IIndexMark, ObjectBoss> {
 public:
  using View::View;
  // The two unnamed numbers are ignored; a mark has a single list of levels.
  bool16 GetTopicLevels(IndexTopicLevels& levels, std::int32_t, std::int32_t) const override {
    const IndexMarkRecord* m = Owner().Record<IndexMarkRecord>();
    if (!m) {
      FillLevels({}, levels);
      return kFalse;
    }
    return FillLevels(m->levels, levels);
  }
};

}  // namespace

void RegisterIndexViews(ClassRegistry& classes) {
  classes.Define<IndexListView>(kClass_Document, kIID_IndexList);
  classes.Define<IndexView>(kClass_Index, kIID_Index);
  classes.Define<IndexMarkView>(kClass_IndexMark, kIID_IndexMark);
}

}  // namespace host
