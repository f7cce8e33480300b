/*
 * Each edit goes through Change: it finds the story, has AppliedSpan check and widen the range,
 * splits the strand's runs at both ends, hands the runs between to a callback and joins equal
 * neighbours. The public edits differ in that callback and in what they check first. Runs store
 * lengths, not positions, so offsets come from adding lengths up, and a split or a join has to
 * leave the sum as it was.
 */
#include "host/text/attribute_edit.h"

#include <algorithm>
#include <functional>

#include "host/text/story_text.h"

namespace host {

namespace {

std::vector<StyleRunData>& RunsOf(StoryRecord& story, TextStrand strand) {
  return strand == TextStrand::kParagraph ? story.paragraph_runs : story.character_runs;
}

// Length is left out on purpose: runs of 3 and 4 units with equal contents can join into one of 7.
bool SameApplied(const StyleRunData& a, const StyleRunData& b) {
  return a.style == b.style && a.overrides == b.overrides && a.composition == b.composition;
}

// Splits the run holding `at` so that a run starts there; the index of that run.
std::size_t SplitAt(std::vector<StyleRunData>& runs, TextIndex at) {
  // With runs of 5 and 3 units and `at` 7, the second run starts at 5 and is cut into 2 and 1; the
  // new run's index, 2, is returned.
  TextIndex start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Tested before the cut, so a position already on a boundary never makes a run of length 0.
    if (at == start) return i;
    if (at < start + runs[i].length) {
      StyleRunData tail = runs[i];
      tail.length = start + runs[i].length - at;
      runs[i].length = at - start;
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    start += runs[i].length;
  }
  return runs.size();
}

bool Change(DocumentData& data, UID storyUid, TextStrand strand, TextIndex start, std::int32_t length,
            const std::function<void(StyleRunData&)>& change) {
  StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story) return false;
  const auto span = AppliedSpan(*story, strand, start, length);
  if (!span) return false;
  if (span->start == span->end) return true;
  auto& runs = RunsOf(*story, strand);
  // The start is split first. The end lies after it, so the second split inserts behind `first`
  // and leaves that index valid; the other way round, `last` could be off by one. One run of 10
  // with the range 3 to 6 becomes 3, 3, 4 with first 1 and last 2.
  const std::size_t first = SplitAt(runs, span->start);
  const std::size_t last = SplitAt(runs, span->end);  // one past
  for (std::size_t i = first; i < last; ++i) change(runs[i]);
  // Join the changed runs and their neighbours where they are equal.
  std::size_t i = first > 0 ? first - 1 : 0;
  // One run past the changed ones is included, so the last changed run is also compared with its
  // right neighbour.
  std::size_t stop = std::min(last + 1, runs.size());
  while (i + 1 < stop) {
    if (SameApplied(runs[i], runs[i + 1])) {
      runs[i].length += runs[i + 1].length;
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      // `i` stays where it is after a join, since the longer run may equal the next one too.
      --stop;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace

std::optional<TextSpan> AppliedSpan(const StoryRecord& story, TextStrand strand, TextIndex start,
                                    std::int32_t length) {
  const auto size = static_cast<std::int64_t>(story.text.size());
  // Subtracting in 64 bits avoids the overflow that start + length could have: size 10, start 8
  // and length 3 is refused because 3 > 2.
  if (start < 0 || length < 0 || start > size || length > size - start) return std::nullopt;
  if (strand == TextStrand::kCharacter) return TextSpan{start, start + length};
  // The paragraph holding `start`; at the end of a text without a last
  // U+000D, the paragraph the end belongs to.
  TextSpan first = ParagraphAt(story, start);
  if (first.start == first.end && start > 0 && story.text[static_cast<std::size_t>(start - 1)] != u'\r') {
    first = ParagraphAt(story, start - 1);
  }
  if (first.start == first.end) return TextSpan{start, start};
  // The last unit is start + length - 1; without the -1, a range ending exactly at a paragraph's
  // end would take in the next paragraph.
  const TextIndex end = length > 0 ? std::max(first.end, ParagraphAt(story, start + length - 1).end) : first.end;
  return TextSpan{first.start, end};
}

bool ApplyAttributes(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length,
                     const AttributeList& attributes) {
  return Change(data, story, strand, start, length, [&](StyleRunData& run) {
    if (!run.overrides) run.overrides = AttributeList{};
    for (const AttributeData& a : attributes) {
      // The search covers entries added a moment ago, so if `attributes` holds a class twice, the
      // later one wins.
      auto it = std::find_if(run.overrides->begin(), run.overrides->end(),
                             [&](const AttributeData& o) { return o.class_id == a.class_id; });
      if (it != run.overrides->end()) {
        *it = a;
      } else {
        run.overrides->push_back(a);
      }
    }
  });
}

bool StyleFitsStrand(const DocumentData& data, UID style, TextStrand strand) {
  if (style == kInvalidUID) return true;
  return strand == TextStrand::kParagraph ? data.Get<ParagraphStyleRecord>(style) != nullptr
                                          : data.Get<CharacterStyleRecord>(style) != nullptr;
}

bool ApplyStyle(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length, UID style,
                bool keepOverrides) {
  // Checked before Change, so a style of the wrong table leaves the runs unsplit and the overrides
  // in place.
  if (!StyleFitsStrand(data, style, strand)) return false;
  return Change(data, story, strand, start, length, [&](StyleRunData& run) {
    run.style = style;
    if (!keepOverrides && run.overrides) run.overrides->clear();
  });
}

bool ClearOverrides(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length,
                    std::optional<ClassID> cls) {
  return Change(data, story, strand, start, length, [&](StyleRunData& run) {
    if (!run.overrides) return;
    if (!cls) {
      run.overrides->clear();
      return;
    }
    auto& list = *run.overrides;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const AttributeData& a) { return a.class_id == *cls; }),
               list.end());
  });
}

}  // namespace host
