// Column breaks through a round trip: the export joins paragraphs of one
// style at a column break into one container paragraph, the import cuts the
// document the same way, writes each run's translation and keeps every
// return, break and paragraph style of the source.
#include <gtest/gtest.h>

#include "host/document/document_data.h"
#include "tests/import/engine/import_round_trip_support.h"
#include "tests/support/document_builder.h"

namespace {

using importtest::RoundTrip;

// The export cuts a breaking style's text one character at a time, so the
// translation here works unit by unit: every letter doubled, its capital first.
std::u16string Doubled(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c >= u'a' && c <= u'z') out.push_back(static_cast<char16_t>(c - u'a' + u'A'));
    out.push_back(c);
  }
  return out;
}

enum Style { kBasic, kBroken, kOtherBroken };

struct BreakCase {
  const char* name;
  std::vector<std::pair<std::u16string, Style>> paragraphs;  // each without its return
  std::uint32_t containerParagraphs;                        // as the export cut them
};

// The paragraph style of every paragraph, in order.
std::vector<UID> ParagraphStyles(const host::StoryRecord& story) {
  std::vector<UID> styles;
  TextIndex runStart = 0;
  std::size_t run = 0;
  bool atStart = true;
  for (TextIndex i = 0; i < story.own_length; ++i) {
    while (run < story.paragraph_runs.size() && runStart + story.paragraph_runs[run].length <= i)
      runStart += story.paragraph_runs[run++].length;
    if (atStart) styles.push_back(run < story.paragraph_runs.size() ? story.paragraph_runs[run].style : kInvalidUID);
    atStart = story.text[static_cast<std::size_t>(i)] == u'\r';
  }
  return styles;
}

class ColumnBreakRoundTrip : public RoundTrip, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(ColumnBreakRoundTrip, EveryBreakAndParagraphStays) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  const UID page = b.Page(spread, PMRect(0, 0, 600, 800));
  auto broken = b.ParagraphStyle(u"Broken");
  broken.Composition().break_kind = 1;
  auto other = b.ParagraphStyle(u"Other");
  other.Composition().break_kind = 1;
  const UID styles[] = {b.BasicParagraph(), broken.Uid(), other.Uid()};
  auto story = b.Story();
  for (const auto& [text, style] : GetParam().paragraphs) story.Para(text, styles[style]);
  b.Frame(story, page, PMRect(0, 0, 300, 700));
  const UID storyUID = story.Uid();
  host::Document& source = b.Open(session);
  const host::StoryRecord sourceStory = *source.Data().Get<host::StoryRecord>(storyUID);

  const std::string translated = Translate(Export(source), Doubled);
  EXPECT_EQ(ContainerParagraphs(translated), std::vector<std::uint32_t>{GetParam().containerParagraphs});
  host::Document* imported = Open(translated);
  ASSERT_NE(imported, nullptr);
  const host::StoryRecord* result = imported->Data().Get<host::StoryRecord>(storyUID);
  ASSERT_NE(result, nullptr);
  const std::u16string sourceText = sourceStory.text.substr(0, static_cast<std::size_t>(sourceStory.own_length));
  EXPECT_EQ(DocumentTexts(*imported)[0], Doubled(sourceText));
  EXPECT_EQ(ParagraphStyles(*result), ParagraphStyles(sourceStory));
  EXPECT_TRUE(TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnBreakRoundTrip,
    ::testing::Values(
        BreakCase{"EqualStylesAreOneParagraph", {{u"one", kBroken}, {u"two", kBroken}, {u"after", kBasic}}, 2},
        BreakCase{"UnequalStylesStayApart", {{u"one", kBroken}, {u"two", kOtherBroken}, {u"after", kBasic}}, 3},
        BreakCase{"ABreakAfterATab", {{u"name\t", kBroken}, {u"\tvalue", kBroken}, {u"after", kBasic}}, 2},
        BreakCase{"TwoBreaksInARow", {{u"one", kBroken}, {u"", kBroken}, {u"two", kBroken}, {u"after", kBasic}}, 3},
        BreakCase{"ABreakAtTheStorysEnd", {{u"first", kBasic}, {u"last", kBroken}}, 2},
        BreakCase{"ALastParagraphWithASupplementaryCharacter",
                  {{u"one", kBroken}, {u"x\U0001F600", kBroken}}, 1},
        BreakCase{"ASupplementaryCharacterAlone", {{u"first", kBasic}, {u"\U0001F600", kBroken}}, 2},
        BreakCase{"ManyJoined", {{u"a", kBroken}, {u"b", kBroken}, {u"c", kBroken}, {u"d", kBroken}}, 1}),
    [](const ::testing::TestParamInfo<BreakCase>& p) { return std::string(p.param.name); });

}  // namespace
