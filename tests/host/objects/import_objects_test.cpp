// What the import changes among the objects in text: notes (inserted with
// their author and times), index topics (the edit-topic command), text
// variables (declaration texts, instances inserted by name).
#include <gtest/gtest.h>

#include <memory>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/objects/indexes.h"
#include "host/objects/notes.h"
#include "host/objects/text_variables.h"
#include "host/objects/xml_elements.h"
#include "host/text/text_model_cmds.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// "ab\r" with an index mark after it ("m\uFEFF\r"), an index of one
// section with the topics "Apple" and "Pear > Green", and two variables.
class ImportObjects : public hosttest::HostFixture {
 protected:
  // The UIDs are kept as the parts are built, and the document is opened last, when all of them
  // are in the builder. The mark stores its own levels, so editing a topic of the index and
  // editing the mark are separate changes.
  ImportObjects() {
    auto s = b.Story();
    s.Para(u"ab", b.BasicParagraph());
    s.Paragraph(b.BasicParagraph()).Text(u"m");
    mark = hosttest::IndexMark(b, s, {TopicLevelData{u"Apple", u"apple"}});
    s.End();
    story = s;
    IndexRecord index;
    // The number after the levels is the topic's entry count. The two topics differ in it and in
    // their number of levels, so a mix-up between them would show.
    index.sections.push_back(IndexSectionData{u"A", {IndexTopicData{{{u"Apple", u"apple"}}, 1, 0, 0, 0, 0},
                                                     IndexTopicData{{{u"Pear", {}}, {u"Green", {}}}, 2, 0, 0, 0, 0}}});
    indexUid = hosttest::Index(b, index);
    custom = b.TextVariable(u"Chapter", kClass_VariableCustomText, u"One");
    date = b.TextVariable(u"Date", kClass_VariableDate1);
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  const StoryRecord& S() const { return *doc->Data().Get<StoryRecord>(story); }
  std::vector<std::string> Commands() { return session.Events().Texts("command"); }
  // Each pair is a display text and a sort text. The list must fit the levels that
  // IndexTopicLevels already holds, since they are filled by index and only the count is set.
  static IndexTopicLevels Levels(std::vector<std::pair<std::u16string, std::u16string>> levels) {
    IndexTopicLevels out;
    out.count = static_cast<std::uint16_t>(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
      out.levels[i].display = WideString(levels[i].first);
      out.levels[i].sort = WideString(levels[i].second);
    }
    return out;
  }
  // Runs the edit as a caller would: create the command, fill its data interface, process it. With
  // a null ref no reference is set, and the command then has to find the topic by its old levels.
  ErrorCode EditTopic(const IndexTopicRef* ref, const IndexTopicLevels& old, const IndexTopicLevels& fresh) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_EditIndexTopicCmd));
    InterfacePtr<IEditIndexTopicCmdData> data(cmd, kIID_EditIndexTopicCmdData);
    if (!data) return kFailure;
    data->SetTopicList(UIDRef(db, indexUid));
    data->SetOldLevels(old);
    data->SetNewLevels(fresh);
    if (ref) data->SetTopicRef(*ref);
    return CmdUtils::ProcessCommand(cmd);
  }
  // Reads section 0 only, the one section of this index, and needs a k that exists there. The
  // record is looked up on each call, so it shows the latest edit.
  const IndexTopicData& Topic(std::size_t k) const {
    return doc->Data().Get<IndexRecord>(indexUid)->sections[0].topics[k];
  }

  DocumentBuilder b;
  UID story = 0, mark = 0, indexUid = 0, custom = 0, date = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST(GlobalTime, SetTimeTakesADateAndClockTimeInUTC) {
  GlobalTime t;
  EXPECT_TRUE(t.SetTime(2018, 5, 3, 10, 20, 30));
  // From 1970 to 3 May 2018 there are 17654 days: 17654 * 86400 = 1525305600, and 10:20:30 adds
  // 37230 seconds.
  EXPECT_EQ(t.Seconds(), 1525342830);
  // The year 2000 is a leap year although it divides by 100, because it also divides by 400. The
  // same day in 2001 is refused below.
  EXPECT_TRUE(t.SetTime(2000, 2, 29, 0, 0, 0));
  EXPECT_EQ(t.Seconds(), 951782400);
  EXPECT_FALSE(t.SetTime(2001, 2, 29, 0, 0, 0));  // no leap day
  EXPECT_FALSE(t.SetTime(2018, 13, 1, 0, 0, 0));
  EXPECT_FALSE(t.SetTime(2018, 1, 1, 24, 0, 0));
  EXPECT_EQ(t.Seconds(), 951782400);  // a refused time leaves it
}

TEST_F(ImportObjects, ANoteIsInsertedWithItsAuthorAndTimesAndKeptInTheFile) {
  InterfacePtr<INoteUtils> notes = UtilsBoss::Query<INoteUtils>();
  ASSERT_TRUE(notes);
  // The call only builds the command; the story changes when it is processed. Position 1 lies
  // between the two letters.
  InterfacePtr<ICommand> cmd(notes->InsertNoteCmd(UIDRef(db, story), 1, WideString(u"Check this")));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  // The new note's UID comes from the command's item list, which is filled by a successful run; a
  // failed one leaves it empty, as the next test shows.
  const UIDRef note = cmd->GetItemListReference().GetRef(0);
  ASSERT_NE(note.GetUID(), kInvalidUID);
  EXPECT_EQ(S().text, u"a\uFEFFb\rm\uFEFF\r");
  ASSERT_EQ(S().owned_items.size(), 2u);
  EXPECT_EQ(S().owned_items[0], (OwnedItemRecord{1, note.GetUID(), kClass_Note}));
  // The mark stood at 4, after "ab", the paragraph end and "m". The note takes one unit of the
  // story in front of it, however long its own text is.
  EXPECT_EQ(S().owned_items[1].at, 5);  // the index mark moved
  // The 10 units are the length of "Check this", not the growth of the story.
  EXPECT_EQ(Commands().back(), "insert note of 10 units at 1 in story " + std::to_string(story));

  // The author through 0xBF1D (its note role), the times through 0xBB18.
  InterfacePtr<IXMLElementUtils> xml = UtilsBoss::Query<IXMLElementUtils>();
  // The insert command takes neither author nor times, so both are set afterwards on the note it
  // made.
  EXPECT_EQ(xml->SetNoteAuthor(note, PMString(u"Ann")), kSuccess);
  GlobalTime when;
  ASSERT_TRUE(when.SetTime(2018, 5, 3, 10, 20, 30));
  EXPECT_EQ(notes->SetNoteTimes(note, when, when), kSuccess);
  EXPECT_EQ(Commands().back(), "set times of note " + std::to_string(note.GetUID()));
  InterfacePtr<INote> read(note, kIID_Note);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetText(), WideString(u"Check this"));
  EXPECT_EQ(read->GetAuthor(), PMString(u"Ann"));
  EXPECT_EQ(read->GetCreationTime(), when);
  EXPECT_EQ(read->GetModificationTime(), when);
  // Writing the document and reading it back must give equal data, so the author, the times and
  // the anchor all have to survive the file.
  EXPECT_EQ(ReadDocument(WriteDocument(doc->Data()), "notes"), doc->Data());
}

TEST_F(ImportObjects, AFailedNoteCommandChangesNothing) {
  InterfacePtr<INoteUtils> notes = UtilsBoss::Query<INoteUtils>();
  const DocumentData kept = doc->Data();
  // The last argument is the error code that the failing command gives, and ProcessCommand hands
  // it on unchanged instead of a general failure.
  session.Faults().FailCommand(kClass_InsertNoteCmd, 1, 0, 5);
  InterfacePtr<ICommand> failing(notes->InsertNoteCmd(UIDRef(db, story), 0, WideString(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), 5);
  EXPECT_EQ(failing->GetItemListReference().Length(), 0);
  // The story has only 6 units, so position 99 lies far past its end.
  InterfacePtr<ICommand> outside(notes->InsertNoteCmd(UIDRef(db, story), 99, WideString(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(outside), kFailure);
  session.Faults().FailCommand(kClass_SetNoteCmd);
  InterfacePtr<IXMLElementUtils> xml = UtilsBoss::Query<IXMLElementUtils>();
  EXPECT_EQ(xml->SetNoteAuthor(UIDRef(db, story), PMString(u"Ann")), kFailure);  // no note
  // The target is the index mark, which is an object in the text but not a note.
  EXPECT_EQ(notes->SetNoteTimes(UIDRef(db, mark), GlobalTime(), GlobalTime()), kFailure);
  EXPECT_EQ(doc->Data(), kept);
}

TEST_F(ImportObjects, TheEditTopicCommandRewritesATopicOrAMark) {
  // By the index's reference of the topic.
  InterfacePtr<IIndex> index(db, indexUid, kIID_Index);
  const IndexTopicRef second = index->GetTopicRef(0, 1);
  // The index has topics 0 and 1 in this section, so asking for 2 gives an empty reference rather
  // than an error.
  EXPECT_TRUE(index->GetTopicRef(0, 2).IsEmpty());
  EXPECT_EQ(EditTopic(&second, Levels({{u"Pear", u""}, {u"Green", u""}}), Levels({{u"Birne", u"b"}, {u"Grün", u""}})),
            kSuccess);
  EXPECT_EQ(Topic(1).levels, (std::vector<TopicLevelData>{{u"Birne", u"b"}, {u"Grün", {}}}));
  EXPECT_EQ(Topic(1).entry_count, 2);  // only the texts change
  // The entry names section 0 and topic 1, then the number of new levels.
  EXPECT_EQ(session.Events().Texts("index").back(),
            "edited topic 0/1 of index " + std::to_string(indexUid) + ": 2 levels");
  EXPECT_EQ(Commands().back(), "EditIndexTopic");

  // A mark (section and topic -1).
  const IndexTopicRef markRef{UIDRef(db, mark), -1, -1};
  EXPECT_EQ(EditTopic(&markRef, Levels({{u"Apple", u"apple"}}), Levels({{u"Apfel", u"apfel"}})), kSuccess);
  EXPECT_EQ(doc->Data().Get<IndexMarkRecord>(mark)->levels, (std::vector<TopicLevelData>{{u"Apfel", u"apfel"}}));

  // Without a reference: the topic whose levels are the old levels.
  EXPECT_EQ(EditTopic(nullptr, Levels({{u"Apple", u"apple"}}), Levels({{u"Pomme", u""}})), kSuccess);
  EXPECT_EQ(Topic(0).levels, (std::vector<TopicLevelData>{{u"Pomme", {}}}));
  EXPECT_EQ(ReadDocument(WriteDocument(doc->Data()), "index"), doc->Data());

  // No such topic, or an injected failure: nothing changes.
  const DocumentData kept = doc->Data();
  EXPECT_EQ(EditTopic(nullptr, Levels({{u"Nothing", u""}}), Levels({{u"X", u""}})), kFailure);
  session.Faults().FailCommand(kClass_EditIndexTopicCmd);
  // The reference is valid, so no search can fail here and the result comes from the injected
  // failure.
  EXPECT_EQ(EditTopic(&markRef, Levels({}), Levels({{u"X", u""}})), kFailure);
  EXPECT_EQ(doc->Data(), kept);
}

TEST_F(ImportObjects, DeclarationTextsAreSetThroughCommands) {
  // The custom text belongs to one kind of variable and the texts before and after to the other,
  // so the two declarations are needed to cover the three setters.
  InterfacePtr<ITextVariableDeclaration> chapter(db, custom, kIID_TextVariableDeclaration);
  InterfacePtr<ITextVariableDeclaration> day(db, date, kIID_TextVariableDeclaration);
  ASSERT_TRUE(chapter && day);
  EXPECT_EQ(chapter->GetKind(), kClass_VariableCustomText);
  EXPECT_EQ(chapter->GetName(), WideString(u"Chapter"));
  EXPECT_EQ(chapter->SetCustomText(WideString(u"Eins")), kSuccess);
  EXPECT_EQ(day->SetTextBefore(WideString(u"am ")), kSuccess);
  EXPECT_EQ(day->SetTextAfter(WideString(u"!")), kSuccess);
  // The records are fetched after the setters have run, so they show what the commands left in the
  // document.
  const auto& c = *doc->Data().Get<TextVariableRecord>(custom);
  const auto& d = *doc->Data().Get<TextVariableRecord>(date);
  EXPECT_EQ(c.custom_text, u"Eins");
  EXPECT_EQ(d.text_before, u"am ");
  EXPECT_EQ(d.text_after, u"!");
  EXPECT_EQ(Commands().back(), "set text after of text variable " + std::to_string(date) + " to 1 units");

  const DocumentData kept = doc->Data();
  session.Faults().FailCommand(kClass_SetVariableTextCmd, 1, 0, 3);
  // The setter returns the command's own error code, here 3, and the text stays "Eins".
  EXPECT_EQ(chapter->SetCustomText(WideString(u"Zwei")), 3);
  EXPECT_EQ(doc->Data(), kept);
}

TEST_F(ImportObjects, AVariableInstanceIsBoundByNameOrGoesInAsPlainText) {
  InterfacePtr<ITextModelCmds> cmds(db, story, kIID_TextModelCmds);
  // One shared string serves the bound, the plain and the failing insertion.
  auto mark18 = std::make_shared<WideString>(u"\u0018");
  InterfacePtr<ICommand> bound(cmds->InsertVariableInstanceCmd(1, mark18, 0, WideString(u"Chapter")));
  EXPECT_EQ(CmdUtils::ProcessCommand(bound), kSuccess);
  EXPECT_EQ(S().text.substr(0, 3), u"a\u0018b");
  ASSERT_EQ(S().owned_items.size(), 2u);
  // A copy, since the list it comes from belongs to the live story record.
  const OwnedItemRecord item = S().owned_items[0];
  EXPECT_EQ(item.at, 1);
  EXPECT_EQ(item.class_id, kClass_TextVariableInstance);
  InterfacePtr<IVariableInstanceName> name(db, item.uid, kIID_VariableInstanceName);
  EXPECT_EQ(name->GetVariableName(), PMString(u"Chapter"));
  InterfacePtr<IVariableInstanceText> shown(db, item.uid, kIID_VariableInstanceText);
  // The instance shows the custom text of its declaration, which it got by name alone.
  EXPECT_EQ(shown->GetCurrentText(), WideString(u"One"));
  EXPECT_EQ(Commands().back(), "insert variable instance \"Chapter\" at 1 in story " + std::to_string(story));

  // No variable of that name: the character alone, and the log says so.
  InterfacePtr<ICommand> plain(cmds->InsertVariableInstanceCmd(0, mark18, 0, WideString(u"Missing")));
  // An unknown name still counts as success, because the character does go in. A caller that must
  // know whether it was bound has to look for the owned item.
  EXPECT_EQ(CmdUtils::ProcessCommand(plain), kSuccess);
  EXPECT_EQ(S().text.substr(0, 4), u"\u0018a\u0018b");
  // The count stays at 2, the bound instance and the index mark: the new character at 0 has no
  // object behind it.
  EXPECT_EQ(S().owned_items.size(), 2u);
  EXPECT_EQ(Commands().back(), "no variable named \"Missing\": plain text inserted");
  EXPECT_EQ(ReadDocument(WriteDocument(doc->Data()), "variables"), doc->Data());

  const DocumentData kept = doc->Data();
  session.Faults().FailCommand(kClass_InsertVariableInstanceCmd);
  InterfacePtr<ICommand> failing(cmds->InsertVariableInstanceCmd(0, mark18, 0, WideString(u"Chapter")));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), kFailure);
  // The name exists, so it is the empty text that makes this command fail.
  InterfacePtr<ICommand> empty(cmds->InsertVariableInstanceCmd(0, std::make_shared<WideString>(), 0,
                                                                WideString(u"Chapter")));
  EXPECT_EQ(CmdUtils::ProcessCommand(empty), kFailure);
  EXPECT_EQ(doc->Data(), kept);
}

TEST(OwnedItemClasses, NotesCrossReferenceMarkersAndHiddenConditionalTextAreObjectsInText) {
  Session session;
  DocumentBuilder b;
  auto s = b.Story();
  // The objects are made first because Anchor needs their UIDs. The marker and the hidden text are
  // created from their class alone, without a record.
  const UID note = b.Object(kClass_Note, NoteRecord{u"n", {}, 0, 0});
  const UID marker = b.Object(kClass_CrossReferenceMarker);
  const UID hidden = b.Object(kClass_HiddenConditionalText);
  s.Paragraph(b.BasicParagraph());
  s.Anchor(u'\uFEFF', kClass_Note, note);
  s.Anchor(u'\uFEFF', kClass_CrossReferenceMarker, marker);
  s.Anchor(u'\uFEFF', kClass_HiddenConditionalText, hidden);
  s.End();
  Document& doc = b.Open(session);
  for (const UID uid : {note, marker, hidden}) {
    // Only the presence of the owned item interface matters here, so the pointer type is the
    // general one. The UID in the message tells which of the three classes lacks it.
    EXPECT_TRUE(InterfacePtr<IPMUnknown>(doc.GetDataBase(), uid, kIID_OwnedItem)) << uid;
  }
  EXPECT_EQ(ReadDocument(WriteDocument(doc.Data()), "owned"), doc.Data());
}

}  // namespace
