// Whole exports of documents with objects in text, read back through the
// code-file reader: the pool items and the document as it was before.
#include <gtest/gtest.h>

#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "tests/export/walk/container_tree.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using Runs = std::vector<std::u16string>;
using Paragraphs = std::map<std::uint32_t, Runs>;
using Attrs = std::map<std::u16string, std::u16string>;

// Walks down from the root and gives null as soon as a folder is missing. In these tests number 0
// is the exported document and number 1 holds the see topics of its index.
const walktest::TreeNode* Document(const walktest::TreeNode& root, std::uint32_t n) {
  const walktest::TreeNode* book = root.Folder("Book/");
  const walktest::TreeNode* set = book ? book->Folder("DocumentsSet/") : nullptr;
  return set ? set->Folder("Document[]/", n) : nullptr;
}

// The pool sits beside the documents, not inside one, and holds the stories of footnotes, table
// cells, index entries and sort texts that the running text refers to by number.
const walktest::TreeNode* Pool(const walktest::TreeNode& root) {
  const walktest::TreeNode* book = root.Folder("Book/");
  return book ? book->Folder("ObjectsPool/") : nullptr;
}

class ObjectsExportTest : public hosttest::HostFixture {
 protected:
  // A failed export is recorded with EXPECT, because a function that returns a value cannot use
  // ASSERT. The tree is then read from the written file, not from the memory stream, so the tests
  // see what a reader of the container would see.
  std::unique_ptr<walktest::ContainerTree> Export(host::Document& doc) {
    const std::string target = temp.File("out.qdx");
    EXPECT_TRUE(walktest::ExportDocument(doc, target).ok);
    return std::make_unique<walktest::ContainerTree>(target);
  }
  walktest::TempFolder temp;
};

// The "**" the walk puts before a table that opens a footnote stays in the
// container and goes from the document again; the hidden condition shown
// for the walk is hidden again.
TEST_F(ObjectsExportTest, AFootnoteBeginningWithATable) {
  hosttest::DocumentBuilder b;
  const UID hidden = b.Condition(u"Hidden", 0);
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 600, 800));
  auto s = b.Story();
  b.Frame(s, page, PMRect(10, 10, 300, 300));
  s.Paragraph(b.BasicParagraph()).Text(u"Text");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u" more").End();
  // The footnote starts with no text of its own, so the table added next is the first thing in it,
  // which is the situation that calls for the mark.
  hosttest::FootnoteThread(s, note, u"");
  const UID table = hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.Text(u" after\r");
  hosttest::CellText(b, s, table, {0, 0}, u"Cell\r");
  // Units 0 to 4 are the word "Text". Its condition is hidden, so the walk meets the word only
  // because the condition is shown for it.
  s.Conditions(0, 4, {hidden});
  host::Document& doc = b.Open(session);
  // A full copy, not a reference, so the comparison at the end detects whatever the export failed
  // to put back.
  const host::DocumentData before = doc.Data();

  auto tree = Export(doc);
  const auto view = tree->View();
  const walktest::TreeNode* stories = Document(tree->Root(), 0)->Folder("StoriesSet/");
  ASSERT_NE(stories, nullptr);
  // The hidden word appears with "?1" before it, and the footnote reference splits the paragraph
  // into separate runs.
  EXPECT_EQ(view.Paragraphs(stories->Folder("Story[]/", 0)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"?1Text", u"<footnote:0>", u" more\r"}}}));
  const walktest::TreeNode* pool = Pool(tree->Root());
  ASSERT_NE(pool, nullptr);
  // The two items are the ones named in the runs: <footnote:0> leads to item 0 and the <table:1>
  // inside that footnote leads to item 1, whose first story is the cell.
  EXPECT_EQ(pool->Items("StoriesSet/"), (std::vector<std::uint32_t>{0, 1}));
  const walktest::TreeNode* footnote = pool->Folder("StoriesSet/", 0)->Folder("Story[]/", 0);
  EXPECT_EQ(view.Paragraphs(footnote->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"**", u"<table:1>", u" after\r"}}}));
  const walktest::TreeNode* cell = pool->Folder("StoriesSet/", 1)->Folder("Story[]/", 0);
  EXPECT_EQ(view.Paragraphs(cell->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"Cell\r"}}}));

  EXPECT_EQ(doc.Data(), before);
}

// The "**" moves the footnote's text on by two units: a hyperlink source
// over one unit after the table is still found where it now lies.
TEST_F(ObjectsExportTest, AHyperlinkAfterTheMarkBeforeAFootnotesTable) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 600, 800));
  auto s = b.Story();
  b.Frame(s, page, PMRect(10, 10, 300, 300));
  s.Paragraph(b.BasicParagraph()).Text(u"Text");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u" more").End();
  hosttest::FootnoteThread(s, note, u"");
  const UID table = hosttest::Table(b, s, 1, 1, {{0, 0}});
  // The footnote's text lies in the same story record as the main text, so the current length is
  // the position just behind the table, where " after" is about to begin.
  const TextIndex after = static_cast<TextIndex>(s.Record().text.size());
  s.Text(u" after\r");
  hosttest::CellText(b, s, table, {0, 0}, u"Cell\r");
  // With the space at after, the range from after + 1 to after + 2 covers exactly the letter "a".
  b.HyperlinkSource(s, after + 1, after + 2, u"tide");
  host::Document& doc = b.Open(session);
  const host::DocumentData before = doc.Data();

  auto tree = Export(doc);
  const auto view = tree->View();
  const walktest::TreeNode* pool = Pool(tree->Root());
  ASSERT_NE(pool, nullptr);
  const walktest::TreeNode* footnote = pool->Folder("StoriesSet/", 0)->Folder("Story[]/", 0);
  // Once "**" stands before the table, the "a" lies at after + 3. Using the old position would put
  // the marks two units too early; here they enclose the "a" and leave "fter" behind them.
  EXPECT_EQ(view.Paragraphs(footnote->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"**", u"<table:1>", u" ", u"(hypertext start:1)", u"a", u"(hypertext end:2)", u"fter\r"}}}));
  // Equality also covers the hyperlink source, so its range must be back at the old position once
  // the mark is gone.
  EXPECT_EQ(doc.Data(), before);
}

TEST_F(ObjectsExportTest, TextVariablesAreDeclared) {
  hosttest::DocumentBuilder b;
  const UID custom = b.TextVariable(u"Product", kClass_VariableCustomText, u"Quillon");
  const UID date = b.TextVariable(u"Today", kClass_VariableDate1);
  const UID header = b.TextVariable(u"Head", kClass_VariableRunningHeader, {}, u"[", u"]");
  // A class that is none of the known variable kinds; it is still declared, but the name of its
  // kind stays empty.
  const UID other = b.TextVariable(u"Odd", ClassID(0x1234), {}, u"<", u">");
  host::Document& doc = b.Open(session);
  auto tree = Export(doc);
  const auto view = tree->View();
  const walktest::TreeNode* set = Document(tree->Root(), 0)->Folder("TextVariablesSet/");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Folder("Attrs{}"), nullptr);
  ASSERT_EQ(set->Items("TextVariablesDec[]/"), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // Declarations identify a variable by its UID in decimal, so the expected texts are built from
  // the UIDs the builder handed out.
  auto id = [](UID uid) {
    const std::string s = std::to_string(uid);
    return std::u16string(s.begin(), s.end());
  };
  // Custom text needs two runs, the declaration and its content. The other kinds take four: the
  // declaration, the text before, the kind and the text after. Empty texts keep their run, so
  // "Today" still has four.
  const struct {
    Runs runs;
  } cases[] = {
      {{u"{" + id(custom) + u"|Product}", u"Quillon"}},
      {{u"{" + id(date) + u"|Today}", u"", u"{" + id(date) + u"|Date}", u""}},
      {{u"{" + id(header) + u"|Head}", u"[", u"{" + id(header) + u"|RunningHeader}", u"]"}},
      {{u"{" + id(other) + u"|Odd}", u"<", u"{" + id(other) + u"|}", u">"}},
  };
  for (std::uint32_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const walktest::TreeNode* declaration = set->Folder("TextVariablesDec[]/", n);
    EXPECT_EQ(view.Runs(declaration), cases[n].runs);
    // Texts are streams also when empty; records and texts never share a run.
    for (std::uint32_t r : declaration->Items("TextRun[]/")) {
      const walktest::TreeNode* run = declaration->Folder("TextRun[]/", r);
      // Comparing the two null checks with "not equal" acts as an exclusive or: each run has
      // either a text stream or a variable record, never both and never neither.
      EXPECT_NE((run->Stream("!1:Unicodes") != nullptr), (run->Folder("!1:TextVariables{}") != nullptr));
      EXPECT_EQ(run->Folder("Attrs{}"), nullptr);
    }
  }
}

TEST_F(ObjectsExportTest, WithoutTextVariablesTheSetIsEmpty) {
  hosttest::DocumentBuilder b;
  host::Document& doc = b.Open(session);
  auto tree = Export(doc);
  const walktest::TreeNode* set = Document(tree->Root(), 0)->Folder("TextVariablesSet/");
  // The set's folder is written even when there is nothing to declare, so a reader can count on
  // finding it.
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->folders.empty());
}

TEST_F(ObjectsExportTest, SeeTopicsOfTheIndex) {
  hosttest::DocumentBuilder b;
  // Both cross-references below need a valid UID to point at, and a bare index mark is enough for
  // that.
  const UID target = b.Object(kClass_IndexMark, host::IndexMarkRecord{});
  host::IndexRecord index;
  index.sections.push_back({u"A", {
      {{{u"Apple", u""}}, 2, 0, 0, kInvalidUID, kInvalidUID},                      // has pages: no see topic
      {{{u"Apricot", u""}, {u"Dried", u"d"}}, 0, 0, 0, target, kInvalidUID},      // see topic 1
      {{{u"Avocado", u""}}, 0, 0, 1, target, kInvalidUID},                         // record says otherwise
      {{{u"Azure", u""}}, 0, 0, 0, kInvalidUID, kInvalidUID},                      // no cross-reference
  }});
  // Carries its target in the last field instead of the one before, and counts as a see topic all
  // the same. It is topic 2, as numbering runs on from the previous section and skips the entries
  // that do not qualify.
  index.sections.push_back({u"B", {{{{u"Banana", u""}, {u"Green", u""}, {u"Raw", u""}}, 0, 0, 0, kInvalidUID, target}}});
  hosttest::Index(b, index);
  host::Document& doc = b.Open(session);
  auto tree = Export(doc);
  const auto view = tree->View();
  const walktest::TreeNode* indexDoc = Document(tree->Root(), 1);
  ASSERT_NE(indexDoc, nullptr);
  EXPECT_EQ(view.Attrs(indexDoc), (Attrs{{u"story_type", u"index_table"}}));
  const walktest::TreeNode* set = indexDoc->Folder("StoriesSet/");
  // Each level of a topic becomes a story of its own: two for Apricot and Dried, three for Banana,
  // Green and Raw, five in all.
  ASSERT_EQ(set->Items("Story[]/"), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  // Stories of one topic share its index_id. "Dried" is the only level with a sort text, and its
  // extra run "<:0>" names the pool item that holds it.
  const struct {
    std::u16string id;
    Runs runs;
  } stories[] = {
      {u"1", {u"Apricot"}}, {u"1", {u"Dried", u"<:0>"}}, {u"2", {u"Banana"}}, {u"2", {u"Green"}}, {u"2", {u"Raw"}},
  };
  for (std::uint32_t n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const walktest::TreeNode* story = set->Folder("Story[]/", n);
    EXPECT_EQ(view.Attrs(story), (Attrs{{u"index_id", stories[n].id}, {u"story_type", u"index_entry"}}));
    EXPECT_EQ(view.Paragraphs(story->Folder("ParagraphsSet/")), (Paragraphs{{0, stories[n].runs}}));
  }
  // The sort text of "Dried" is a sort story of the pool.
  const walktest::TreeNode* sort = Pool(tree->Root())->Folder("StoriesSet/", 0);
  // Apart from the sort text, none of these topics is looked up in the pool; their names stand in
  // the index document itself.
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(view.Paragraphs(sort->Folder("Story[]/", 0)->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"d"}}}));
}

TEST_F(ObjectsExportTest, WithoutAnIndexTheSeeSetIsEmpty) {
  hosttest::DocumentBuilder b;
  host::Document& doc = b.Open(session);
  auto tree = Export(doc);
  const walktest::TreeNode* indexDoc = Document(tree->Root(), 1);
  ASSERT_NE(indexDoc, nullptr);
  // The second document and its story set are written even without an index; only the stories are
  // missing.
  ASSERT_NE(indexDoc->Folder("StoriesSet/"), nullptr);
  EXPECT_TRUE(indexDoc->Folder("StoriesSet/")->folders.empty());
}

}  // namespace

namespace {

// The example document exports every object kind of the walk.
TEST_F(ObjectsExportTest, TheExample) {
  host::Document* doc = session.OpenDocument(IDFile(std::string(QDX_SOURCE_DIR) + "/examples/brochure.indd"));
  ASSERT_NE(doc, nullptr);
  // Taken before the export so that the last check can compare the whole document, as in the tests
  // with built documents.
  const host::DocumentData before = doc->Data();
  auto tree = Export(*doc);
  const auto view = tree->View();
  const walktest::TreeNode* stories = Document(tree->Root(), 0)->Folder("StoriesSet/");
  ASSERT_NE(stories, nullptr);
  // The numbers in angle brackets run on through the story whatever the kind of object: table 0,
  // footnote 1, endnote 2, index entry 3. Bookmark, hyperlink, cross-reference and anchor marks
  // carry numbers of their own. The space between the two "?1" texts is a separate run because it
  // is under no condition.
  EXPECT_EQ(view.Paragraphs(stories->Folder("Story[]/", 5)->Folder("ParagraphsSet/")),
            (Paragraphs{
                {0, {u"Timetable", u"<table:0>"}},
                {1, {u"Boats run daily", u"<footnote:1>", u" and on holidays", u"<endnote:2>", u".\r"}},
                {2, {u"See the map", u"<index:3>", u" at the pier", u"(bookmark start:79999)", u"The quay",
                     u"(bookmark end:79999)", u" or ask the ", u"(hypertext start:1)", u"harbour office",
                     u"(hypertext end:2)", u", page ", u"(XRefResult start:3)", u"2", u"(XRefResult end:4)",
                     u"(text_anchor point:54)", u".\r"}},
                {3, {u"Printed ", u"{55|on 26 December 2026}", u" for ", u"{56|Porthaven}", u".\r"}},
                {4, {u"?1Crew only: keep clear.", u" ", u"?1Summer fares apply."}},
            }));
  // The endnote's text is exported as part of an ordinary story, enclosed by start and end marks
  // that carry on the numbering with 5 to 7.
  EXPECT_EQ(view.Paragraphs(stories->Folder("Story[]/", 6)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"<endnote_start:5>", u"<endnote:6>", u"[tabulator|1]", u"The pier was built in 1887.",
                             u"<endnote_end:7>"}}}));
  const walktest::TreeNode* pool = Pool(tree->Root());
  // Item 2 is absent because that number went to the endnote, whose text is in the story above.
  // Item 4 is the sort text of the index entry.
  EXPECT_EQ(pool->Items("StoriesSet/"), (std::vector<std::uint32_t>{0, 1, 3, 4}));
  const walktest::TreeNode* table = pool->Folder("StoriesSet/", 0);
  EXPECT_EQ(table->Items("Story[]/"), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(view.Paragraphs(table->Folder("Story[]/", 2)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"North pier\r"}}, {1, {u"South quay\r"}}}));
  // The third cell story is row 1, cell 0: the cell's place is stored in attributes and cannot be
  // read from the story's number.
  EXPECT_EQ(view.Attrs(table->Folder("Story[]/", 2)),
            (Attrs{{u"story_type", u"table_cell"}, {u"row_id", u"1"}, {u"cell_id", u"0"}, {u"cell_width", u"240"}}));
  EXPECT_EQ(view.Paragraphs(pool->Folder("StoriesSet/", 1)->Folder("Story[]/", 0)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"Except in storms.\r"}}}));
  // The second level of the index entry is "North", and "<:4>" after it leads to pool item 4, its
  // sort text.
  EXPECT_EQ(view.Runs(pool->Folder("StoriesSet/", 3)->Folder("Story[]/", 1)->Folder("ParagraphsSet/")->Folder(
                "Paragraph[]/", 0)),
            (Runs{u"North", u"<:4>"}));
  // See topics are kept apart from the index entries in the pool: "Quay" is found in the second
  // document.
  const walktest::TreeNode* see = Document(tree->Root(), 1)->Folder("StoriesSet/");
  EXPECT_EQ(view.Paragraphs(see->Folder("Story[]/", 0)->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"Quay"}}}));
  const walktest::TreeNode* variables = Document(tree->Root(), 0)->Folder("TextVariablesSet/");
  // Two declarations, matching the two variables used in the paragraph that begins with "Printed".
  EXPECT_EQ(variables->Items("TextVariablesDec[]/"), (std::vector<std::uint32_t>{0, 1}));
  // The hidden condition is hidden again, and nothing else changed.
  EXPECT_EQ(doc->Data(), before);
}

}  // namespace
