#include "host/text/story_text.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

// Own text "ab\rc" (0..3), a gap "g" (4), threads "xy" (5..6), "" (7..7) and "z\r" (7..8).
StoryRecord Story() {
  StoryRecord s;
  s.text = u"ab\rcgxyz\r";
  s.own_length = 4;
  s.threads = {{1, 0, 5, 2}, {2, 0, 7, 0}, {3, 0, 7, 2}};
  s.paragraph_runs = {{6, 1, {}, {}}, {3, 2, {}, {}}};
  s.character_runs = {{2, 1, {}, {}}, {7, 2, {}, {}}};
  return s;
}

TEST(StoryText, SegmentsParagraphsAndStyleRuns) {
  const StoryRecord s = Story();
  struct Case {
    TextIndex at;
    TextSpan segment, paragraph, run;
  };
  for (const Case& c : std::vector<Case>{{0, {0, 4}, {0, 3}, {0, 2}},
                                         {2, {0, 4}, {0, 3}, {2, 4}},
                                         {3, {0, 4}, {3, 4}, {3, 4}},
                                         {4, {4, 5}, {4, 5}, {4, 5}},
                                         {5, {5, 7}, {5, 7}, {5, 6}},
                                         {6, {5, 7}, {5, 7}, {6, 7}},
                                         {7, {7, 9}, {7, 9}, {7, 9}},
                                         {8, {7, 9}, {7, 9}, {8, 9}},
                                         {9, {0, 0}, {0, 0}, {0, 0}},
                                         {-3, {0, 0}, {0, 0}, {0, 0}}}) {
    const TextSpan seg = SegmentAt(s, c.at);
    const TextSpan par = ParagraphAt(s, c.at);
    const TextSpan run = StyleRunAt(s, c.at);
    EXPECT_EQ(std::make_pair(seg.start, seg.end), std::make_pair(c.segment.start, c.segment.end)) << c.at;
    EXPECT_EQ(std::make_pair(par.start, par.end), std::make_pair(c.paragraph.start, c.paragraph.end)) << c.at;
    EXPECT_EQ(std::make_pair(run.start, run.end), std::make_pair(c.run.start, c.run.end)) << c.at;
  }
  TextIndex start = -1;
  EXPECT_EQ(RunIndexAt(s.character_runs, 5, &start), 1u);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(RunIndexAt(s.character_runs, 9), 2u);
}

}  // namespace
