#include "host/text/story_text.h"

#include <algorithm>

namespace host {

namespace {

TextIndex Size(const StoryRecord& story) { return static_cast<TextIndex>(story.text.size()); }

TextIndex RunEnd(const std::vector<StyleRunData>& runs, TextIndex at, TextIndex fallback) {
  TextIndex start = 0;
  const std::size_t i = RunIndexAt(runs, at, &start);
  return i < runs.size() ? start + runs[i].length : fallback;
}

}  // namespace

std::size_t RunIndexAt(const std::vector<StyleRunData>& runs, TextIndex at, TextIndex* runStart) {
  TextIndex start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (at >= start && at < start + runs[i].length) {
      if (runStart) *runStart = start;
      return i;
    }
    start += runs[i].length;
  }
  return runs.size();
}

TextSpan SegmentAt(const StoryRecord& story, TextIndex at) {
  const TextIndex size = Size(story);
  if (at < 0 || at >= size) return {};
  TextIndex start = 0;
  TextIndex end = size;
  auto cut = [&](TextIndex boundary) {
    if (boundary <= at) start = std::max(start, boundary);
    if (boundary > at) end = std::min(end, boundary);
  };
  cut(story.own_length);
  // Threads are in text order and do not overlap: only the last starting at
  // or before `at` and the first after it bound the segment.
  const auto next = std::upper_bound(story.threads.begin(), story.threads.end(), at,
                                     [](TextIndex p, const ThreadData& t) { return p < t.start; });
  if (next != story.threads.end()) cut(next->start);
  if (next != story.threads.begin()) {
    const ThreadData& t = *(next - 1);
    cut(t.start);
    cut(t.start + t.length);
  }
  return {start, end};
}

TextSpan ParagraphAt(const StoryRecord& story, TextIndex at) {
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  TextIndex start = at;
  while (start > segment.start && story.text[static_cast<std::size_t>(start - 1)] != u'\r') --start;
  TextIndex end = at;
  while (end < segment.end && story.text[static_cast<std::size_t>(end)] != u'\r') ++end;
  if (end < segment.end) ++end;  // the U+000D belongs to its paragraph
  return {start, end};
}

TextSpan StyleRunAt(const StoryRecord& story, TextIndex at) {
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  TextIndex end = segment.end;
  end = std::min(end, RunEnd(story.paragraph_runs, at, end));
  end = std::min(end, RunEnd(story.character_runs, at, end));
  return {at, end};
}

}  // namespace host
