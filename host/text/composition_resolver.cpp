/*
 * Works out the composition values in force at a text position by filling gaps, strongest source
 * first: the character run's own values, its style and the styles that one is based on, then the
 * same for the paragraph run. The first source to set a field wins, and a field that none sets
 * stays unset. ResolveComposition gathers all fields, while ResolvedValue walks the same order for
 * a single field. Both must keep that order, or a field would read differently depending on the
 * call.
 */
#include "host/text/composition_resolver.h"

#include "host/document/document_fields.h"
#include "host/text/story_text.h"

namespace host {

namespace {

// Limits the walk along based_on, so styles based on each other in a circle cannot loop forever; a
// style beyond the 64th in a chain is not consulted.
constexpr int kMaxChain = 64;

const StyleRecord* StyleOf(const DocumentData& data, UID uid) {
  if (const auto* p = data.Get<ParagraphStyleRecord>(uid)) return p;
  if (const auto* c = data.Get<CharacterStyleRecord>(uid)) return c;
  return nullptr;
}

void MergeChain(CompositionData& into, const DocumentData& data, UID uid) {
  for (int i = 0; i < kMaxChain && uid != kInvalidUID; ++i) {
    const StyleRecord* style = StyleOf(data, uid);
    if (!style) return;
    // The nearest style goes first because merging never overwrites. If a style sets one field and
    // its base sets that field and another, only the other comes from the base.
    MergeComposition(into, style->composition);
    uid = style->based_on;
  }
}

}  // namespace

void MergeComposition(CompositionData& into, const CompositionData& from) {
  // The fold visits each member named in the field list, so a field added to that list is merged
  // without a change here.
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              auto& target = into.*(field.member);
              if (!target) target = from.*(field.member);
            }(),
            ...);
      },
      json::FieldList<CompositionData>::Get());
}

namespace {

CompositionData Resolve(const DocumentData& data, const StoryRecord& story, std::size_t c, std::size_t p) {
  CompositionData out;
  // An index past the last run means that there is no run at this position, so the strand
  // contributes nothing.
  if (c < story.character_runs.size()) {
    MergeComposition(out, story.character_runs[c].composition);
    MergeChain(out, data, story.character_runs[c].style);
  }
  if (p < story.paragraph_runs.size()) {
    MergeComposition(out, story.paragraph_runs[p].composition);
    MergeChain(out, data, story.paragraph_runs[p].style);
  }
  return out;
}

}  // namespace

CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, TextIndex at) {
  return Resolve(data, story, RunIndexAt(story.character_runs, at), RunIndexAt(story.paragraph_runs, at));
}

// The run numbers from `index` are used directly on the story's lists, so it has to describe the
// runs as they are now; after an edit that splits or joins runs, old numbers would name other
// runs.
CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                                   TextIndex at) {
  return Resolve(data, story, index.CharacterRunAt(at), index.ParagraphRunAt(at));
}

CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                                   TextIndex at, StyleCompositionMemo& memo) {
  const std::size_t c = index.CharacterRunAt(at);
  const std::size_t p = index.ParagraphRunAt(at);
  // The memo is keyed by the two styles alone. Runs with composition values of their own can
  // differ under equal styles, so they bypass it, as do positions without a run.
  if (c >= story.character_runs.size() || p >= story.paragraph_runs.size() ||
      story.character_runs[c].composition.has_value() || story.paragraph_runs[p].composition.has_value()) {
    return Resolve(data, story, c, p);
  }
  const UID character = story.character_runs[c].style;
  const UID paragraph = story.paragraph_runs[p].style;
  // Entries are not compared with the styles' current contents, so a memo may be used only while
  // the styles stay unchanged.
  for (std::size_t i = 0; i < memo.used; ++i) {
    const StyleCompositionMemo::Entry& e = memo.entries[i];
    if (e.character == character && e.paragraph == paragraph) return e.values;
  }
  StyleCompositionMemo::Entry* e = nullptr;
  if (memo.used < StyleCompositionMemo::kEntries) {
    e = &memo.entries[memo.used++];
  } else {
    // Once full, slots are overwritten in turn from `next`, whichever was used last.
    e = &memo.entries[memo.next];
    memo.next = (memo.next + 1) % StyleCompositionMemo::kEntries;
  }
  *e = StyleCompositionMemo::Entry{character, paragraph, Resolve(data, story, c, p)};
  return e->values;
}

}  // namespace host

namespace host {

namespace {

template <class T>
const T* ValueInChain(const DocumentData& data, UID uid, std::optional<T> CompositionData::*member) {
  for (int i = 0; i < kMaxChain && uid != kInvalidUID; ++i) {
    const StyleRecord* style = StyleOf(data, uid);
    if (!style) return nullptr;
    // A value that is set but empty, such as an empty list, still ends the search and hides what
    // the base styles hold.
    if (const auto& value = style->composition.*member) return &*value;
    uid = style->based_on;
  }
  return nullptr;
}

}  // namespace

// Null means that no source sets the field. Otherwise the caller gets a pointer it does not own,
// to be dropped when the story or its styles change.
template <class T>
const T* ResolvedValue(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at,
                       std::optional<T> CompositionData::*member) {
  const std::size_t c = index.CharacterRunAt(at);
  if (c < story.character_runs.size()) {
    if (const auto& value = story.character_runs[c].composition.Get().*member) return &*value;
    if (const T* value = ValueInChain(data, story.character_runs[c].style, member)) return value;
  }
  const std::size_t p = index.ParagraphRunAt(at);
  if (p < story.paragraph_runs.size()) {
    if (const auto& value = story.paragraph_runs[p].composition.Get().*member) return &*value;
    if (const T* value = ValueInChain(data, story.paragraph_runs[p].style, member)) return value;
  }
  return nullptr;
}

// The template's body is visible only in this source file, so callers elsewhere can link just the
// types instantiated here; a field of another type needs its own line.
template const std::vector<UID>* ResolvedValue(const DocumentData&, const StoryRecord&, const StoryTextIndex&,
                                               TextIndex, std::optional<std::vector<UID>> CompositionData::*);
template const std::vector<std::int32_t>* ResolvedValue(const DocumentData&, const StoryRecord&,
                                                        const StoryTextIndex&, TextIndex,
                                                        std::optional<std::vector<std::int32_t>> CompositionData::*);

}  // namespace host
