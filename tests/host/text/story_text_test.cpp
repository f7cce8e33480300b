#include "host/text/story_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "host/core/class_ids.h"
#include "host/text/text_edit.h"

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

// The look-ups by scan, as the index must answer them.
TextSpan ScannedParagraph(const StoryRecord& story, TextIndex at) {
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  TextIndex start = at;
  while (start > segment.start && story.text[static_cast<std::size_t>(start - 1)] != u'\r') --start;
  TextIndex end = at;
  while (end < segment.end && story.text[static_cast<std::size_t>(end)] != u'\r') ++end;
  if (end < segment.end) ++end;
  return {start, end};
}

std::set<UID> ConditionsAt(const StoryRecord& story, const std::set<UID>& listed, TextIndex at) {
  std::set<UID> out;
  for (const ConditionRunData& run : story.condition_runs) {
    if (at < run.start || at >= run.start + run.length) continue;
    for (UID c : run.conditions) {
      if (listed.count(c)) out.insert(c);
    }
  }
  return out;
}

// Text of n units, about a third of them returns.
std::u16string RandomText(std::mt19937& random, TextIndex n) {
  std::u16string t;
  for (TextIndex i = 0; i < n; ++i) t.push_back(random() % 3 == 0 ? u'\r' : u'a');
  return t;
}

std::vector<StyleRunData> RandomRuns(std::mt19937& random, TextIndex size, bool withEmpty) {
  std::vector<StyleRunData> runs;
  for (TextIndex covered = 0; covered < size;) {
    if (withEmpty && random() % 5 == 0) runs.push_back({0, 9, {}, {}});  // made in code: holds nothing
    const auto n = std::min<TextIndex>(size - covered, 1 + static_cast<TextIndex>(random() % 6));
    runs.push_back({n, static_cast<UID>(runs.size() + 1), {}, {}});
    covered += n;
  }
  return runs;
}

// A kept index answers every look-up from `from` to two past the edited
// story's end as one made from that story does (and, with `paragraphs`,
// finds each unit's paragraph as the scan does).
void ExpectAnswersAsNew(StoryTextIndex& index, const StoryRecord& edited, TextIndex from, bool paragraphs,
                        const std::string& where) {
  const StoryTextIndex fresh(edited);
  for (TextIndex i = from; i < static_cast<TextIndex>(edited.text.size()) + 2; ++i) {
    TextIndex keptStart = -7, freshStart = -7;
    ASSERT_EQ(index.ParagraphRunAt(i, &keptStart), fresh.ParagraphRunAt(i, &freshStart)) << where << " @" << i;
    ASSERT_EQ(keptStart, freshStart) << where << " @" << i;
    keptStart = freshStart = -7;
    ASSERT_EQ(index.CharacterRunAt(i, &keptStart), fresh.CharacterRunAt(i, &freshStart)) << where << " @" << i;
    ASSERT_EQ(keptStart, freshStart) << where << " @" << i;
    ASSERT_EQ(index.NextReturn(i), fresh.NextReturn(i)) << where << " @" << i;
    ASSERT_EQ(index.PreviousReturn(i), fresh.PreviousReturn(i)) << where << " @" << i;
    if (!paragraphs) continue;
    const TextSpan found = ParagraphAt(edited, index, i);
    const TextSpan scanned = ScannedParagraph(edited, i);
    ASSERT_EQ(std::make_pair(found.start, found.end), std::make_pair(scanned.start, scanned.end)) << where << " @" << i;
  }
}

TEST(StoryTextIndex, AnswersAsTheScansDo) {
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    StoryRecord s;
    const auto size = static_cast<TextIndex>(random() % 40);
    for (TextIndex i = 0; i < size; ++i) s.text.push_back(random() % 4 == 0 ? u'\r' : u'a');
    s.own_length = size == 0 ? 0 : static_cast<TextIndex>(random() % static_cast<unsigned>(size + 1));
    for (TextIndex at = s.own_length + static_cast<TextIndex>(random() % 3); at < size;) {  // threads, with gaps
      const auto length = std::min<TextIndex>(size - at, static_cast<TextIndex>(random() % 8));
      s.threads.push_back({static_cast<UID>(100 + s.threads.size()), 0, at, length});
      at += std::max<TextIndex>(length, 1) + static_cast<TextIndex>(random() % 3);
    }
    s.paragraph_runs = RandomRuns(random, size, round % 2 == 0);
    s.character_runs = RandomRuns(random, size, round % 3 == 0);
    if (round % 7 == 0 && !s.character_runs.empty()) {
      s.character_runs.insert(s.character_runs.begin(), {-2, 5, {}, {}});  // out of order: looked up by a scan
      s.character_runs.insert(s.character_runs.begin() + 2, {2, 6, {}, {}});
    }
    const std::vector<UID> listed = {3, 1, 2};  // list order is not UID order
    for (int c = 0; size > 0 && c < static_cast<int>(random() % 6); ++c) {
      const auto start = static_cast<TextIndex>(random() % static_cast<unsigned>(size));
      const auto length = 1 + static_cast<TextIndex>(random() % static_cast<unsigned>(size - start));
      s.condition_runs.push_back({start, length, {static_cast<UID>(1 + random() % 4)}});  // 4: not listed
    }
    const StoryTextIndex index(s, listed);
    const std::set<UID> listedSet(listed.begin(), listed.end());
    for (TextIndex at = -2; at < size + 2; ++at) {
      const std::string where = "round " + std::to_string(round) + " at " + std::to_string(at);
      TextIndex scanStart = -7, indexStart = -7;
      ASSERT_EQ(index.ParagraphRunAt(at, &indexStart), RunIndexAt(s.paragraph_runs, at, &scanStart)) << where;
      EXPECT_EQ(indexStart, scanStart) << where;
      scanStart = indexStart = -7;
      ASSERT_EQ(index.CharacterRunAt(at, &indexStart), RunIndexAt(s.character_runs, at, &scanStart)) << where;
      EXPECT_EQ(indexStart, scanStart) << where;
      const TextSpan scanned = ScannedParagraph(s, at);
      const TextSpan indexed = ParagraphAt(s, index, at);
      EXPECT_EQ(std::make_pair(indexed.start, indexed.end), std::make_pair(scanned.start, scanned.end)) << where;
      if (at < 0 || at >= size) continue;
      TextIndex change = at + 1;
      while (change < size && ConditionsAt(s, listedSet, change) == ConditionsAt(s, listedSet, at)) ++change;
      EXPECT_EQ(index.NextConditionChange(at), change) << where;
    }
    // Applied conditions of every range: those of the runs overlapping it, in list order.
    for (TextIndex a = 0; a < size; ++a) {
      for (TextIndex b = a + 1; b <= size; ++b) {
        std::set<UID> overlapping;
        for (const ConditionRunData& run : s.condition_runs) {
          if (run.start < b && run.start + run.length > a) overlapping.insert(run.conditions.begin(), run.conditions.end());
        }
        std::vector<UID> expected;
        for (UID c : listed) {
          if (overlapping.count(c)) expected.push_back(c);
        }
        std::vector<UID> applied{77};
        ASSERT_TRUE(index.AppliedConditions(a, b, applied)) << round;
        EXPECT_EQ(applied, expected) << "round " << round << " [" << a << ", " << b << ")";
      }
    }
    std::vector<UID> none;
    EXPECT_FALSE(index.AppliedConditions(2, 2, none));  // an empty range is left to the scan
    EXPECT_FALSE(index.AppliedConditions(0, size + 1, none));
  }
}

// An index spliced after an edit answers as one made from the edited
// record; sizes that do not add up make it anew.
TEST(StoryTextIndex, ASplicedIndexAnswersAsANewOne) {
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    StoryRecord s;
    s.text = RandomText(random, static_cast<TextIndex>(random() % 30));
    const auto size = static_cast<TextIndex>(s.text.size());
    const StoryTextIndex before(s);
    const auto at = static_cast<TextIndex>(random() % static_cast<unsigned>(size + 1));
    const auto removed = static_cast<std::int32_t>(random() % static_cast<unsigned>(size - at + 1));
    const auto inserted = static_cast<std::int32_t>(random() % 8);
    s.text.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(removed), RandomText(random, inserted));
    s.own_length = static_cast<TextIndex>(s.text.size());
    s.paragraph_runs = RandomRuns(random, s.own_length, false);
    s.character_runs = RandomRuns(random, s.own_length, round % 2 == 0);
    // Every fifth round tells the wrong size: made anew.
    const std::int32_t told = round % 5 == 0 ? inserted + 1 : inserted;
    const StoryTextIndex spliced = StoryTextIndex::Spliced(before, s, {}, at, removed, told);
    const StoryTextIndex fresh(s);
    for (TextIndex i = -2; i < s.own_length + 2; ++i) {
      const std::string where = "round " + std::to_string(round) + " at " + std::to_string(i);
      EXPECT_EQ(spliced.NextReturn(i), fresh.NextReturn(i)) << where;
      EXPECT_EQ(spliced.PreviousReturn(i), fresh.PreviousReturn(i)) << where;
      EXPECT_EQ(spliced.ParagraphRunAt(i), fresh.ParagraphRunAt(i)) << where;
      EXPECT_EQ(spliced.CharacterRunAt(i), fresh.CharacterRunAt(i)) << where;
    }
  }
}

// The edits that keep an index in step change the story exactly as the
// forms without one do, and after each of a chain of edits the index answers
// as one made from the edited story: insertions, deletions and replacements,
// returns among the new and the removed units, runs emptied, a thread at the
// end, owned items, tracking on.
TEST(StoryTextIndex, AnIndexKeptThroughEditsAnswersAsANewOne) {
  std::mt19937 random(4242);
  for (int round = 0; round < 300; ++round) {
    DocumentData plain;
    plain.root = plain.Add(kClass_Document, DocumentRecord{});
    StoryRecord s;
    s.text = RandomText(random, static_cast<TextIndex>(random() % 40));
    const auto size = static_cast<TextIndex>(s.text.size());
    s.own_length = size;
    if (round % 3 == 0 && size > 4) {
      s.own_length = size - 3;
      s.threads = {{7, 0, size - 3, 3}};
    }
    for (TextIndex i = 0; i < size; i += 1 + static_cast<TextIndex>(random() % 9)) {
      s.owned_items.push_back({i, static_cast<UID>(50 + i), kClass_IndexMark});
    }
    s.track_changes = round % 7 == 0;
    s.paragraph_runs = RandomRuns(random, size, false);
    // Every fifth round the character runs end short of the text (made in code).
    s.character_runs = RandomRuns(random, round % 5 == 0 ? size / 2 : size, false);
    const UID story = plain.Add(kClass_TextStory, s);
    DocumentData kept = plain;
    StoryTextIndex index(*kept.Get<StoryRecord>(story));
    for (int e = 0; e < 8; ++e) {
      const auto now = static_cast<TextIndex>(kept.Get<StoryRecord>(story)->text.size());
      ASSERT_TRUE(index.FollowsEdits(*kept.Get<StoryRecord>(story)));
      const int kind = static_cast<int>(random() % 3);
      const auto at = static_cast<TextIndex>(random() % static_cast<unsigned>(now + 1));
      const auto count = static_cast<std::int32_t>(random() % static_cast<unsigned>(now - at + 1));
      const std::u16string text = RandomText(random, static_cast<TextIndex>(random() % 6));
      const std::string where = "round " + std::to_string(round) + " edit " + std::to_string(e) + " kind " +
                                std::to_string(kind) + " at " + std::to_string(at) + " count " +
                                std::to_string(count) + " new " + std::to_string(text.size());
      bool a = false, b = false;
      if (kind == 0) {
        a = InsertText(plain, story, at, text);
        b = InsertText(kept, story, at, text, &index);
      } else if (kind == 1) {
        a = DeleteText(plain, story, at, count);
        b = DeleteText(kept, story, at, count, &index);
      } else {
        a = ReplaceText(plain, story, at, count, text);
        b = ReplaceText(kept, story, at, count, text, &index);
      }
      ASSERT_EQ(a, b) << where;
      const StoryRecord& edited = *kept.Get<StoryRecord>(story);
      ASSERT_TRUE(*plain.Get<StoryRecord>(story) == edited) << where;
      ASSERT_NO_FATAL_FAILURE(ExpectAnswersAsNew(index, edited, -2, false, where));
    }
  }
}

// An index kept through many edits walking through a story in order, as an
// import writes it (each run's text deleted, the new text inserted, a unit
// replaced), with a step back now and then, answers as one made from the
// edited story after every edit; the runs after an emptied one keep their
// overrides and composition values as they move down.
TEST(StoryTextIndex, AnIndexKeptThroughAWalkAnswersAsANewOne) {
  std::mt19937 random(808);
  for (int round = 0; round < 20; ++round) {
    DocumentData plain;
    plain.root = plain.Add(kClass_Document, DocumentRecord{});
    StoryRecord s;
    s.text = RandomText(random, 150);
    s.own_length = static_cast<TextIndex>(s.text.size());
    s.paragraph_runs = RandomRuns(random, s.own_length, false);
    s.character_runs = RandomRuns(random, s.own_length, false);
    for (std::size_t r = 0; r < s.character_runs.size(); ++r) {
      if (r % 3 == 1) s.character_runs[r].overrides = AttributeList{AttributeData{}};
      if (r % 4 == 2) s.character_runs[r].composition->alignment = static_cast<std::int32_t>(r);
    }
    const UID story = plain.Add(kClass_TextStory, s);
    DocumentData kept = plain;
    StoryTextIndex index(*kept.Get<StoryRecord>(story));
    TextIndex at = 0;
    for (int e = 0; e < 120; ++e) {
      const auto now = static_cast<TextIndex>(kept.Get<StoryRecord>(story)->text.size());
      if (at > now) at = now;
      ASSERT_TRUE(index.FollowsEdits(*kept.Get<StoryRecord>(story)));
      const int kind = static_cast<int>(random() % 3);
      const auto count = std::min<std::int32_t>(now - at, static_cast<std::int32_t>(random() % 5));
      const std::u16string text = RandomText(random, static_cast<TextIndex>(1 + random() % 4));
      const std::string where = "round " + std::to_string(round) + " edit " + std::to_string(e) + " at " +
                                std::to_string(at);
      bool a = false, b = false;
      if (kind == 0) {
        a = DeleteText(plain, story, at, count);
        b = DeleteText(kept, story, at, count, &index);
      } else if (kind == 1) {
        a = InsertText(plain, story, at, text);
        b = InsertText(kept, story, at, text, &index);
        at += static_cast<TextIndex>(text.size());
      } else {
        a = ReplaceText(plain, story, at, std::min<std::int32_t>(count, 1), text.substr(0, 1));
        b = ReplaceText(kept, story, at, std::min<std::int32_t>(count, 1), text.substr(0, 1), &index);
        at += 1;
      }
      ASSERT_EQ(a, b) << where;
      at += static_cast<TextIndex>(random() % 4);
      if (random() % 10 == 0) at = std::max<TextIndex>(0, at - 20);  // a step back
      const StoryRecord& edited = *kept.Get<StoryRecord>(story);
      ASSERT_TRUE(*plain.Get<StoryRecord>(story) == edited) << where;
      ASSERT_NO_FATAL_FAILURE(ExpectAnswersAsNew(index, edited, -1, true, where));
    }
  }
}

// Look-ups in any order (forward one unit or a run at a time, backwards,
// jumps, outside the text, the same unit twice) answer as the scan does:
// the run found last is only a guess. Runs holding nothing (made in code)
// among them, and runs ending short of the text.
TEST(StoryTextIndex, LookUpsInAnyOrderAnswerAsTheScan) {
  std::mt19937 random(777);
  for (int round = 0; round < 200; ++round) {
    StoryRecord s;
    s.text = RandomText(random, static_cast<TextIndex>(random() % 50));
    const auto size = static_cast<TextIndex>(s.text.size());
    s.own_length = size;
    const TextIndex covered = round % 4 == 0 ? size / 2 : size;
    s.paragraph_runs = RandomRuns(random, covered, round % 2 == 0);
    s.character_runs = RandomRuns(random, size, round % 3 == 0);
    const StoryTextIndex index(s);
    TextIndex at = -1;
    for (int i = 0; i < 300; ++i) {
      switch (random() % 5) {
        case 0: ++at; break;
        case 1: at += 1 + static_cast<TextIndex>(random() % 7); break;
        case 2: at -= 1 + static_cast<TextIndex>(random() % 5); break;
        case 3: at = static_cast<TextIndex>(random() % static_cast<unsigned>(size + 5)) - 2; break;
        default: break;  // the same again
      }
      const std::string where = "round " + std::to_string(round) + " at " + std::to_string(at);
      for (bool paragraph : {true, false}) {
        const auto& runs = paragraph ? s.paragraph_runs : s.character_runs;
        TextIndex indexStart = -7, scanStart = -7;
        const std::size_t found =
            paragraph ? index.ParagraphRunAt(at, &indexStart) : index.CharacterRunAt(at, &indexStart);
        ASSERT_EQ(found, RunIndexAt(runs, at, &scanStart)) << where << (paragraph ? " paragraph" : "");
        ASSERT_EQ(indexStart, scanStart) << where;
      }
    }
  }
}

// Runs made in code that hold nothing (or less than nothing) cannot be
// followed: such an index is not kept through an edit.
TEST(StoryTextIndex, RunsWithoutTextAreNotFollowed) {
  std::mt19937 random(5);
  StoryRecord s;
  s.text = u"abc\rdef";
  s.own_length = 8;
  s.paragraph_runs = {{8, 1, {}, {}}};
  s.character_runs = {{3, 1, {}, {}}, {0, 2, {}, {}}, {5, 3, {}, {}}};
  EXPECT_FALSE(StoryTextIndex(s).FollowsEdits(s));
  s.character_runs = {{3, 1, {}, {}}, {-1, 2, {}, {}}, {6, 3, {}, {}}};
  EXPECT_FALSE(StoryTextIndex(s).FollowsEdits(s));
  s.character_runs = {{3, 1, {}, {}}, {5, 3, {}, {}}};
  const StoryTextIndex index(s);
  EXPECT_TRUE(index.FollowsEdits(s));
  StoryRecord other = s;
  other.text += u"x";  // not the story it describes
  EXPECT_FALSE(index.FollowsEdits(other));
}

TEST(StoryTextIndex, DeeplyNestedConditionRunsAreLeftToTheScan) {
  // 40 runs nested one in another, each with its own condition: the pieces'
  // sets would grow with the square of the runs, so the index keeps none
  // and says so; the changes are still found.
  StoryRecord s;
  s.text = std::u16string(100, u'a');
  s.own_length = 100;
  std::vector<UID> listed;
  for (TextIndex i = 0; i < 40; ++i) {
    listed.push_back(static_cast<UID>(i + 1));
    s.condition_runs.push_back({i, 100 - 2 * i, {static_cast<UID>(i + 1)}});
  }
  const StoryTextIndex index(s, listed);
  std::vector<UID> applied;
  EXPECT_FALSE(index.AppliedConditions(50, 51, applied));
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(index.NextConditionChange(0), 1);
  EXPECT_EQ(index.NextConditionChange(39), 61);
  EXPECT_EQ(index.NextConditionChange(99), 100);
}

}  // namespace
