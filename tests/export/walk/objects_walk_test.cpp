// The character classification of the paragraph walk: objects in text
// become placeholder, reference-point and bookmark runs, registered in the
// export context, with their stories written into the objects pool.
#include <gtest/gtest.h>

#include <string>

#include "export/walk/object_maps.h"
#include "export/walk/qdx_book_out_impl.h"
#include "export/walk/qdx_index_document_impl.h"
#include "export/walk/qdx_paragraphs_set_processor.h"
#include "export/walk/qdx_story_processor.h"
#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "host/text/text_model.h"
#include "tests/export/walk/container_tree.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using Runs = std::vector<std::u16string>;
using Paragraphs = std::map<std::uint32_t, Runs>;
using Attrs = std::map<std::u16string, std::u16string>;

// Widens the decimal digits one by one, which is enough because digits are plain ASCII. The tests
// use it to compare a numeric UID with the text form in which records and run labels give it.
std::u16string Text(std::uint32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Holds everything a walk writes to, so a test can call Walk once and then inspect the story tree,
// the objects pool, the strings and the context's tables separately.
class ObjectsWalkTest : public hosttest::HostFixture {
 protected:
  // The clearing call takes no argument, so the maps it empties live outside the fixture. Without
  // it, entries from one test's document would still be there when the next test walks its own.
  ~ObjectsWalkTest() override { ClearObjectMaps(); }

  // Walks story `story` of the document: its paragraphs (and, with tables,
  // its table walk) into `tree`, its pool items into `pool`.
  Paragraphs Walk(const hosttest::DocumentBuilder& b, std::int32_t story = 0, bool asStory = false) {
    host::Document& doc = b.Open(session);
    db = doc.GetDataBase();
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), kIID_StoryList);
    const UIDRef ref = stories->GetNthStoryUIDRef(story);
    InterfacePtr<ITextModel> model(ref, kIID_TextModel);
    // This folder is a local whose address goes to the context, so the processing has to happen
    // inside this call. After it the tests read the context's own containers and the pool node,
    // which belongs to the fixture.
    walktest::MemoryFolder poolFolder(pool);
    context = std::make_unique<QDX_DocumentInfo>(document.get(), docObject.get(), &poolFolder, &strings);
    // Must run before the walk: the destinations gathered here let a destination marker be
    // recognised as a bookmark instead of an ordinary text anchor.
    CollectBookmarks(context->m_BookmarkDests, db, db->GetRootRef());
    walktest::MemoryFolder folder(tree);
    // The story processor puts its paragraphs in a ParagraphsSet/ subfolder and also runs the
    // table walk, which writes cells into the pool. The paragraphs processor below writes straight
    // into the tree and leaves tables as placeholders without a pool folder.
    if (asStory) {
      QDX_StoryProcessor processor(context.get(), &ref, 0, model.get());
      processor.Process(folder);
      return View().Paragraphs(tree.Folder("ParagraphsSet/"));
    }
    QDX_ParagraphsSetProcessor set(context.get(), model.get(), 0, model->GetStoryLength(), 0, -1, -1, 1, 100);
    set.Process(folder);
    return View().Paragraphs(&tree);
  }
  // The streams store references into the strings map, so the view needs a resolver. A reference
  // the map does not know shows up as <unknown> and fails a comparison visibly instead of
  // dereferencing null.
  walktest::TreeView View() const {
    return walktest::TreeView(tree, [this](std::int32_t ref) {
      const char16_t* s = strings.GetString(static_cast<std::uint32_t>(ref));
      return s ? std::u16string(s) : std::u16string(u"<unknown>");
    });
  }
  // Gives null when either the paragraph or the run is missing. Record accepts that null, but a
  // test that dereferences the result itself has to be sure the run exists.
  const walktest::TreeNode* Run(std::uint32_t paragraph, std::uint32_t run) const {
    const walktest::TreeNode* p = tree.Folder("Paragraph[]/", paragraph);
    return p ? p->Folder("TextRun[]/", run) : nullptr;
  }
  // Reads the first record of the bundle. A missing run or bundle gives an empty map, so a
  // following at() throws and fails that test instead of reading through a null pointer.
  std::map<std::string, std::u16string> Record(const walktest::TreeNode* run, const char* bundle) const {
    const auto records = View().Records(run ? run->Folder(bundle) : nullptr);
    return records.empty() ? std::map<std::string, std::u16string>() : records[0];
  }

  // Declared before the context, which is given its address: members are destroyed in reverse
  // order, so the strings outlive the context.
  QDX_StringsMap_Out strings;
  walktest::TreeNode tree;
  walktest::TreeNode pool;
  std::unique_ptr<QDX_DocumentInfo> context;
  IDataBase* db = nullptr;
};

TEST_F(ObjectsWalkTest, InlineObjectsArePicturePlaceholders) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  hosttest::InlineObject(b, s, host::InlineObjectRecord{true, 5, {0, -12}});
  // The escape takes exactly four hex digits, so this is "b", U+FFFC and "c". The bare object
  // character has no inline object set up for it, yet it becomes a picture placeholder too, with
  // the next number and the same type 5.
  s.Text(u"b\uFFFCc").End();
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"<object/picture:1>", u"b", u"<object/picture:2>", u"c\r"}}}));
  EXPECT_EQ(Record(Run(0, 1), "!1:PlaceHolders{}").at("m_ObjectTypeRef"), u"point");
  EXPECT_EQ(context->m_PlaceHolderTypes, (std::vector<std::uint32_t>{5, 5}));
}

// The text is x, object, y, z at indexes 0 to 3, and the link covers 1 up to but not including 3.
// The object stands where the opening point would go and takes number 1, so the closing point
// before "z" is number 2.
TEST_F(ObjectsWalkTest, AnInlineObjectAtALinkStartWritesNoOpeningPoint) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  hosttest::InlineObject(b, s, host::InlineObjectRecord{});
  s.Text(u"yz").End();
  b.HyperlinkSource(s, 1, 3, u"Link");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"x", u"<object/picture:1>", u"y", u"(hypertext end:2)", u"z\r"}}}));
}

// Here index 1 holds U+FEFF with no object attached. The opening point takes its place and the
// marker gives no run of its own, unlike the inline object in the test above.
TEST_F(ObjectsWalkTest, AMarkerAnchorAtALinkStartGivesOnlyTheOpeningPoint) {
  hosttest::DocumentBuilder b;
  const UID story = b.Story().Para(u"a\uFEFFbc", b.BasicParagraph());
  const UID link = b.HyperlinkSource(story, 1, 3, u"Link");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"(hypertext start:1)", u"b", u"(hypertext end:2)", u"c\r"}}}));
  const auto start = Record(Run(0, 1), "!1:RefPoints{}");
  EXPECT_EQ(start.at("m_ObjectUID"), Text(link));
  EXPECT_EQ(start.at("m_Name"), u"Link");
  EXPECT_EQ(Record(Run(0, 3), "!1:RefPoints{}").at("m_ObjectUID"), u"<none>");
}

TEST_F(ObjectsWalkTest, CrossReferencesCarryTheirDestinationNumber) {
  hosttest::DocumentBuilder b;
  const UID story = b.Story().Para(u"see page", b.BasicParagraph());
  const UID dest = b.HyperlinkDestination(u"Target");
  b.CrossReference(story, 4, 8, u"XRef", dest, 12);
  // The range 4 to 8 is exactly "page", so the closing point falls before the paragraph end. A
  // paragraph end left alone like this forms no run, which is why no "\r" follows.
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"see ", u"(XRefResult start:1)", u"page", u"(XRefResult end:2)"}}}));
  EXPECT_EQ(Record(Run(0, 1), "!1:RefPoints{}").at("m_ObjectTypeRef"), u"12");
}

TEST_F(ObjectsWalkTest, DestinationMarkers) {
  hosttest::DocumentBuilder b;
  const UID bookmarkDest = b.HyperlinkDestination(u"B", u"Text Anchor");
  // The bookmark's name differs from its destination's name "B" on purpose: the run between the
  // bookmark points must carry the bookmark's name.
  b.Bookmark(u"Chapter One", bookmarkDest);
  const UID anchor = b.HyperlinkDestination(u"Here", u"Text Anchor");
  const UID page = b.HyperlinkDestination(u"Page 3", u"Page");
  const UID m1 = b.Object(kClass_HyperlinkTextDestinationMarker, host::DestinationMarkerRecord{bookmarkDest});
  const UID m2 = b.Object(kClass_HyperlinkTextDestinationMarker, host::DestinationMarkerRecord{anchor});
  const UID m3 = b.Object(kClass_HyperlinkTextDestinationMarker, host::DestinationMarkerRecord{page});
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  s.Anchor(u'\uFEFF', kClass_HyperlinkTextDestinationMarker, m1);
  s.Text(u"b");
  s.Anchor(u'\uFEFF', kClass_HyperlinkTextDestinationMarker, m2);
  s.Anchor(u'\uFEFF', kClass_HyperlinkTextDestinationMarker, m3);
  s.End();
  // Three markers of one class end up as three kinds of run, depending on the destination they
  // name. The bookmark points use 79999 and the text anchor uses its destination's UID, so neither
  // draws on the object counter and the page marker, which falls back to a plain object, still
  // gets number 1.
  EXPECT_EQ(Walk(b), (Paragraphs{{0,
                                  {u"a", u"(bookmark start:79999)", u"Chapter One", u"(bookmark end:79999)", u"b",
                                   u"(text_anchor point:" + Text(anchor) + u")", u"<object:1>"}}}));
  // The entry holds the UID of the marker in the text, not that of the destination or the
  // bookmark.
  EXPECT_EQ(context->m_Bookmarks.at(79999), m1);
  EXPECT_EQ(Record(Run(0, 1), "!1:RefPoints{}").at("m_ObjectTypeRef"), u"-1");
  EXPECT_EQ(Record(Run(0, 5), "!1:RefPoints{}").at("m_ObjectTypeRef"), u"Here");
  // The title is not part of the story's text, but its run still has to carry text attributes like
  // an ordinary one.
  EXPECT_NE(Run(0, 2)->Folder("Attrs{}"), nullptr);
}

TEST_F(ObjectsWalkTest, AMarkerWithoutItsInterfaceIsAnObject) {
  hosttest::DocumentBuilder b;
  const UID anchor = b.HyperlinkDestination(u"Here");
  const UID marker = b.Object(kClass_HyperlinkTextDestinationMarker, host::DestinationMarkerRecord{anchor});
  // With the interface gone the marker's destination cannot be read, so the anchor is kept as a
  // plain object rather than dropped.
  b.SwitchOff(marker, kIID_DestinationMarker);
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  s.Anchor(u'\uFEFF', kClass_HyperlinkTextDestinationMarker, marker);
  s.End();
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"<object:1>"}}}));
}

TEST_F(ObjectsWalkTest, TablesFootnotesEndnotesAndIndexMarksShareOneNumbering) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"t");
  const UID table = hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.Text(u"f");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"e");
  const UID endnote = hosttest::Endnote(b, s, u"End.");
  s.Text(u"i");
  const UID mark = hosttest::IndexMark(b, s, {{u"Topic", u""}, {u"Sub", u""}});
  s.End();
  // Footnote and cell texts are added after the main text is closed. They must not show up among
  // the walked paragraphs, and the footnote's text is expected in the pool instead.
  hosttest::FootnoteThread(s, note, u"Note.");
  hosttest::CellText(b, s, table, {0, 0}, u"Cell\r");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"t", u"<table:0>", u"f", u"<footnote:1>", u"e", u"<endnote:2>", u"i",
                                      u"<index:3>"}}}));
  // The entry pairs the number of characters the table takes in the text, 1 here, with the table's
  // UID. The table's placeholder record has no UID, as checked below, so this entry is what ties
  // number 0 to the table.
  EXPECT_EQ(context->m_Tables.at(0), (QDX_TableEntry{1, table}));
  EXPECT_EQ(context->m_Footnotes, (std::vector<std::uint32_t>{note}));
  EXPECT_EQ(context->m_Endnotes, (std::vector<std::uint32_t>{endnote}));
  EXPECT_EQ(context->m_IndexMarks, (std::vector<std::uint32_t>{mark}));
  EXPECT_EQ(Record(Run(0, 3), "!1:PlaceHolders{}").at("m_ObjectUID"), Text(note));
  EXPECT_EQ(Record(Run(0, 5), "!1:PlaceHolders{}").at("m_ObjectUID"), Text(endnote));
  EXPECT_EQ(Record(Run(0, 1), "!1:PlaceHolders{}").at("m_ObjectUID"), u"<none>");
  // The footnote and the index mark are in the pool; the endnote has no folder.
  EXPECT_EQ(pool.Items("StoriesSet/"), (std::vector<std::uint32_t>{1, 3}));
  // Pool items are filed under the placeholder's number, so <footnote:1> leads to item 1 and
  // <index:3> to item 3.
  const walktest::TreeNode* footnote = pool.Folder("StoriesSet/", 1);
  EXPECT_EQ(View().Attrs(footnote), (Attrs{{u"story_type", u"footnote"}}));
  EXPECT_EQ(View().Attrs(footnote->Folder("Story[]/", 0)), (Attrs{{u"story_type", u"footnote"}}));
  EXPECT_EQ(View().Paragraphs(footnote->Folder("Story[]/", 0)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"Note."}}}));
  const walktest::TreeNode* index = pool.Folder("StoriesSet/", 3);
  EXPECT_EQ(View().Attrs(index), (Attrs{{u"index_id", u"3"}}));
  // One story per topic level: "Topic" is story 0 and "Sub" story 1. Their sort texts are empty,
  // so no further pool item is made. The assertion stops the test before the missing story would
  // be dereferenced.
  ASSERT_EQ(index->Items("Story[]/"), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(View().Attrs(index->Folder("Story[]/", 1)), (Attrs{{u"index_id", u"3"}, {u"story_type", u"index_entry"}}));
  EXPECT_EQ(View().Paragraphs(index->Folder("Story[]/", 1)->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"Sub"}}}));
  // One type per placeholder in order of registration: 1 for the table, 4 for the footnote, 8 for
  // the endnote and 2 for the index mark.
  EXPECT_EQ(context->m_PlaceHolderTypes, (std::vector<std::uint32_t>{1, 4, 8, 2}));
}

TEST_F(ObjectsWalkTest, ATableAndItsContinuationsAreOnePlaceholder) {
  hosttest::DocumentBuilder b;
  host::TableRecord record;
  record.rows = 1;
  record.columns = 1;
  auto s = b.Story();
  record.story = s.Uid();
  const UID table = b.Object(kClass_Table, record);
  const UID anchor = b.Object(kClass_TableAnchor, host::TableAnchorRecord{table});
  // Table and anchor name each other, so the table is created first, the anchor second with the
  // table's UID, and the table's side is filled in last.
  b.Get<host::TableRecord>(table).anchor = anchor;
  // One style run: the table character, a continuation, a marker and
  // continuation pair, then text.
  s.Paragraph(b.BasicParagraph()).Text(u"a\u0016\u0017\uFEFF\u0017b").End();
  s.OwnedItem(1, kClass_TableAnchor, anchor);
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"<table:0>", u"b\r"}}}));
  // The four characters are U+0016, U+0017, U+FEFF and U+0017 at indexes 1 to 4. All are counted
  // as part of the table, and the text resumes at "b".
  EXPECT_EQ(context->m_Tables.at(0), (QDX_TableEntry{4, table}));
}

TEST_F(ObjectsWalkTest, ContinuationsInTheirOwnStyleRunAreDropped) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.Text(u"\u0017\u0017b").End();
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"<table:0>", u"b\r"}}}));
  // The continuations are dropped without being added to the table's count, which stays 1; in the
  // test above they shared the table character's style run and were counted.
  EXPECT_EQ(context->m_Tables.at(0).m_CharCount, 1u);
}

TEST_F(ObjectsWalkTest, EndnoteMarkersAlternateThroughTheWalk) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  hosttest::Endnote(b, s, u"One");
  hosttest::Endnote(b, s, u"Two");
  s.End();
  // Story 1 holds the text of both endnotes; story 0 has just their references.
  Walk(b, 1);
  // Start and end markers alternate across paragraphs, so the walk has to remember which comes
  // next. The numbers also run on: the first note uses 1 to 3 and the second 4 to 6.
  EXPECT_EQ(View().Paragraphs(&tree),
            (Paragraphs{{0, {u"<endnote_start:1>", u"<endnote:2>", u"[tabulator|1]", u"One", u"<endnote_end:3>"}},
                        {1, {u"<endnote_start:4>", u"<endnote:5>", u"[tabulator|1]", u"Two", u"<endnote_end:6>"}}}));
  // The marker's number is an object number: no pool UID reaches its record.
  EXPECT_EQ(Record(Run(0, 1), "!1:PlaceHolders{}").at("m_ObjectUID"), u"<none>");
}

TEST_F(ObjectsWalkTest, TextBeforeAVariableIsItsOwnRunAndALinkEndsAfterIt) {
  hosttest::DocumentBuilder b;
  const UID variable = b.TextVariable(u"Chapter", kClass_VariableChapterNumber);
  // The instance refers to its variable by name. The run must show the UID of the variable found
  // that way, not the instance's, together with the instance's own text "4".
  const UID instance = b.Object(kClass_TextVariableInstance, host::VariableInstanceRecord{u"Chapter", u"4"});
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"Ch ");
  s.Anchor(u'\u0018', kClass_TextVariableInstance, instance);
  s.Text(u".").End();
  // "Ch " fills indexes 0 to 2 and the variable index 3, so a link ending at 4 closes right after
  // the variable. The variable takes no number: the points are 1 and 2.
  b.HyperlinkSource(s, 0, 4, u"L");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"(hypertext start:1)", u"Ch ", u"{" + Text(variable) + u"|4}",
                                      u"(hypertext end:2)", u".\r"}}}));
}

TEST_F(ObjectsWalkTest, AVariableInstanceOfUIDZeroIsNoRun) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  // Taken before the next text is appended, so it is the index of the variable character itself.
  const TextIndex at = s.Length();
  s.Text(u"\u0018b").End();
  s.OwnedItem(at, kClass_TextVariableInstance, kInvalidUID);
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"b\r"}}}));
}

// The footnote's own paragraphs must not leave their state to the text
// after the reference: its conditions, and the referencing paragraph's maps.
TEST_F(ObjectsWalkTest, TextAfterAFootnoteKeepsItsParagraphsState) {
  hosttest::DocumentBuilder b;
  const UID draft = b.Condition(u"Draft");
  const UID other = b.Condition(u"Other");
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"ab");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"cd").End();
  s.Conditions(0, 5, {draft});
  hosttest::FootnoteThread(s, note, u"Note");
  // The footnote's text has just been appended to the same story, so its last four characters are
  // "Note". They get a different condition from the main text, so that state left over from the
  // footnote would show in the run after it.
  s.Conditions(s.Length() - 4, 4, {other});
  const UID dest = b.HyperlinkDestination(u"T");
  b.CrossReference(s, 0, 5, u"X", dest, 3);
  Walk(b);
  // After the footnote, the run's condition is still the story's own.
  const walktest::TreeNode* after = Run(0, 3);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(View().Run(*after), u"?1cd");
  const auto condition = Record(after->Folder("ConditionalTextListSet/")->Folder("ConditionalTextList[]/", 0),
                                "!1:ConditionalText{}");
  EXPECT_EQ(condition.at("m_ValueRef"), u"Draft");
}

TEST_F(ObjectsWalkTest, AFootnoteReferenceOfUIDZeroOrWithoutItsInterface) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"b").End();
  hosttest::FootnoteThread(s, note, u"N");
  b.SwitchOff(note, kIID_Footnote);
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"b\r"}}}));
  EXPECT_TRUE(pool.folders.empty());
  // Still at its starting value: a dropped reference takes no number, so later tables and notes
  // would not be shifted. A destination marker without its interface, by contrast, stays as an
  // object.
  EXPECT_EQ(context->m_TableIdx, -1);
}

TEST_F(ObjectsWalkTest, IndexLevelsWithSortTextsGetSortStories) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  hosttest::IndexMark(b, s, {{u"Zebra", u"Z"}});
  s.End();
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"a", u"<index:0>"}}}));
  const walktest::TreeNode* mark = pool.Folder("StoriesSet/", 0);
  ASSERT_NE(mark, nullptr);
  const walktest::TreeNode* paragraph =
      mark->Folder("Story[]/", 0)->Folder("ParagraphsSet/")->Folder("Paragraph[]/", 0);
  EXPECT_EQ(View().Attrs(paragraph), (Attrs{{u"story_type", u"text_fragment"}}));
  // The level's text is followed by a placeholder whose number, 1, is the pool item holding the
  // sort text "Z". The mark itself took 0.
  EXPECT_EQ(View().Runs(paragraph), (Runs{u"Zebra", u"<:1>"}));
  EXPECT_EQ(View().Attrs(paragraph->Folder("TextRun[]/", 0)), (Attrs{{u"story_type", u""}}));
  const walktest::TreeNode* sort = pool.Folder("StoriesSet/", 1);
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(View().Attrs(sort), (Attrs{{u"index_id", u"1"}}));
  EXPECT_EQ(View().Attrs(sort->Folder("Story[]/", 0)), (Attrs{{u"story_type", u"index_sorting"}}));
  EXPECT_EQ(View().Paragraphs(sort->Folder("Story[]/", 0)->Folder("ParagraphsSet/")), (Paragraphs{{0, {u"Z"}}}));
  // The sort story takes a pool number but registers no placeholder type, so the mark's own type
  // is the sole entry.
  EXPECT_EQ(context->m_PlaceHolderTypes, (std::vector<std::uint32_t>{2}));
}

// The host may report more levels than the buffer has room for. A count of 7 is cut to 4, while 2
// is left as it is, so a loop over the levels stays inside the buffer.
TEST(IndexLevels, TheHostsCountIsBoundedByTheBuffer) {
  IndexTopicLevels levels;
  levels.count = 7;
  EXPECT_EQ(LevelCount(levels), 4);
  levels.count = 2;
  EXPECT_EQ(LevelCount(levels), 2);
}

}  // namespace

namespace {

class TablesWalkTest : public ObjectsWalkTest {};

TEST_F(TablesWalkTest, CellsAreStoriesOfTheTablesPoolItem) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  // Row 0: a cell 100.9 points wide and a cell without text; row 1 one cell
  // over both columns, with two paragraphs.
  const UID table = hosttest::Table(
      b, s, 2, 2, {{0, 0, 1, 1, {PMRect(0, 0, 50, 10), PMRect(10, 0, 110.9, 10)}}, {0, 1}, {1, 0, 1, 2}});
  s.End();
  hosttest::CellText(b, s, table, {0, 0}, u"A\r");
  hosttest::CellText(b, s, table, {1, 0}, u"One\rTwo\r");
  EXPECT_EQ(Walk(b, 0, true), (Paragraphs{{0, {u"x", u"<table:0>"}}}));
  const walktest::TreeNode* set = pool.Folder("StoriesSet/", 0);
  ASSERT_NE(set, nullptr);
  // A table's pool item has no attributes of its own, unlike those of footnotes and index marks;
  // the row, column and width are written on each cell's story.
  EXPECT_EQ(set->Folder("Attrs{}"), nullptr);
  ASSERT_EQ(set->Items("Story[]/"), (std::vector<std::uint32_t>{0, 1, 2}));
  // Cell stories are numbered row by row. The first cell's width comes from its second rectangle,
  // 110.9 - 10 = 100.9, cut to 100; the first rectangle would give 50. Cells without rectangles
  // get 0.
  const struct {
    Attrs attrs;
    Paragraphs paragraphs;
  } cells[] = {
      {{{u"story_type", u"table_cell"}, {u"row_id", u"0"}, {u"cell_id", u"0"}, {u"cell_width", u"100"}},
       {{0, {u"A\r"}}}},
      {{{u"story_type", u"table_cell"}, {u"row_id", u"0"}, {u"cell_id", u"1"}, {u"cell_width", u"0"}}, {}},
      {{{u"story_type", u"table_cell"}, {u"row_id", u"1"}, {u"cell_id", u"0"}, {u"cell_width", u"0"}},
       {{0, {u"One\r"}}, {1, {u"Two\r"}}}},
  };
  for (std::uint32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const walktest::TreeNode* cell = set->Folder("Story[]/", n);
    EXPECT_EQ(View().Attrs(cell), cells[n].attrs);
    // The folder is required even for the cell without text, whose paragraph list is then empty.
    ASSERT_NE(cell->Folder("ParagraphsSet/"), nullptr);
    EXPECT_EQ(View().Paragraphs(cell->Folder("ParagraphsSet/")), cells[n].paragraphs);
  }
  // The table walk takes a table off the pending list when it finds it, and the nesting level has
  // to return to 0, or a following story would start with stale state.
  EXPECT_TRUE(context->m_TableIdxs.empty());
  EXPECT_EQ(context->m_NestingLevel, 0);
}

// A table whose text container is gone is passed over; the story's next
// table, whose placeholder names it, is still written.
TEST_F(TablesWalkTest, ATableWithoutTextContainerDoesNotStopTheNext) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  const UID first = hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.Text(u"y");
  const UID second = hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.End();
  hosttest::CellText(b, s, first, {0, 0}, u"F\r");
  hosttest::CellText(b, s, second, {0, 0}, u"S\r");
  b.SwitchOff(first, kIID_TableTextContainer);
  // Both tables get their numbers in the paragraph walk, before any cell is written, so the second
  // keeps number 1 although the first produces no pool item.
  EXPECT_EQ(Walk(b, 0, true), (Paragraphs{{0, {u"x", u"<table:0>", u"y", u"<table:1>"}}}));
  EXPECT_EQ(pool.Items("StoriesSet/"), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(View().Paragraphs(pool.Folder("StoriesSet/", 1)->Folder("Story[]/", 0)->Folder("ParagraphsSet/")),
            (Paragraphs{{0, {u"S\r"}}}));
  // Table 0 was never matched by the table walk, so it stays pending; table 1 has been taken off.
  EXPECT_EQ(context->m_TableIdxs, (std::vector<std::uint32_t>{0}));
}

TEST_F(TablesWalkTest, AStoryWithoutRegisteredTablesStartsNoTableWalk) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  const UID table = hosttest::Table(b, s, 1, 1, {{0, 0}});
  s.End();
  hosttest::CellText(b, s, table, {0, 0}, u"C\r");
  // The anchor names no table: the paragraph walk registers nothing.
  b.SwitchOff(b.Get<host::TableRecord>(table).anchor, kIID_TableAnchor);
  // Walked as a story so that the table walk gets its chance to run; the empty pool then shows
  // that it wrote nothing.
  Walk(b, 0, true);
  EXPECT_TRUE(pool.folders.empty());
  EXPECT_TRUE(context->m_Tables.empty());
}

TEST(FindTableId, OnlyPendingTablesAreFound) {
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context(nullptr, nullptr, nullptr, &strings);
  context.InsertTable({}, 1, 40);
  context.InsertTable({}, 1, 41);
  // Both tables stay registered but neither is pending any more, so the lookup must fail.
  context.m_TableIdxs.clear();
  EXPECT_EQ(FindTableId(&context, 40), -1);
  context.m_TableIdxs = {0, 1};
  // Finding a table also removes it from the pending list, so the same UID gives 1 and then -1.
  // Table 40 is still found afterwards under its own number 0.
  EXPECT_EQ(FindTableId(&context, 41), 1);
  EXPECT_EQ(FindTableId(&context, 41), -1);
  EXPECT_EQ(FindTableId(&context, 40), 0);
  EXPECT_TRUE(context.m_TableIdxs.empty());
}

}  // namespace

namespace {

TEST_F(ObjectsWalkTest, ConditionListsFollowTheConditionsOrder) {
  hosttest::DocumentBuilder b;
  const UID first = b.Condition(u"First");
  const UID second = b.Condition(u"Second");
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"ab").Text(u"cd", b.CharacterStyle(u"Bold")).End();
  // Applied in the reverse of the order in which they were created, so the lists below can match
  // just by following the document's own order. The bold "cd" makes a second run, which must carry
  // the full list as well.
  s.Conditions(0, 4, {second, first});
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"?2ab", u"?2cd"}}}));
  for (std::uint32_t r : {0u, 1u}) {
    SCOPED_TRACE(r);
    const walktest::TreeNode* set = Run(0, r)->Folder("ConditionalTextListSet/");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Folder("Attrs{}"), nullptr);
    ASSERT_EQ(set->Items("ConditionalTextList[]/"), (std::vector<std::uint32_t>{0, 1}));
    const auto a = Record(set->Folder("ConditionalTextList[]/", 0), "!1:ConditionalText{}");
    const auto c = Record(set->Folder("ConditionalTextList[]/", 1), "!1:ConditionalText{}");
    EXPECT_EQ(a, (std::map<std::string, std::u16string>{{"m_UIDRef", Text(first)}, {"m_ValueRef", u"First"}}));
    EXPECT_EQ(c, (std::map<std::string, std::u16string>{{"m_UIDRef", Text(second)}, {"m_ValueRef", u"Second"}}));
  }
  // Both runs name the conditions by the same references.
  const auto refs = [&](std::uint32_t r) {
    // Reads the stored numbers directly, because the view would turn two different references to
    // equal strings into the same text.
    return Run(0, r)->Folder("ConditionalTextListSet/")->Folder("ConditionalTextList[]/", 0)->Folder(
        "!1:ConditionalText{}")->Stream("m_UIDRef")->longs;
  };
  EXPECT_EQ(refs(0), refs(1));
}

}  // namespace

namespace {

// Pool number 1 (the footnote after a table) and link number 1 (the first
// link) in one paragraph: each record names its own object.
TEST_F(ObjectsWalkTest, ALinkAndANoteOfTheSameNumber) {
  hosttest::DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  const UID table = hosttest::Table(b, s, 1, 1, {{0, 0}});
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u" link").End();
  hosttest::CellText(b, s, table, {0, 0}, u"C\r");
  hosttest::FootnoteThread(s, note, u"N\r");
  // "x", the table, the footnote and the space take indexes 0 to 3, so 4 to 7 covers "lin" and
  // leaves "k" outside the link.
  const UID link = b.HyperlinkSource(s, 4, 7, u"Link");
  EXPECT_EQ(Walk(b), (Paragraphs{{0, {u"x", u"<table:0>", u"<footnote:1>", u" ", u"(hypertext start:1)", u"lin",
                                      u"(hypertext end:2)", u"k\r"}}}));
  // Pool items are numbered from 0 and reference points from 1, so both counters reach 1 here. A
  // lookup shared between the two would give one record the other's UID.
  EXPECT_EQ(Record(Run(0, 2), "!1:PlaceHolders{}").at("m_ObjectUID"), Text(note));
  const auto start = Record(Run(0, 4), "!1:RefPoints{}");
  EXPECT_EQ(start.at("m_ObjectUID"), Text(link));
  EXPECT_EQ(start.at("m_Name"), u"Link");
}

}  // namespace
