// The cutting of a text range into paragraphs and runs, written into memory.
#include "export/walk/qdx_paragraphs_set_processor.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "host/text/text_model.h"
#include "tests/export/walk/container_tree.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using Runs = std::vector<std::u16string>;
using Paragraphs = std::map<std::uint32_t, Runs>;

// Both members outlive a single Walk: the walk writes folders into the tree and texts into the
// string map, and View reads the two together afterwards. GoogleTest makes a new fixture for each
// test, so both start empty there, but a test that walks more than once must empty the tree
// itself.
class ParagraphWalkTest : public hosttest::HostFixture {
 protected:
  // Walks [start, end) of the document's first story (end -1: its length);
  // table -1 outside tables.
  Paragraphs Walk(const hosttest::DocumentBuilder& b, std::int32_t table = -1, std::int32_t start = 0,
                  std::int32_t end = -1, const std::function<void(host::Document&)>& opened = {}) {
    // The hook runs once the document is open and before an interface is asked for, so a test can
    // change objects that exist only in an opened document.
    host::Document& doc = b.Open(session);
    if (opened) opened(doc);
    IDataBase* db = doc.GetDataBase();
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), kIID_StoryList);
    InterfacePtr<ITextModel> model(stories->GetNthStoryUIDRef(0), kIID_TextModel);
    // The context is local, so numbers kept in it start afresh with each Walk. It only points at
    // the fixture's string map, which has to stay alive for View to resolve the references later.
    QDX_DocumentInfo context(document.get(), docObject.get(), nullptr, &strings);
    // Any negative end means the whole story, with the final paragraph end counted. A given end is
    // passed on unclipped, even when it lies beyond the story.
    if (end < 0) end = model->GetStoryLength();
    // The argument after the table is -1 outside tables and 0 inside one, so a single table number
    // from the caller switches both.
    QDX_ParagraphsSetProcessor set(&context, model.get(), 0, end, start, table, table < 0 ? -1 : 0, 1, 100);
    walktest::MemoryFolder folder(tree);
    set.Process(folder);
    // The result maps a paragraph's number to its runs. A paragraph without runs is still a key,
    // with an empty list, which differs from a paragraph that was not written.
    return View().Paragraphs(&tree);
  }
  // Turns the string references in the tree back into text. The lambda holds this, so a view must
  // not outlive the fixture. The null check is needed because a std::u16string must not be built
  // from a null pointer; an unresolved reference shows up as <unknown> in the comparison instead.
  walktest::TreeView View() {
    return walktest::TreeView(tree, [this](std::int32_t ref) {
      const char16_t* s = strings.GetString(static_cast<std::uint32_t>(ref));
      return s ? std::u16string(s) : std::u16string(u"<unknown>");
    });
  }

  QDX_StringsMap_Out strings;
  walktest::TreeNode tree;
};

// The document is described by a function, so it is built inside the running test and not when the
// table is initialised. The table number stands last with a default, so that only cases inside a
// cell have to give it.
struct Case {
  const char* name;
  std::function<void(hosttest::DocumentBuilder&)> build;
  Paragraphs expected;
  std::int32_t table = -1;
};

class ParagraphCases : public ParagraphWalkTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ParagraphCases, RunsAsTheImportFindsThem) {
  hosttest::DocumentBuilder b;
  GetParam().build(b);
  EXPECT_EQ(Walk(b, GetParam().table), GetParam().expected);
}

// Makes a paragraph style that differs by its break kind; in the cases below kind 1 gives column
// breaks and kind 3 page breaks. The name is a parameter so that one story can use two such
// styles, as One and Two do.
UID WithBreak(hosttest::DocumentBuilder& b, std::int32_t kind, const char16_t* name = u"Broken") {
  auto style = b.ParagraphStyle(name);
  style.Composition().break_kind = kind;
  return style;
}

// Expected runs are plain text or, for a special character, a bracketed type and value. So "x\tx"
// gives x, [tabulator|1], x, while \b and \a give tabulators 0 and 2. A paragraph end normally
// stays in the last text run, as in "ab\r". U+1F600 takes two UTF-16 units, and the cases with it
// check that the pair is never split, also in a cell and under a column break style that cuts
// after each character.
const Case kCases[] = {
    {"LoneParagraphEnd", [](auto& b) { b.Story().Para(u"", b.BasicParagraph()); }, {{0, {}}}},
    {"TrailingParagraphEndStaysInTheRun", [](auto& b) { b.Story().Para(u"ab", b.BasicParagraph()); },
     {{0, {u"ab\r"}}}},
    {"AParagraphEndAloneInItsStyleRunIsNoRun",
     [](auto& b) {
       // The bold style covers the paragraph end alone. No run is written for it, and "ab" loses
       // the \r that it keeps when one style covers both.
       const UID bold = b.CharacterStyle(u"Bold");
       b.Story().Paragraph(b.BasicParagraph()).Text(u"ab").Text(u"\r", bold);
     },
     {{0, {u"ab"}}}},
    {"SpecialCharactersAreRunsOfTheirOwn",
     [](auto& b) { b.Story().Para(u"x\tx\bx\ax\u0019x\u0018x\u0003x", b.BasicParagraph()); },
     {{0,
       {u"x", u"[tabulator|1]", u"x", u"[tabulator|0]", u"x", u"[tabulator|2]", u"x", u"[section_break|<none>]", u"x",
        u"[page_number|<none>]", u"x", u"\u0003", u"x\r"}}}},
    {"ColumnBreakStyleCutsOneCharacterAtATime",
     [](auto& b) { b.Story().Para(u"ab", WithBreak(b, 1)); },
     {{0,
       {u"a", u"[column_break|<none>]", u"b", u"[column_break|<none>]", u"[column_break|<none>]"}}}},
    {"PageBreakRereadsTheParagraphEnd", [](auto& b) { b.Story().Para(u"ab", WithBreak(b, 3)); },
     {{0, {u"ab\r", u"[page_break|<none>]", u"[page_break|<none>]"}}}},
    {"ParagraphsJoinedByAColumnBreakOfTheSameStyle",
     [](auto& b) {
       // One style serves both paragraphs, which is what joins them: all six runs land in
       // paragraph 0. The next case has the same breaks but two styles, and there b starts
       // paragraph 1.
       const UID broken = WithBreak(b, 1);
       b.Story().Paragraph(broken).Text(u"a\rb").End();
     },
     {{0,
       {u"a", u"[column_break|<none>]", u"[column_break|<none>]", u"b", u"[column_break|<none>]",
        u"[column_break|<none>]"}}}},
    {"ColumnBreakBetweenStylesKeepsTwoParagraphs",
     [](auto& b) { b.Story().Para(u"a", WithBreak(b, 1, u"One")).Para(u"b", WithBreak(b, 1, u"Two")); },
     {{0, {u"a", u"[column_break|<none>]", u"[column_break|<none>]"}},
      {1, {u"b", u"[column_break|<none>]", u"[column_break|<none>]"}}}},
    {"AParagraphWithoutOverridesKeepsItsNumber",
     [](auto& b) {
       auto s = b.Story();
       s.Para(u"one", b.BasicParagraph()).Para(u"two", b.BasicParagraph()).Para(u"three", b.BasicParagraph());
       // Only the middle paragraph loses its overrides. It is not written but still uses up number
       // 1, so "three" is expected under 2.
       s.Record().paragraph_runs[1].overrides.reset();
     },
     {{0, {u"one\r"}}, {2, {u"three\r"}}}},
    {"SupplementaryCharacters",
     [](auto& b) { b.Story().Para(u"a\U0001F600b", b.BasicParagraph()); }, {{0, {u"a\U0001F600b\r"}}}},
    {"SupplementaryCharacterInACellStaysInItsParagraph",
     [](auto& b) { b.Story().Paragraph(b.BasicParagraph()).Text(u"a\U0001F600b\rc").End(); },
     {{0, {u"a\U0001F600b\r"}}, {1, {u"c\r"}}}, 0},
    {"ColumnBreakAndSupplementaryCharacterInACellFinish",
     [](auto& b) { b.Story().Para(u"\U0001F600", WithBreak(b, 1)); },
     {{0,
       {u"\U0001F600", u"[column_break|<none>]", u"[column_break|<none>]"}}},
     0},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Walk, ParagraphCases, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParagraphWalkTest, HyperlinkSourcesCutRuns) {
  hosttest::DocumentBuilder b;
  const UID story = b.Story().Para(u"abcdef", b.BasicParagraph());
  // The source covers units 2 and 3, the end being exclusive, so "abcdef" is cut into ab, cd and
  // ef. Start and end marker each take a number of their own, here 1 and 2.
  b.HyperlinkSource(story, 2, 4, u"link");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"ab", u"(hypertext start:1)", u"cd", u"(hypertext end:2)", u"ef\r"}}}));
}

// The walk asks the host's utility only where a listed source of the story
// lies; the utility still decides which source an index gets.
TEST_F(ParagraphWalkTest, HyperlinkSourcesAreFoundWhereverTheyLie) {
  struct LinkCase {
    const char* name;
    std::vector<std::pair<TextIndex, TextIndex>> sources;  // in list order
    std::vector<std::size_t> switchedOff;                  // sources that cannot be instantiated
    bool inAnotherStory = false;
    Runs expected;
  };
  // Two cases traced: with {1, 6} listed before {1, 3}, the walk takes the first at unit 1 and
  // goes on at 6, past the start of the other. With {2, 4} switched off, unit 2 yields nothing,
  // and the link starts at 3 with the next source. {5, 7} takes in the paragraph end, since
  // "abcdef\r" has seven units.
  const LinkCase cases[] = {
      {"TouchingSourcesAreTwo", {{1, 3}, {3, 5}}, {}, false,
       {u"a", u"(hypertext start:1)", u"bc", u"(hypertext end:2)", u"(hypertext start:3)", u"de",
        u"(hypertext end:4)", u"f\r"}},
      {"OfTwoAtOneUnitTheFirstListedIsTaken", {{1, 6}, {1, 3}}, {}, false,
       {u"a", u"(hypertext start:1)", u"bcdef", u"(hypertext end:2)"}},
      {"ASourceInsideALaterOneIsFoundAtItsStart", {{3, 5}, {1, 6}}, {}, false,
       {u"a", u"(hypertext start:1)", u"bcdef", u"(hypertext end:2)"}},
      {"AtTheParagraphEnd", {{5, 7}}, {}, false, {u"abcde", u"(hypertext start:1)", u"f\r", u"(hypertext end:2)"}},
      {"ASourceThatCannotBeMadeLeavesItsUnitsToTheNext", {{2, 4}, {3, 5}}, {0}, false,
       {u"abc", u"(hypertext start:1)", u"de", u"(hypertext end:2)", u"f\r"}},
      {"NoSourceThatCanBeMade", {{2, 4}}, {0}, false, {u"abcdef\r"}},
      {"ASourceOfAnotherStoryCutsNothing", {{2, 4}}, {}, true, {u"abcdef\r"}},
      {"AnEmptySourceCutsNothing", {{3, 3}}, {}, false, {u"abcdef\r"}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::DocumentBuilder b;
    const UID story = b.Story().Para(u"abcdef", b.BasicParagraph());
    // Walk reads the first story only, so sources placed in this second one must leave the text
    // uncut.
    const UID other = b.Story().Para(u"ghijkl", b.BasicParagraph());
    std::vector<UID> uids;
    // The UIDs are kept in list order, because switchedOff names sources by their position in that
    // list.
    for (const auto& [start, end] : c.sources) uids.push_back(b.HyperlinkSource(c.inAnotherStory ? other : story, start, end));
    // The cases share one fixture, and without this the paragraphs of the case before would still
    // be in the tree.
    tree = walktest::TreeNode();
    EXPECT_EQ(Walk(b, -1, 0, -1,
                   [&](host::Document& doc) {
                     for (std::size_t k : c.switchedOff) doc.SwitchOff(uids[k], kIID_HyperlinkSource);
                   }),
              (Paragraphs{{0, c.expected}}));
  }
}

TEST_F(ParagraphWalkTest, ConditionsBelongToTheRunsUnderThem) {
  hosttest::DocumentBuilder b;
  const UID hidden = b.Condition(u"Draft");
  // The condition starts at unit 2 and is two units long, so it covers BB alone and cuts the text
  // into three runs.
  b.Story().Para(u"aaBBcc", b.BasicParagraph()).Conditions(2, 2, {hidden});
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"aa", u"?1BB", u"cc\r"}}}));
  // Index 1 is the second run, the BB under the condition.
  const walktest::TreeNode* run = tree.Folder("Paragraph[]/")->Folder("TextRun[]/", 1);
  ASSERT_NE(run, nullptr);
  const walktest::TreeNode* set = run->Folder("ConditionalTextListSet/");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Items("ConditionalTextList[]/"), (std::vector<std::uint32_t>{0}));
  const auto records = View().Records(set->Folder("ConditionalTextList[]/", 0)->Folder("!1:ConditionalText{}"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("m_ValueRef"), u"Draft");
  const std::string id = std::to_string(hidden);
  // The UID is stored as decimal text. Its digits are ASCII, so widening them one by one gives the
  // right UTF-16 string.
  EXPECT_EQ(records[0].at("m_UIDRef"), std::u16string(id.begin(), id.end()));
}

TEST_F(ParagraphWalkTest, ATextVariableIsARunWithItsCurrentText) {
  hosttest::DocumentBuilder b;
  const UID variable = b.TextVariable(u"File", kClass_VariableFileName);
  // The instance has a UID of its own, but the run is expected to carry the UID of the variable,
  // together with the text held in the instance.
  const UID instance = b.Object(kClass_TextVariableInstance, host::VariableInstanceRecord{u"File", u"Test.indd"});
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"see ");
  // The same character without an anchored object is a page number run in the cases above; here
  // the object makes it a variable.
  s.Anchor(u'\u0018', kClass_TextVariableInstance, instance);
  s.Text(u" now").End();
  const std::u16string id = [&] {
    std::string text = std::to_string(variable);
    return std::u16string(text.begin(), text.end());
  }();
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"see ", u"{" + id + u"|Test.indd}", u" now\r"}}}));
}

// Both paragraphs have one style with a column break, so without the limit they would be joined as
// in the case above. The range [0, 2) holds "a\r", and b must not be drawn in from beyond it.
TEST_F(ParagraphWalkTest, JoinedParagraphsStopAtTheRangeEnd) {
  hosttest::DocumentBuilder b;
  const UID broken = WithBreak(b, 1);
  b.Story().Paragraph(broken).Text(u"a\rb").End();
  // The range of a cell that holds only the first paragraph.
  EXPECT_EQ(Walk(b, 0, 0, 2), (Paragraphs{{0, {u"a", u"[column_break|<none>]", u"[column_break|<none>]"}}}));
}

// The story is three units long and the range claims 50. Behind the last paragraph the length
// found is zero, and the walk has to stop there, as it could not advance any further.
TEST_F(ParagraphWalkTest, AZeroLengthParagraphEndsTheRange) {
  hosttest::DocumentBuilder b;
  b.Story().Para(u"ab", b.BasicParagraph());
  EXPECT_EQ(Walk(b, -1, 0, 50), (Paragraphs{{0, {u"ab\r"}}}));
}

TEST_F(ParagraphWalkTest, EveryParagraphHasItsStyleRefAndAttributes) {
  hosttest::DocumentBuilder b;
  const UID heading = b.ParagraphStyle(u"Heading");
  // The second paragraph is empty: it has no runs, yet it must get its style reference and
  // attributes like the first.
  b.Story().Para(u"Title", heading).Para(u"", b.BasicParagraph());
  Walk(b);
  const auto view = View();
  EXPECT_EQ(view.StyleName(tree.Folder("Paragraph[]/", 0)), u"Heading");
  EXPECT_EQ(view.StyleName(tree.Folder("Paragraph[]/", 1)), u"[Basic Paragraph]");
  for (std::uint32_t n : {0u, 1u}) EXPECT_NE(tree.Folder("Paragraph[]/", n)->Folder("Attrs{}"), nullptr);
}

// The paragraph's folder and style reference are still written, but neither attributes nor runs
// follow.
TEST_F(ParagraphWalkTest, WithoutTheOwnedItemStrandOnlyTheStyleRef) {
  hosttest::DocumentBuilder b;
  b.Story().Para(u"ab", b.BasicParagraph()).WithoutStrand(kClass_OwnedItemStrand);
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {}}}));
  const walktest::TreeNode* paragraph = tree.Folder("Paragraph[]/", 0);
  EXPECT_NE(paragraph->Stream("StyleRef"), nullptr);
  EXPECT_EQ(paragraph->Folder("Attrs{}"), nullptr);
}

// Here not even the style reference is written, unlike without the owned item strand: the folder
// exists and has nothing in it.
TEST_F(ParagraphWalkTest, WithoutTheCharacterStrandThePargraphFolderStaysEmpty) {
  hosttest::DocumentBuilder b;
  b.Story().Para(u"ab", b.BasicParagraph()).WithoutStrand(kClass_CharacterAttrStrand);
  Walk(b);
  const walktest::TreeNode* paragraph = tree.Folder("Paragraph[]/", 0);
  ASSERT_NE(paragraph, nullptr);
  EXPECT_TRUE(paragraph->streams.empty());
  EXPECT_TRUE(paragraph->folders.empty());
}

}  // namespace
