#include "host/text/composition_resolver.h"

#include "host/document/document_fields.h"
#include "host/text/story_text.h"

namespace host {

namespace {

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
    MergeComposition(into, style->composition);
    uid = style->based_on;
  }
}

}  // namespace

void MergeComposition(CompositionData& into, const CompositionData& from) {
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

CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                                   TextIndex at) {
  return Resolve(data, story, index.CharacterRunAt(at), index.ParagraphRunAt(at));
}

}  // namespace host
