#pragma once
// Positions in a story's text: its segments (the story's own text, each
// thread, any gap between them), paragraphs, style runs and runs of equal
// drawing style. Every function takes any index and answers sanely outside
// the text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/document/document_data.h"

namespace host {

struct TextSpan {
  TextIndex start = 0;
  TextIndex end = 0;  // half open
};

// The run holding unit `at` and where it starts; runs.size() when none.
std::size_t RunIndexAt(const std::vector<StyleRunData>& runs, TextIndex at, TextIndex* runStart = nullptr);
// The segment holding unit `at`: the own text, a thread, or a gap; empty outside the text.
TextSpan SegmentAt(const StoryRecord& story, TextIndex at);
// The paragraph holding unit `at`: up to and with the next U+000D, within its segment.
TextSpan ParagraphAt(const StoryRecord& story, TextIndex at);
// The run of equal drawing style from `at`: it ends at the next end of a
// paragraph-style run, a character-style run or a segment.
TextSpan StyleRunAt(const StoryRecord& story, TextIndex at);

}  // namespace host
