// Footnotes and endnotes: a footnote's thread with its number marker and
// separator, its text start, the "**" insertion before a table at that
// start; endnote references and the endnote story with paired markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/objects/footnote.h"
#include "host/objects/owned_item.h"
#include "host/objects/table_model.h"
#include "host/objects/thread_dictionary.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/values/pm_string.h"
#include "tests/host/objects/text_objects_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::ObjectsFixture;

// The helpers read the fixture's main story, whose text holds the references as well as the
// threads of the footnote and the table cells. Positions in these tests are therefore indexes into
// one string.
class NoteViews : public ObjectsFixture {
 protected:
  const StoryRecord& Story() const { return *doc->Data().Get<StoryRecord>(Id(hosttest::kStory)); }
  // Looks at one text position only, through the owned item strand, and gives an empty list where
  // no object sits. Adopt takes over the pointer that QueryStrand hands out.
  std::vector<OwnedItemData> ItemsAt(TextIndex at) const {
    InterfacePtr<ITextModel> model(db, Id(hosttest::kStory), kIID_TextModel);
    InterfacePtr<IStrand> strand(InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand)));
    K2Vector<OwnedItemData> items;
    strand->CollectOwnedItems(at, 1, &items);
    return items;
  }
  // What the walk does at a footnote reference: "**" before a table at the text start.
  ErrorCode InsertStarsBeforeTable(IFootnote& note) {
    // The text start lies after the marker and separator, so the stars land behind them and those
    // two stay at the head of the thread.
    const TextIndex t = note.GetTextStart(0);
    const auto items = ItemsAt(t);
    // The test for an empty list must come first, as plain text at the start gives no item to
    // index.
    if (items.empty() || items[0].fClassID != kClass_TableAnchor) return kCancel;
    InterfacePtr<ITextModel> model(note.QueryTextModel());
    InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
    InterfacePtr<ICommand> cmd(cmds->InsertCmd(t, std::make_shared<WideString>(u"**"), 0));
    return CmdUtils::ProcessCommand(cmd);
  }
};

TEST_F(NoteViews, AFootnoteThreadStartsWithItsMarkerAndSeparatorAndItsTextAfterThem) {
  const auto items = ItemsAt(10);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].fClassID, kClass_FootnoteReference);
  InterfacePtr<IFootnote> note(db, items[0].fUID, kIID_Footnote);
  ASSERT_TRUE(note);
  // Neither value can come from a real range, which shows that GetTextRange writes both.
  TextIndex s = -5;
  std::int32_t n = -5;
  note->GetTextRange(&s, &n);
  // The thread covers 15 to 18: marker, tab, table anchor and paragraph end. Skipping the first
  // two gives the text start, 15 + 2 = 17.
  EXPECT_EQ(s, 15);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(note->GetTextStart(0), 17);
  EXPECT_EQ(Story().text.substr(15, 2), u"\u0004\t");
  InterfacePtr<ITextModel> model(note->QueryTextModel());
  // A footnote has no story of its own; its text model is that of the story holding the reference.
  EXPECT_EQ(GetUID(model), Id(hosttest::kStory));
  EXPECT_TRUE(InterfacePtr<IOwnedItem>(db, items[0].fUID, kIID_OwnedItem));
}

TEST_F(NoteViews, StarsGoInBeforeATableThatBeginsAFootnoteAndEveryLaterRecordMoves) {
  InterfacePtr<IFootnote> note(db, Id(hosttest::kFootnote), kIID_Footnote);
  ASSERT_EQ(InsertStarsBeforeTable(*note), kSuccess);
  TextIndex s = 0;
  std::int32_t n = 0;
  note->GetTextRange(&s, &n);
  // The insertion at 17 falls inside the thread, so its start stays at 15 while its length grows
  // from 4 to 6. The table anchor moves from 17 to 19.
  EXPECT_EQ(s, 15);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(note->GetTextStart(0), 17);
  EXPECT_EQ(Story().text.substr(15, 6), u"\u0004\t**\u0016\r");
  EXPECT_EQ(ItemsAt(19).at(0).fClassID, kClass_TableAnchor);
  // The cells' threads after the footnote moved by two.
  std::vector<TextIndex> starts;
  for (const ThreadData& t : Story().threads) starts.push_back(t.start);
  // The footnote now ends at 15 + 6 = 21, where the first cell's thread begins. The cell found
  // through the second table's dictionary must agree with the story's own list: it moved from 24
  // to 26.
  EXPECT_EQ(starts, (std::vector<TextIndex>{15, 21, 22, 24, 25, 26}));
  InterfacePtr<IThreadDictionary> dict(db, Id(hosttest::kTable2), kIID_ThreadDictionary);
  InterfacePtr<ITextStoryThread> cell(dict->QueryThread(GridID(1)));
  EXPECT_EQ(cell->GetTextStart(), 26);
  EXPECT_EQ(Story().text.substr(26, 1), u"X");
  // Once the text start holds "**", no table is there any more.
  EXPECT_EQ(InsertStarsBeforeTable(*note), kCancel);
}

TEST_F(NoteViews, AFailedInsertionChangesNothing) {
  session.Faults().FailCommand(kClass_InsertTextCmd);
  InterfacePtr<IFootnote> note(db, Id(hosttest::kFootnote), kIID_Footnote);
  // Story gives a reference into the document, so a copy is needed to compare with after the
  // command.
  const StoryRecord before = Story();
  EXPECT_NE(InsertStarsBeforeTable(*note), kSuccess);
  EXPECT_EQ(Story(), before);
}

using Footnotes = hosttest::HostFixture;

TEST_F(Footnotes, AShortThreadEndsTheTextStartAndNoThreadGivesNone) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  const UID shortNote = hosttest::FootnoteReference(b, s);
  // This reference gets no Thread call below, which leaves it as a footnote without text.
  const UID lost = hosttest::FootnoteReference(b, s);
  s.End();
  s.Thread(shortNote).Text(u"\u0004");
  Document& d = b.Open(session);
  InterfacePtr<IFootnote> one(d.GetDataBase(), shortNote, kIID_Footnote);
  TextIndex start = 0;
  std::int32_t length = 0;
  one->GetTextRange(&start, &length);
  // The letter, the two references and the paragraph end take 0 to 3, so the thread starts at 4.
  // It holds the marker but no separator, and the text start stops at the thread's end, 4 + 1 = 5,
  // rather than running on to 6.
  EXPECT_EQ(start, 4);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(one->GetTextStart(0), 5);
  InterfacePtr<IFootnote> none(d.GetDataBase(), lost, kIID_Footnote);
  // The variables still hold 4 and 1 from the first note, so the results show that a missing
  // thread overwrites them with 0 and -1.
  none->GetTextRange(&start, &length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(none->GetTextStart(0), -1);
  // The dictionary exists even when the footnote has no thread; only the query for the thread
  // comes back null.
  InterfacePtr<IThreadDictionary> dict(none, kIID_ThreadDictionary);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->QueryThread(0), nullptr);
}

TEST_F(NoteViews, EndnoteReferencesPointIntoAnEndnoteStoryWhoseMarkersPair) {
  const auto items = ItemsAt(11);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].fClassID, kClass_EndnoteReference);
  EXPECT_EQ(items[0].fUID, Id(hosttest::kEndnote));
  EXPECT_TRUE(InterfacePtr<IOwnedItem>(db, items[0].fUID, kIID_OwnedItem));
  EXPECT_EQ(doc->Data().Get<EndnoteReferenceRecord>(Id(hosttest::kEndnote))->endnote_story,
            Id(hosttest::kEndnoteStory));
  // The endnote story is in the story list and its text model is of class 0x2801.
  EXPECT_EQ(doc->Data().Root()->stories.back(), Id(hosttest::kEndnoteStory));
  InterfacePtr<ITextModel> endnotes(db, Id(hosttest::kEndnoteStory), kIID_TextModel);
  ASSERT_TRUE(endnotes);
  EXPECT_EQ(GetClass(endnotes), kClass_EndnoteStory);
  // The two U+FEFF characters are the endnote's start and end markers. The end marker stands
  // before the paragraph end, so the pair stays within the paragraph.
  EXPECT_EQ(doc->Data().Get<StoryRecord>(Id(hosttest::kEndnoteStory))->text, u"\uFEFF\u0004\tEndnote one\uFEFF\r");
}

TEST_F(Footnotes, EndnoteMarkersAlternateStartAndEndThroughTheEndnoteStory) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"x");
  hosttest::Endnote(b, s, u"one");
  s.Text(u"y");
  hosttest::Endnote(b, s, u"two");
  s.End();
  // The endnote story is built after both Endnote calls, so it can take in the two of them.
  const UID endnotes = hosttest::EndnoteStory(b);
  const StoryRecord& text = b.Get<StoryRecord>(endnotes);
  std::vector<TextIndex> unclaimed;
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    // U+FEFF also serves as the character under anchored objects. Only those without an owned item
    // at the same index are range markers, so the others are filtered out here.
    const bool isClaimed = std::any_of(text.owned_items.begin(), text.owned_items.end(),
                                       [&](const OwnedItemRecord& o) { return o.at == static_cast<TextIndex>(i); });
    if (text.text[i] == u'\uFEFF' && !isClaimed) unclaimed.push_back(static_cast<TextIndex>(i));
  }
  // Start and end of each endnote, each pair within one paragraph.
  ASSERT_EQ(unclaimed.size(), 4u);
  // Seven units reach from the start marker to its end marker: one marker, U+0004, the tab, three
  // letters and the other marker. Entries 1 and 3 are the ends, each directly before a paragraph
  // end.
  EXPECT_EQ(text.text.substr(static_cast<std::size_t>(unclaimed[0]), 7), u"\uFEFF\u0004\tone\uFEFF");
  EXPECT_EQ(text.text[static_cast<std::size_t>(unclaimed[1]) + 1], u'\r');
  EXPECT_EQ(text.text[static_cast<std::size_t>(unclaimed[3]) + 1], u'\r');
  EXPECT_EQ(b.RootRecord().stories.size(), 2u);  // one endnote story for both
}

}  // namespace
