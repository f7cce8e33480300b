// Commands through the links, conditions, XML and tracked-changes views:
// each is logged, can be made to fail, and keeps index-based records in step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/objects/conditional_text.h"
#include "host/objects/xml_elements.h"
#include "host/text/text_model.h"
#include "host/text/story_text.h"
#include "host/text/text_model_cmds.h"
#include "host/text/track_changes.h"
#include "tests/host/objects/links_document.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Tests change the builder's records first and then call Open. S, Xml, Elements and AcceptAll go
// through doc or db, so they work only after it.
class LinkCommands : public hosttest::HostFixture {
 protected:
  void Open() {
    doc = &f.b.Open(session);
    db = doc->GetDataBase();
  }
  const StoryRecord& S() { return *doc->Data().Get<StoryRecord>(f.story); }
  // Gives null when the element has no record, which is how the untag test sees that one is gone.
  const XMLElementRecord* Xml(UID uid) { return doc->Data().Get<XMLElementRecord>(uid); }
  // Lists the UIDs in the order in which the utility walks the tree, parents before their
  // children, so a test can compare order as well as membership.
  std::vector<UID> Elements() {
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    std::vector<UID> out;
    for (const XMLReference& e : UtilsBoss::Query<IXMLElementUtils>()->GetElements(document.get())) {
      out.push_back(e.GetUID());
    }
    return out;
  }
  // Accepts every change of the story the way the book writer does.
  ErrorCode AcceptAll() {
    InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
    // Turns tracking off and leaves it off, which is why a story opened with tracking on ends with
    // track_changes false.
    InterfacePtr<ITrackChangesSwitch>(model, kIID_TrackChangesSwitch)->SetTrackChanges(0);
    InterfacePtr<ITrackChangesStrand> strand(
        static_cast<ITrackChangesStrand*>(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand)));
    // The range 0 to -1 takes in the whole story. The iterator already stands on the first change,
    // hence the do loop below. A story without changes gives null, which counts as success.
    std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(0, -1));
    ErrorCode code = kSuccess;
    if (!it) return code;
    do {
      // A failed accept does not stop the walk. Its code is kept, so a later success cannot cover
      // it up, and with several failures the last code is returned.
      const ErrorCode c = it->Accept(0, 1, 0);
      if (c != kSuccess) code = c;
    } while (it->Next());
    return code;
  }

  hosttest::LinksDocument f;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(LinkCommands, AcceptingTheDeletionShiftsEveryLaterRecord) {
  // Covers "ew" of "new", behind the deletion, so it has to move with the text while the
  // cross-reference at 10 stays put.
  const UID late = f.b.HyperlinkSource(f.story, 36, 38, u"late");
  // Tracking stays on while the change is accepted: the accept has to take the text out, not
  // record one more deletion.
  f.b.StoryAt(f.story).Record().track_changes = true;
  Open();
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  InterfacePtr<ITrackChangesStrand> strand(
      static_cast<ITrackChangesStrand*>(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand)));
  std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(0, -1));
  ASSERT_TRUE(it);
  EXPECT_EQ(it->Accept(0, 1, 0), kSuccess);  // the deletion of "gone " (30..35)

  EXPECT_EQ(S().text.substr(25), u"keep new\r");
  // The insertion's record follows its text from 35 down to 30 and keeps its length.
  EXPECT_EQ(S().changes, (std::vector<TrackedChangeData>{{ChangeKind::kInsert, 30, 3}}));
  // The hidden condition's run was all deleted text; the shown one lies before.
  EXPECT_EQ(S().condition_runs, (std::vector<ConditionRunData>{{16, 6, {f.shown}}}));
  const auto* lateLink = doc->Data().Get<HyperlinkSourceRecord>(late);
  // Both ends lie behind the removed units: 36 - 5 = 31 and 38 - 5 = 33.
  EXPECT_EQ(std::make_pair(lateLink->start, lateLink->end), std::make_pair(31, 33));
  EXPECT_EQ(doc->Data().Get<HyperlinkSourceRecord>(f.xref)->start, 10);
  // Elements around the deletion shrink: Story from 39 to 34 and Body from 24 to 19, while Body's
  // start at 15 does not move.
  EXPECT_EQ(Xml(f.xmlStory)->length, 34);
  EXPECT_EQ(Xml(f.xmlBody)->start, 15);
  EXPECT_EQ(Xml(f.xmlBody)->length, 19);
  // The story's own length and its paragraph runs have to follow as well: 39 - 5 = 34, and the
  // last paragraph goes from 14 units to 9, its return included.
  EXPECT_EQ(S().own_length, 34);
  EXPECT_EQ(S().paragraph_runs.back().length, 9);
  EXPECT_EQ(session.Events().Texts("command"),
            std::vector<std::string>{"accept the tracked deletion of 5 units at 30 in story " +
                                     std::to_string(f.story)});
  // The iterator now stands on the insertion.
  EXPECT_TRUE(it->Next());
  EXPECT_EQ(it->Accept(0, 1, 0), kSuccess);
  // Accepting the insertion drops its record, so there is nothing left to step to, and one more
  // accept fails instead of repeating the last.
  EXPECT_FALSE(it->Next());
  EXPECT_EQ(it->Accept(0, 1, 0), kFailure);
}

TEST_F(LinkCommands, AcceptingAllLeavesNoTrackedRecordAndTheRightText) {
  f.b.StoryAt(f.story).Record().track_changes = true;
  Open();
  const std::u16string before = S().text.ToUtf16();
  EXPECT_EQ(AcceptAll(), kSuccess);
  EXPECT_TRUE(S().changes.empty());
  EXPECT_FALSE(S().track_changes);
  // The first 30 units end with "keep ". The deleted "gone " is dropped, and the inserted text
  // stays as ordinary text.
  EXPECT_EQ(S().text, before.substr(0, 30) + u"new\r");
  EXPECT_EQ(UtilsBoss::Query<ITrackChangesUtils>()->HasUnacceptedChanges(UIDRef(db, f.story)), kFalse);
  // One command for each of the two changes. Switching tracking off in AcceptAll adds none.
  EXPECT_EQ(session.Events().Texts("command").size(), 2u);
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  InterfacePtr<ITrackChangesStrand> strand(
      static_cast<ITrackChangesStrand*>(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand)));
  // With no change left the strand gives no iterator at all, the case AcceptAll treats as already
  // done.
  EXPECT_EQ(strand->QueryChangeIterator(0, -1), nullptr);
}

TEST_F(LinkCommands, AChangePassedOverInsideAnAcceptedDeletionDoesNotHideTheNext) {
  // Two changes share the start 30, with the insertion [30, 32) inside the deletion [30, 35). The
  // iterator meets the insertion first, as it does in this list.
  f.b.StoryAt(f.story).Record().changes = {
      {ChangeKind::kInsert, 30, 2}, {ChangeKind::kDelete, 30, 5}, {ChangeKind::kInsert, 35, 3}};
  Open();
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  InterfacePtr<ITrackChangesStrand> strand(
      static_cast<ITrackChangesStrand*>(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand)));
  std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(0, -1));
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->Next());                   // pass over the insertion inside the deletion
  EXPECT_EQ(it->Accept(0, 1, 0), kSuccess);  // the deletion takes it along
  // Two records vanish in one accept and the last moves from 35 to 30. It is now first in the
  // list, so an iterator that simply counted on from its old place, the second, would miss it.
  EXPECT_EQ(S().changes, (std::vector<TrackedChangeData>{{ChangeKind::kInsert, 30, 3}}));
  ASSERT_TRUE(it->Next());
  EXPECT_EQ(it->Accept(0, 1, 0), kSuccess);
  EXPECT_TRUE(S().changes.empty());
  EXPECT_FALSE(it->Next());
}

TEST_F(LinkCommands, AFailedAcceptChangesNothingAndTheWalkGoesOn) {
  Open();
  // The fault hits the first accept with code 17 and leaves the second alone.
  session.Faults().FailCommand(kClass_AcceptChangeCmd, 1, 0, 17);
  EXPECT_EQ(AcceptAll(), 17);
  // The global error code keeps the 17 even though a later command succeeded.
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 17);
  // The first (the deletion) failed and stays; the insertion was accepted.
  EXPECT_EQ(S().changes, (std::vector<TrackedChangeData>{{ChangeKind::kDelete, 30, 5}}));
  // The failed deletion leaves "gone " in place, and accepting the insertion changes no text.
  EXPECT_EQ(S().text.substr(25), u"keep gone new\r");
}

TEST_F(LinkCommands, DeletingWhileTrackingRecordsTheDeletionAndKeepsTheText) {
  // Tracking has to be on for this test: it turns a deletion into a record over text that stays.
  f.b.StoryAt(f.story).Record().track_changes = true;
  Open();
  InterfacePtr<ITextModelCmds> cmds(db, f.story, kIID_TextModelCmds);
  const std::u16string text = S().text.ToUtf16();
  // "keep" (25..29) and then "p " (28..30), which touches the tracked "gone ".
  for (const RangeData& range : {RangeData(25, 4), RangeData(28, 2)}) {
    // DeleteCmd just makes the command, and the result comes from processing it. That is also
    // where the range past the end is refused below.
    InterfacePtr<ICommand> cmd(cmds->DeleteCmd(range));
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  }
  EXPECT_EQ(S().text, text);
  // [25, 29), [28, 30) and the older [30, 35) overlap or touch and become one deletion of 10
  // units. The insertion at 35 touches it too but is of another kind and stays separate.
  EXPECT_EQ(S().changes, (std::vector<TrackedChangeData>{{ChangeKind::kDelete, 25, 10}, {ChangeKind::kInsert, 35, 3}}));
  // 38 + 2 = 40 passes the end at 39.
  InterfacePtr<ICommand> outside(cmds->DeleteCmd(RangeData(38, 2)));
  EXPECT_EQ(CmdUtils::ProcessCommand(outside), kFailure);
  EXPECT_EQ(AcceptAll(), kSuccess);
  EXPECT_EQ(S().text, text.substr(0, 25) + u"new\r");
  // Ten units leave Body: 24 - 10 = 14.
  EXPECT_EQ(Xml(f.xmlBody)->length, 14);
}

TEST_F(LinkCommands, UntagKeepsTheContentAndLiftsTheChildren) {
  Open();
  auto untag = UtilsBoss::Query<IXMLUntagUtils>();
  ASSERT_TRUE(untag);
  const std::u16string text = S().text.ToUtf16();
  EXPECT_EQ(untag->Untag(XMLReference(db, f.xmlTitle), 1, 0), kSuccess);
  EXPECT_EQ(Elements(), (std::vector<UID>{f.xmlStory, f.xmlEm, f.xmlBody}));
  // Em takes its parent's place among Story's children, ahead of Body, so the order still follows
  // the text.
  EXPECT_EQ(Xml(f.xmlStory)->children, (std::vector<UID>{f.xmlEm, f.xmlBody}));
  EXPECT_EQ(Xml(f.xmlTitle), nullptr);
  EXPECT_EQ(S().text, text);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(session.Events().Texts("command"),
            std::vector<std::string>{"untag XML element " + std::to_string(f.xmlTitle)});

  // An element no longer there, and one of no database.
  EXPECT_EQ(untag->Untag(XMLReference(db, f.xmlTitle)), kFailure);
  EXPECT_EQ(untag->Untag(XMLReference()), kFailure);

  // On request the command fails and the element stays.
  session.Faults().FailCommand(kClass_UntagCmd);
  EXPECT_EQ(untag->Untag(XMLReference(db, f.xmlStory)), kFailure);
  EXPECT_NE(Xml(f.xmlStory), nullptr);

  // The book writer's loop: untag everything the list gave, in its order.
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  // The list is made before the first untag, and Story comes first in it. Untagging Story lifts
  // its children to the top level, and the references to them already in the list must stay
  // usable.
  for (const XMLReference& e : UtilsBoss::Query<IXMLElementUtils>()->GetElements(document.get())) {
    if (e.GetUID() != kInvalidUID) {
      EXPECT_EQ(untag->Untag(e), kSuccess);
    }
  }
  EXPECT_TRUE(Elements().empty());
  // The root's own list is checked as well, since an element that was lifted but not removed would
  // be found there.
  EXPECT_TRUE(doc->Data().Root()->xml_elements.empty());
  EXPECT_EQ(S().text, text);
}

TEST_F(LinkCommands, ConditionStatesSavedShownAndRestoredByPosition) {
  Open();
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  // A copy, so that it can be compared with the list after showing. saved runs parallel to it,
  // which works only as long as no command reorders the conditions.
  const K2Vector<UID> list = *utils->GetConditions(db);
  std::vector<std::int16_t> saved;
  for (UID c : list) saved.push_back(utils->GetState(UIDRef(db, c)));
  EXPECT_EQ(saved, (std::vector<std::int16_t>{1, 0}));

  InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
  EXPECT_EQ(utils->ShowHiddenConditionalText(docObject.get(), 1), kSuccess);
  EXPECT_EQ(utils->GetState(UIDRef(db, f.hidden)), kConditionVisible);
  EXPECT_EQ(*utils->GetConditions(db), list);

  // Both states are set, including that of Shown, which is 1 already. The log below therefore has
  // a line for it too.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(utils->SetState(UIDRef(db, list[i]), saved[i]), kSuccess);
  }
  EXPECT_EQ(utils->GetState(UIDRef(db, f.hidden)), kConditionHidden);
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"show the hidden conditional text",
                                      "set the state of condition " + std::to_string(f.shown) + " to 1",
                                      "set the state of condition " + std::to_string(f.hidden) + " to 0"}));

  session.Faults().FailCommand(kClass_SetConditionStateCmd);
  EXPECT_EQ(utils->SetState(UIDRef(db, f.hidden), 1), kFailure);
  EXPECT_EQ(utils->GetState(UIDRef(db, f.hidden)), kConditionHidden);
  session.Faults().FailCommand(kClass_ShowHiddenConditionalTextCmd);
  EXPECT_EQ(utils->ShowHiddenConditionalText(docObject.get(), 1), kFailure);
  EXPECT_EQ(utils->GetState(UIDRef(db, f.hidden)), kConditionHidden);
  // A story is no condition, and a null document object has nothing to show: both are refused.
  EXPECT_EQ(utils->SetState(UIDRef(db, f.story), 1), kFailure);
  EXPECT_EQ(utils->ShowHiddenConditionalText(nullptr, 1), kFailure);
}

// A conditional-text command that finds the data already as it would make
// it is still the command (logged, marks the document modified, can be made
// to fail) but writes nothing, so what was derived from the data (a story's
// index) stays; one that changes the data drops it.
TEST_F(LinkCommands, ConditionCommandsThatChangeNothingKeepTheDerivedData) {
  // run and logged take what they need as arguments, because db and the document object exist only
  // after Open and are new for each case.
  struct Case {
    const char* name;
    bool hideOne;  // else the hidden condition is made visible first
    std::function<ErrorCode(IConditionalTextUtils&, const hosttest::LinksDocument&, IDataBase*, IPMUnknown*)> run;
    ClassID cls;
    std::function<std::string(const hosttest::LinksDocument&)> logged;
    bool changes;
  };
  auto show = [](IConditionalTextUtils& u, const hosttest::LinksDocument&, IDataBase*, IPMUnknown* docObject) {
    return u.ShowHiddenConditionalText(docObject, 1);
  };
  auto shown = [](const hosttest::LinksDocument&) { return std::string("show the hidden conditional text"); };
  // The returned function holds its own copy of state. A reference to the parameter would dangle
  // once this lambda has returned.
  auto setShown = [](std::int16_t state) {
    return [state](IConditionalTextUtils& u, const hosttest::LinksDocument& d, IDataBase* base, IPMUnknown*) {
      return u.SetState(UIDRef(base, d.shown), state);
    };
  };
  auto setLine = [](std::int16_t state) {
    return [state](const hosttest::LinksDocument& d) {
      return "set the state of condition " + std::to_string(d.shown) + " to " + std::to_string(state);
    };
  };
  // As built, Shown is visible and Hidden is not. Setting Shown to visible therefore changes
  // nothing, while setting it to hidden does. Showing the hidden text has an effect only if Hidden
  // was left hidden.
  const std::vector<Case> cases = {
      {"showing with nothing hidden", false, show, kClass_ShowHiddenConditionalTextCmd, shown, false},
      {"showing with one hidden", true, show, kClass_ShowHiddenConditionalTextCmd, shown, true},
      {"setting the state a condition has", true, setShown(kConditionVisible), kClass_SetConditionStateCmd,
       setLine(kConditionVisible), false},
      {"setting another state", true, setShown(kConditionHidden), kClass_SetConditionStateCmd,
       setLine(kConditionHidden), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    auto utils = UtilsBoss::Query<IConditionalTextUtils>();
    if (!c.hideOne) {
      ASSERT_EQ(utils->SetState(UIDRef(db, f.hidden), kConditionVisible), kSuccess);
    }
    // Wipes the traces of opening and setup, so that the modified mark and the log below belong to
    // the command under test alone.
    doc->SetModified(false);
    session.Events().Clear();
    // Holding the old index keeps its address in use, so a new index cannot turn up at the same
    // place and pass for the old one in the pointer comparison below.
    const std::shared_ptr<const StoryTextIndex> before = StoryIndexOf(*doc, f.story);
    const std::uint64_t generation = doc->Generation();
    const DocumentData data = doc->Data();
    InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);

    EXPECT_EQ(c.run(*utils, f, db, docObject.get()), kSuccess);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(session.Events().Texts("command"), std::vector<std::string>{c.logged(f)});
    // Data, generation and index have to agree: either all three differ from before or none does.
    EXPECT_EQ(doc->Data() != data, c.changes);
    EXPECT_EQ(doc->Generation() != generation, c.changes);
    EXPECT_EQ(StoryIndexOf(*doc, f.story) != before, c.changes);

    // Failing, it changes nothing, not even the modified mark.
    const DocumentData now = doc->Data();
    doc->SetModified(false);
    session.Faults().FailCommand(c.cls);
    // After the first run the condition has the wanted state in all four cases, so this run would
    // have nothing to write anyway. The returned code and the modified mark are what tell a failed
    // command from an idle one.
    EXPECT_EQ(c.run(*utils, f, db, docObject.get()), kFailure);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->Data() == now);
    // The next case opens a document from the same builder, so this one is closed first.
    session.CloseDocument(*doc);
  }
}

}  // namespace
