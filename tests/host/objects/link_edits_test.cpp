// What the import changes in hyperlinks, cross-references, text anchors,
// bookmarks and conditional text: each change a command, logged, failable,
// and refused before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/core/object_access.h"
#include "host/text/text_model.h"
#include "tests/host/objects/links_document.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Keeps the built document unopened until Open runs, so a test can still alter the builder's
// records first, as the prefix test does. doc and db are null before that, hence Open comes before
// any use of Src or Runs.
class LinkEdits : public hosttest::HostFixture {
 protected:
  void Open() {
    doc = &f.b.Open(session);
    db = doc->GetDataBase();
  }
  // Reads the stored record instead of asking an interface, so a view that misreports cannot hide
  // a wrong write. The UID has to be that of a hyperlink source, since the looked-up pointer is
  // dereferenced at once.
  const HyperlinkSourceRecord& Src(UID uid) { return *doc->Data().Get<HyperlinkSourceRecord>(uid); }
  const std::vector<ConditionRunData>& Runs() { return doc->Data().Get<StoryRecord>(f.story)->condition_runs; }
  // Returns the session's whole command log so far. Opening adds nothing to it, so a test can
  // compare the full list with its own calls, in order.
  std::vector<std::string> Commands() { return session.Events().Texts("command"); }

  hosttest::LinksDocument f;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(LinkEdits, RenamingHyperlinksAnchorsAndBookmarks) {
  Open();
  InterfacePtr<IHyperlinkSourceName> link(db, f.link, kIID_HyperlinkSourceName);
  InterfacePtr<IHyperlinkDestination> anchor(db, f.destination, kIID_HyperlinkDestination);
  InterfacePtr<IBookmark> bookmark(db, f.section11, kIID_Bookmark);
  ASSERT_TRUE(link && anchor && bookmark);
  EXPECT_EQ(link->SetName(PMString(u"Verknüpfung")), kSuccess);
  EXPECT_EQ(anchor->SetName(PMString(u"Einführung")), kSuccess);
  EXPECT_EQ(bookmark->SetName(PMString(u"Abschnitt 1.1")), kSuccess);
  PMString name;
  link->GetName(name);
  EXPECT_EQ(name.GetUTF16(), u"Verknüpfung");
  anchor->GetName(name);
  EXPECT_EQ(name.GetUTF16(), u"Einführung");
  bookmark->GetName(name);
  EXPECT_EQ(name.GetUTF16(), u"Abschnitt 1.1");
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "rename hyperlink " + std::to_string(f.link) + " to \"Verknüpfung\"",
                            "rename destination " + std::to_string(f.destination) + " to \"Einführung\"",
                            "rename bookmark " + std::to_string(f.section11) + " to \"Abschnitt 1.1\""}));

  // A copy of all document data, compared after the three failed renames: equality shows that
  // nothing was written anywhere, not just that the names stayed.
  const DocumentData before = doc->Data();
  // Faults are armed per command class, and the three renames run three different commands. With
  // no code given, the caller gets kFailure.
  session.Faults().FailCommand(kClass_RenameHyperlinkCmd);
  session.Faults().FailCommand(kClass_RenameDestinationCmd);
  session.Faults().FailCommand(kClass_RenameBookmarkCmd);
  EXPECT_EQ(link->SetName(PMString(u"x")), kFailure);
  EXPECT_EQ(anchor->SetName(PMString(u"x")), kFailure);
  EXPECT_EQ(bookmark->SetName(PMString(u"x")), kFailure);
  EXPECT_EQ(doc->Data(), before);
}

TEST_F(LinkEdits, PositionsAndDestinationsExchange) {
  Open();
  InterfacePtr<IHyperlinkList> list(db, db->GetRootUID(), kIID_HyperlinkList);
  ASSERT_TRUE(list);
  // Link and cross-reference share one list in the order they were built: the link at 0, the
  // cross-reference at 1.
  EXPECT_EQ(list->GetCount(), 2);
  InterfacePtr<IHyperlinkSourceName> xref(db, f.xref, kIID_HyperlinkSourceName);
  EXPECT_EQ(xref->GetPosition(), 1);
  HyperlinkDestinationValue value;
  xref->GetDestination(value);
  EXPECT_EQ(value.destination, f.destination);
  EXPECT_EQ(value.number, 7u);

  // Reorders the list and leaves the sources themselves alone. The name interface obtained before
  // the exchange then reports position 0, so it does not hold on to the old one.
  EXPECT_EQ(list->SwapPositions(0, 1), kSuccess);
  EXPECT_EQ(list->GetNthUID(0), f.xref);
  EXPECT_EQ(xref->GetPosition(), 0);
  auto utils = UtilsBoss::Query<IHyperlinkEditUtils>();
  ASSERT_TRUE(utils);
  // Destination and number travel together: the link takes over the anchor and 7, and the
  // cross-reference is left with the link's former lack of a destination.
  EXPECT_EQ(utils->SwapDestinations(UIDRef(db, f.link), UIDRef(db, f.xref)), kSuccess);
  EXPECT_EQ(Src(f.link).destination, f.destination);
  EXPECT_EQ(Src(f.link).destination_number, 7u);
  EXPECT_EQ(Src(f.xref).destination, kInvalidUID);
  xref->GetDestination(value);
  EXPECT_EQ(value.destination, 0u);  // the third word 0: none
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"exchange hyperlinks at positions 0 and 1",
                                      "exchange the destinations of hyperlinks " + std::to_string(f.link) + " and " +
                                          std::to_string(f.xref)}));

  // Taken after the two successful exchanges, so the last comparison covers the six refusals that
  // follow.
  const DocumentData before = doc->Data();
  // With two entries the positions are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(list->SwapPositions(0, 2), kFailure);
  EXPECT_EQ(list->SwapPositions(-1, 0), kFailure);
  // The second object exists but is no hyperlink source, which is refused just like a reference to
  // nothing.
  EXPECT_EQ(utils->SwapDestinations(UIDRef(db, f.link), UIDRef(db, f.destination)), kFailure);
  EXPECT_EQ(utils->SwapDestinations(UIDRef(db, f.link), UIDRef()), kFailure);
  session.Faults().FailCommand(kClass_SwapHyperlinkPositionsCmd);
  session.Faults().FailCommand(kClass_SwapHyperlinkDestinationsCmd);
  // The same arguments succeeded above, so these two failures come from the armed faults.
  EXPECT_EQ(list->SwapPositions(0, 1), kFailure);
  EXPECT_EQ(utils->SwapDestinations(UIDRef(db, f.link), UIDRef(db, f.xref)), kFailure);
  EXPECT_EQ(doc->Data(), before);
}

TEST_F(LinkEdits, CrossReferenceSourceDataSetsNumberAndRange) {
  Open();
  InterfacePtr<IHyperlinkDestNumber> data(db, f.xref, kIID_HyperlinkDestNumber);
  ASSERT_TRUE(data);
  // The arguments are number, length and start: 3 units from 11 give [11, 14), so the start moves
  // up from 10 while the end stays at 14.
  EXPECT_EQ(data->SetSourceData(9, 3, 11), kSuccess);
  EXPECT_EQ(data->GetDestNumber(), 9u);
  EXPECT_EQ(std::make_pair(Src(f.xref).start, Src(f.xref).end), std::make_pair(11, 14));
  EXPECT_EQ(Commands(),
            std::vector<std::string>{"set source " + std::to_string(f.xref) + " to number 9 over 3 units at 11"});
  const DocumentData before = doc->Data();
  // 3 units from 37 would end at 40, one unit beyond the text.
  EXPECT_EQ(data->SetSourceData(9, 3, 37), kFailure);  // past the story's end (39)
  EXPECT_EQ(data->SetSourceData(9, -1, 11), kFailure);
  EXPECT_EQ(data->SetSourceData(9, 1, -1), kFailure);
  session.Faults().FailCommand(kClass_SetCrossReferenceSourceCmd);
  // The range [1, 2) lies within the text, so this refusal comes from the fault and not from the
  // arguments.
  EXPECT_EQ(data->SetSourceData(1, 1, 1), kFailure);
  EXPECT_EQ(doc->Data(), before);
}

TEST_F(LinkEdits, ACrossReferenceSourceGivesItsTextRangeAndTheFormatsPrefix) {
  // Set on the builder's root record before Open, since Open turns those records into the
  // document.
  f.b.RootRecord().cross_reference_prefix = u"see ";
  Open();
  InterfacePtr<ICrossReferenceSource> source(db, f.xref, kIID_CrossReferenceSource);
  ASSERT_TRUE(source);
  // The range leads on to a text model, whose UID is checked to be the story's, so the chain from
  // source to range to story is followed to its end.
  InterfacePtr<ISourceTextRange> range(source->QueryRange());
  ASSERT_TRUE(range);
  EXPECT_EQ(range->GetStart(), 10);
  EXPECT_EQ(range->GetEnd(), 14);
  InterfacePtr<ITextModel> model(range->QueryTextModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(GetUIDRef(model.get()).GetUID(), f.story);
  // A plain hyperlink is no cross-reference source.
  EXPECT_FALSE(InterfacePtr<ICrossReferenceSource>(db, f.link, kIID_CrossReferenceSource));
  InterfacePtr<ICrossReferenceFormat> format(db, db->GetRootUID(), kIID_CrossReferenceFormat);
  auto utils = UtilsBoss::Query<ICrossReferenceFormatUtils>();
  ASSERT_TRUE(format && utils);
  EXPECT_EQ(utils->GetFormatPrefix(format).GetUTF16(), u"see ");
  // No format means an empty prefix, not an error.
  EXPECT_EQ(utils->GetFormatPrefix(nullptr).GetUTF16(), u"");
}

// Each case applies to the story as built: Shown over [16, 22), Hidden over [30, 35).
TEST_F(LinkEdits, ConditionsAppliedOverRangesWithAndWithoutReplace) {
  // The whole run list is compared, so a run a case does not list must be gone. Clearing [14, 34),
  // for instance, wipes Shown over [16, 22) and cuts Hidden [30, 35) down to its last unit, {34,
  // 1}. Giving Shown to [22, 25) extends [16, 22) into a single run of 9 units.
  const struct {
    const char* what;
    TextIndex start;
    std::int32_t length;
    bool shown, hidden;
    bool replace;
    std::vector<std::tuple<TextIndex, std::int32_t, bool, bool>> runs;  // start, length, shown, hidden
  } cases[] = {
      {"replace inside a run splits it", 18, 2, false, true, true,
       {{16, 2, true, false}, {18, 2, false, true}, {20, 2, true, false}, {30, 5, false, true}}},
      {"replace by nothing removes", 14, 20, false, false, true, {{34, 1, false, true}}},
      {"replace joins a touching equal run", 22, 3, true, false, true, {{16, 9, true, false}, {30, 5, false, true}}},
      {"add keeps what is there", 0, 4, true, true, false,
       {{0, 4, true, true}, {16, 6, true, false}, {30, 5, false, true}}},
      {"length 0 changes nothing", 5, 0, true, false, true, {{16, 6, true, false}, {30, 5, false, true}}},
  };
  Open();
  const std::vector<ConditionRunData> original = Runs();
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the built runs back directly, not through a command, so that the cases do not build
    // on each other.
    doc->Edit().Get<StoryRecord>(f.story)->condition_runs = original;
    K2Vector<UID> list;
    if (c.hidden) list.push_back(f.hidden);  // out of the document's order on purpose
    if (c.shown) list.push_back(f.shown);
    EXPECT_EQ(utils->ApplyConditions(UIDRef(db, f.story), c.start, c.length, list, c.replace ? kTrue : kFalse),
              kSuccess);
    std::vector<ConditionRunData> expected;
    // Shown goes first here although the call passes Hidden first: a run stores its conditions in
    // the document's order, whatever order the caller gives.
    for (const auto& [start, length, shown, hidden] : c.runs) {
      std::vector<UID> conditions;
      if (shown) conditions.push_back(f.shown);
      if (hidden) conditions.push_back(f.hidden);
      expected.push_back({start, length, conditions});
    }
    EXPECT_EQ(Runs(), expected);
  }
  // The last case has length 0. It is logged all the same, so a call with nothing to change still
  // runs as a command.
  EXPECT_EQ(Commands().back(), "replace conditions [" + std::to_string(f.shown) + "] over 0 units at 5 in story " +
                                   std::to_string(f.story));
}

TEST_F(LinkEdits, AConditionApplicationThatCannotBeMadeChangesNothing) {
  Open();
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  const DocumentData before = doc->Data();
  const UIDRef story(db, f.story);
  // 38 + 2 = 40, one more than the story's 39 units.
  EXPECT_EQ(utils->ApplyConditions(story, 38, 2, {f.shown}, kTrue), kFailure);       // past the end
  EXPECT_EQ(utils->ApplyConditions(story, -1, 2, {f.shown}, kTrue), kFailure);
  EXPECT_EQ(utils->ApplyConditions(story, 0, 2, {f.link}, kTrue), kFailure);         // not a condition
  EXPECT_EQ(utils->ApplyConditions(UIDRef(db, f.link), 0, 2, {f.shown}, kTrue), kFailure);  // not a story
  EXPECT_EQ(utils->ApplyConditions(UIDRef(), 0, 2, {f.shown}, kTrue), kFailure);
  // The last argument is the error code to report: the caller gets this 31 back, not the general
  // kFailure.
  session.Faults().FailCommand(kClass_ApplyConditionsCmd, 1, 0, 31);
  EXPECT_EQ(utils->ApplyConditions(story, 0, 2, {f.shown}, kTrue), 31);
  EXPECT_EQ(doc->Data(), before);
  // Neither the refusals nor the failed command may mark the document as modified.
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
