// Views of links, bookmarks, text variables, conditions, XML elements,
// nested styles, fonts and swatches over one built document.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_error.h"
#include "host/document/document_file.h"
#include "host/document/document_interfaces.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/objects/text_variables.h"
#include "host/objects/xml_elements.h"
#include "host/session/session_interfaces.h"
#include "host/text/fonts.h"
#include "host/text/run_in_styles.h"
#include "host/text/swatches.h"
#include "host/text/text_edit.h"
#include "host/text/text_model.h"
#include "host/text/track_changes.h"
#include "tests/host/objects/links_document.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

class LinkViews : public hosttest::HostFixture {
 protected:
  // The document opens in the initializer list, so the order of the members matters: f is built
  // before doc opens it, and doc is set before it is asked for db. Tests that need other data edit
  // the open document.
  LinkViews() : doc(&f.b.Open(session)), db(doc->GetDataBase()) {}
  std::u16string Text(const PMString& s) { return s.GetUTF16(); }

  hosttest::LinksDocument f;
  Document* doc;
  IDataBase* db;
};

TEST(LinksDocumentFile, SavedReopenedAndSavedAgainIsIdentical) {
  hosttest::LinksDocument f;
  const DocumentData data = f.b.Build();
  // Writing, reading and writing again checks both directions: equal data shows that nothing was
  // lost, and equal bytes that the same data is written the same way twice.
  const std::string bytes = WriteDocument(data);
  const DocumentData back = ReadDocument(bytes, "links.indd");
  EXPECT_EQ(back, data);
  EXPECT_EQ(WriteDocument(back), bytes);
  EXPECT_NE(bytes.find("\"nested_style_lengths\""), std::string::npos);
}

TEST(LinksDocumentFile, AChildWithASecondParentIsRefused) {
  // A shared child turns a tree into a graph whose walks grow without bound.
  const std::vector<std::function<void(hosttest::LinksDocument&)>> damage = {
      [](hosttest::LinksDocument& f) { f.b.Get<XMLElementRecord>(f.xmlBody).children.push_back(f.xmlEm); },
      [](hosttest::LinksDocument& f) { f.b.RootRecord().xml_elements.push_back(f.xmlBody); },
      [](hosttest::LinksDocument& f) { f.b.RootRecord().bookmarks.push_back(f.section11); },
      [](hosttest::LinksDocument& f) { f.b.Get<BookmarkRecord>(f.chapter2).children.push_back(f.section12); },
  };
  // A fresh document for each kind of damage: Em under both Title and Body, Body as child and
  // root, Section 1.1 as child and root, Section 1.2 under both chapters.
  for (const auto& damageIt : damage) {
    hosttest::LinksDocument f;
    damageIt(f);
    // Caught by hand so that the message can be examined: a refusal for some other reason must not
    // count.
    try {
      (void)f.b.Build();
      ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find("has a second parent"), std::string::npos) << e.what();
    }
  }
}

TEST_F(LinkViews, HyperlinkSourcesAndCrossReferences) {
  auto utils = UtilsBoss::Query<IHyperlinkUtils>();
  ASSERT_TRUE(utils);
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  struct Case {
    TextIndex index;
    std::optional<UID> source;  // none: no source covers it
    TextIndex start, end;
  };
  // Ranges are half-open: 4 and 8 belong to the link, 9 is the space between the two sources, and
  // 13 is the last unit of the cross-reference. 99 lies beyond the text and simply finds nothing.
  const std::vector<Case> cases = {
      {3, std::nullopt, -1, -1}, {4, f.link, 4, 9},  {8, f.link, 4, 9},   {9, std::nullopt, -1, -1},
      {10, f.xref, 10, 14},      {13, f.xref, 10, 14}, {14, std::nullopt, -1, -1}, {99, std::nullopt, -1, -1}};
  for (const Case& c : cases) {
    TextIndex start = -1, end = -1;
    InterfacePtr<IHyperlinkSource> source(utils->QuerySourceAt(model.get(), c.index, &start, &end));
    // The optional tells "no source" apart from a source that reports UID 0.
    EXPECT_EQ(source ? std::optional<UID>(source->GetUID()) : std::nullopt, c.source) << c.index;
    EXPECT_EQ(start, c.start) << c.index;
    EXPECT_EQ(end, c.end) << c.index;
  }
  EXPECT_EQ(utils->QuerySourceAt(nullptr, 4, nullptr, nullptr), nullptr);

  // The answer is an integer of which just zero or non-zero counts, so the checks do not rely on a
  // particular value. Another kind of object and a missing database both give zero.
  EXPECT_EQ(utils->IsCrossReference(db, f.link), 0);
  EXPECT_NE(utils->IsCrossReference(db, f.xref), 0);
  EXPECT_EQ(utils->IsCrossReference(db, f.story), 0);
  EXPECT_EQ(utils->IsCrossReference(nullptr, f.xref), 0);

  PMString name;
  InterfacePtr<IHyperlinkSourceName>(db, f.xref, kIID_HyperlinkSourceName)->GetName(name);
  EXPECT_EQ(Text(name), u"xref1");
  EXPECT_EQ(InterfacePtr<IHyperlinkDestNumber>(db, f.xref, kIID_HyperlinkDestNumber)->GetDestNumber(), 7u);

  // The marker in the text leads to a text anchor; its type compares without regard to case.
  std::uint32_t dest = 0;
  InterfacePtr<IDestinationMarker>(db, f.marker, kIID_DestinationMarker)->GetDestinationUID(dest);
  EXPECT_EQ(dest, f.destination);
  InterfacePtr<IHyperlinkDestination> destination(db, dest, kIID_HyperlinkDestination);
  ASSERT_TRUE(destination);
  destination->GetTypeName(name);
  EXPECT_EQ(name.Compare(0, PMString(u"text anchor")), 0);
  // Compare's first argument chooses the mode: 0 ignores case, 1 does not. The stored type name
  // thus differs from the text given here in case alone.
  EXPECT_NE(name.Compare(1, PMString(u"text anchor")), 0);
  destination->GetName(name);
  EXPECT_EQ(Text(name), u"Intro anchor");

  // A switched-off name is a missing name.
  doc->SwitchOff(f.link, kIID_HyperlinkSourceName);
  EXPECT_FALSE(InterfacePtr<IHyperlinkSourceName>(db, f.link, kIID_HyperlinkSourceName));
}

// Overlapping sources: the first of the document's list that covers an
// index wins, whatever their starts; another story's sources never answer.
class OverlappingLinks : public hosttest::HostFixture {
 protected:
  // The new sources go in before Open and after those of LinksDocument, which gives the list order
  // link, cross-reference, wide, inner, elsewhere.
  OverlappingLinks() {
    wide = f.b.HyperlinkSource(f.story, 2, 12, u"wide");
    // The narrowest source, yet not the answer at 5: that index also belongs to the link and to
    // wide, both ahead of it in the list. With the link switched off, wide takes over.
    inner = f.b.HyperlinkSource(f.story, 5, 6, u"inner");
    auto s = f.b.Story();
    s.Para(u"other text", f.b.BasicParagraph());
    otherStory = s;
    // Its range [0, 5) overlaps indexes asked for in the first story, so a look-up that ignored
    // the story would return it for index 1.
    elsewhere = f.b.HyperlinkSource(otherStory, 0, 5, u"elsewhere");
    doc = &f.b.Open(session);
    db = doc->GetDataBase();
  }

  // The source's UID and extent at index, or 0.
  std::tuple<UID, TextIndex, TextIndex> At(UID story, TextIndex index) const {
    auto utils = UtilsBoss::Query<IHyperlinkUtils>();
    InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
    TextIndex start = -1, end = -1;
    InterfacePtr<IHyperlinkSource> source(utils->QuerySourceAt(model.get(), index, &start, &end));
    return {source ? source->GetUID() : kInvalidUID, start, end};
  }

  hosttest::LinksDocument f;  // link [4, 9) and the cross-reference [10, 14) come first in the list
  UID wide = 0, inner = 0, otherStory = 0, elsewhere = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(OverlappingLinks, TheFirstCoveringSourceInListOrder) {
  using R = std::tuple<UID, TextIndex, TextIndex>;
  struct Case {
    TextIndex index;
    R expected;
  };
  // wide spans [2, 12) but answers only where no earlier source does: at 2, before the link
  // starts, and at 9, between the link and the cross-reference. At 10 the cross-reference wins by
  // its place in the list, at 12 wide has ended, and at 14 no source is left.
  const std::vector<Case> cases = {{1, R{0, -1, -1}},        {2, R{wide, 2, 12}},       {4, R{f.link, 4, 9}},
                                   {5, R{f.link, 4, 9}},     {8, R{f.link, 4, 9}},      {9, R{wide, 2, 12}},
                                   {10, R{f.xref, 10, 14}},  {12, R{f.xref, 10, 14}},   {14, R{0, -1, -1}},
                                   {-1, R{0, -1, -1}}};
  for (const Case& c : cases) EXPECT_EQ(At(f.story, c.index), c.expected) << c.index;
  EXPECT_EQ(At(otherStory, 3), (R{elsewhere, 0, 5}));
  // 6 lies inside wide of the first story, which must not answer for this one.
  EXPECT_EQ(At(otherStory, 6), (R{0, -1, -1}));

  // A source that cannot be instantiated hands the index to the next one in the list.
  doc->SwitchOff(f.link, kIID_HyperlinkSource);
  EXPECT_EQ(At(f.story, 5), (R{wide, 2, 12}));
  doc->SwitchOn(f.link, kIID_HyperlinkSource);
  // Switching the interface back on takes effect at the next look-up, so the earlier miss is not
  // remembered.
  EXPECT_EQ(At(f.story, 5), (R{f.link, 4, 9}));
}

TEST_F(OverlappingLinks, AnEditMovesTheSourcesForTheNextLookUp) {
  using R = std::tuple<UID, TextIndex, TextIndex>;
  // Looking up before the edit matters: anything kept from this first search would be out of date
  // once the text has moved.
  ASSERT_EQ(At(f.story, 4), (R{f.link, 4, 9}));
  ASSERT_TRUE(InsertText(doc->Edit(), f.story, 0, u"xx"));
  // Two units at the front shift the ranges by 2. Index 4, the link's before, is now the start of
  // wide [4, 14), and the link begins at 6.
  EXPECT_EQ(At(f.story, 4), (R{wide, 4, 14}));
  EXPECT_EQ(At(f.story, 6), (R{f.link, 6, 11}));
  EXPECT_EQ(At(f.story, 15), (R{f.xref, 12, 16}));
}

TEST_F(LinkViews, BookmarkTreeFromTheRoot) {
  auto utils = UtilsBoss::Query<IBookmarkUtils>();
  ASSERT_TRUE(utils);
  std::vector<std::tuple<int, std::u16string, UID>> walked;  // depth, name, destination
  // A std::function, because the lambda calls itself. It has to return void for ASSERT_TRUE, which
  // on failure leaves just the current level of the walk.
  std::function<void(const UIDRef&, int)> walk = [&](const UIDRef& parent, int depth) {
    // A bookmark without children gives 0, which ends the recursion.
    const std::int32_t n = utils->GetChildCount(parent);
    for (std::int32_t i = 0; i < n; ++i) {
      UIDRef child;
      utils->GetNthChild(child, parent, static_cast<std::uint32_t>(i));
      InterfacePtr<IBookmark> bookmark(child, kIID_Bookmark);
      ASSERT_TRUE(bookmark);
      PMString name;
      bookmark->GetName(name);
      walked.emplace_back(depth, name.GetUTF16(), bookmark->GetDestinationUID());
      walk(child, depth + 1);
    }
  };
  // The root object stands in as parent of the top-level bookmarks, so one walk covers the whole
  // tree, depth first.
  walk(db->GetRootRef(), 0);
  const std::vector<std::tuple<int, std::u16string, UID>> expected = {{0, u"Chapter 1", f.destination},
                                                                      {1, u"Section 1.1", f.destination},
                                                                      {1, u"Section 1.2", kInvalidUID},
                                                                      {0, u"Chapter 2", kInvalidUID}};
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(utils->GetNthChild(UIDRef(db, f.chapter1), 1).GetUID(), f.section12);
  // Chapter 1 has two children, so index 2 is past the end and gives an unset reference.
  EXPECT_FALSE(utils->GetNthChild(UIDRef(db, f.chapter1), 2).IsSet());
  // An object that is no bookmark, or no object at all, counts as having no children.
  EXPECT_EQ(utils->GetChildCount(UIDRef(db, f.story)), 0);
  EXPECT_EQ(utils->GetChildCount(UIDRef()), 0);
}

TEST_F(LinkViews, TextVariablesOfEveryKindAndTheirInstances) {
  InterfacePtr<ITextVariableTable> table(db, db->GetRootUID(), kIID_VariableTable);
  ASSERT_TRUE(table);
  struct Row {
    std::u16string name;
    ClassID type;
    std::u16string custom, before, after;
  };
  // The rows follow the order in which the variables were built, since the table is read by
  // position.
  const std::vector<Row> rows = {{u"Title", kClass_VariableCustomText, u"My Book", u"", u""},
                                 {u"Today", kClass_VariableDate1, u"", u"", u""},
                                 {u"Chapter", kClass_VariableChapterNumber, u"", u"", u""},
                                 {u"File", kClass_VariableFileName, u"", u"[", u"]"},
                                 {u"Pages", kClass_VariableTotalPages, u"", u"", u""},
                                 {u"Header", kClass_VariableRunningHeader, u"", u"Chapter: ", u""},
                                 {u"Odd", ClassID{0x7F0001FF}, u"", u"", u""}};
  // Stops the test on a wrong count, before the loop asks for positions that may not exist.
  ASSERT_EQ(table->GetCount(), static_cast<std::int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    InterfacePtr<ITextVariable> v(table->QueryNth(static_cast<std::int32_t>(i)));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetName().GetUTF16(), rows[i].name);
    EXPECT_EQ(v->GetType(), rows[i].type);
    EXPECT_EQ(v->GetCustomText().GetUTF16(), rows[i].custom);
    EXPECT_EQ(v->GetTextBefore().GetUTF16(), rows[i].before);
    EXPECT_EQ(v->GetTextAfter().GetUTF16(), rows[i].after);
  }
  EXPECT_EQ(table->QueryNth(-1), nullptr);
  // Seven variables take the positions 0 to 6, so 7 is the first one past the end.
  EXPECT_EQ(table->QueryNth(7), nullptr);

  // The instance names its variable; the table gives the variable's UID by that name.
  InterfacePtr<IVariableInstanceName> instanceName(db, f.instance, kIID_VariableInstanceName);
  InterfacePtr<IVariableInstanceText> instanceText(db, f.instance, kIID_VariableInstanceText);
  ASSERT_TRUE(instanceName && instanceText);
  // The way from an instance to its variable goes through the name: name to table entry, entry to
  // key, key to UID.
  const TextVariableEntry entry = table->FindEntryByName(WideString(instanceName->GetVariableName()));
  ASSERT_TRUE(entry.IsValid());
  UID uid = 0;
  EXPECT_EQ(table->GetUIDForKey(uid, entry.GetKey()), kTrue);
  EXPECT_EQ(uid, f.fileName);
  // The instance gives the text stored in it, with the variable's brackets already part of that
  // text.
  EXPECT_EQ(instanceText->GetCurrentText(0, 0).GetUTF16(), u"[Test.indd]");

  EXPECT_FALSE(table->FindEntryByName(WideString(u"file")).IsValid());
  // uid still holds the file name variable from above. A key that is not found must reset it, not
  // leave the old value behind.
  EXPECT_EQ(table->GetUIDForKey(uid, 0), kFalse);
  EXPECT_EQ(uid, kInvalidUID);
  EXPECT_EQ(table->GetUIDForKey(uid, 8), kFalse);
}

TEST_F(LinkViews, ConditionsListStatesNamesAndRanges) {
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  ASSERT_TRUE(utils);
  const K2Vector<UID>* list = utils->GetConditions(db);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (K2Vector<UID>{f.shown, f.hidden}));
  EXPECT_EQ(utils->GetConditions(nullptr), nullptr);
  EXPECT_EQ(utils->GetState(UIDRef(db, f.shown)), 1);
  EXPECT_EQ(utils->GetState(UIDRef(db, f.hidden)), 0);
  EXPECT_EQ(utils->GetConditionName(UIDRef(db, f.hidden)).GetUTF16(), u"Hidden");
  EXPECT_TRUE(utils->GetConditionName(UIDRef(db, f.story)).empty());

  struct Case {
    TextIndex start, end;
    K2Vector<UID> applied;
  };
  // An overlap of one unit is enough: [0, 16) stops short of Shown, [0, 17) reaches it. [30, 30)
  // is empty and finds nothing, although 30 lies inside Hidden.
  const std::vector<Case> cases = {{0, 16, {}},        {0, 17, {f.shown}},          {21, 22, {f.shown}},
                                   {22, 30, {}},       {16, 39, {f.shown, f.hidden}}, {34, 35, {f.hidden}},
                                   {35, 39, {}},       {30, 30, {}}};
  for (const Case& c : cases) {
    // Starting with a wrong entry and a wrong count shows that the call replaces the list and sets
    // the count even when it finds nothing.
    K2Vector<UID> applied{99};
    std::int32_t count = -1;
    EXPECT_EQ(utils->GetAppliedConditions(applied, UIDRef(db, f.story), c.start, c.end, &count),
              static_cast<std::int32_t>(c.applied.size()));
    EXPECT_EQ(applied, c.applied) << c.start << ".." << c.end;
    EXPECT_EQ(count, static_cast<std::int32_t>(c.applied.size()));
  }
}

TEST_F(LinkViews, TrackedChangesAreReported) {
  auto utils = UtilsBoss::Query<ITrackChangesUtils>();
  EXPECT_EQ(utils->HasUnacceptedChanges(UIDRef(db, f.story)), kTrue);
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  InterfacePtr<ITrackChangesStrand> strand(
      static_cast<ITrackChangesStrand*>(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand)));
  ASSERT_TRUE(strand);
  std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(0, -1));
  ASSERT_TRUE(it);
  // The iterator starts on the deletion, so two changes allow one step.
  EXPECT_TRUE(it->Next());
  EXPECT_FALSE(it->Next());
  // The end is exclusive: the first change starts at 30, so [0, 30) holds none and there is no
  // iterator.
  EXPECT_EQ(std::unique_ptr<IChangeIterator>(strand->QueryChangeIterator(0, 30)), nullptr);
  // A deleted range stays in the text until accepted.
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->text.substr(25), u"keep gone new\r");
}

TEST_F(LinkViews, XMLElementsParentsFirst) {
  auto utils = UtilsBoss::Query<IXMLElementUtils>();
  ASSERT_TRUE(utils);
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  std::vector<UID> uids;
  for (const XMLReference& e : utils->GetElements(document.get())) {
    EXPECT_EQ(e.GetDataBase(), db);
    uids.push_back(e.GetUID());
  }
  // Depth first, not level by level: Em, two levels down, comes before Body, a direct child of
  // Story.
  EXPECT_EQ(uids, (std::vector<UID>{f.xmlStory, f.xmlTitle, f.xmlEm, f.xmlBody}));
  EXPECT_TRUE(utils->GetElements(nullptr).empty());
}

TEST_F(LinkViews, NestedStylesByPosition) {
  auto utils = UtilsBoss::Query<IRunInStyleUtils>();
  ASSERT_TRUE(utils);
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  // The made-up entry has to vanish, since the call replaces the list.
  K2Vector<RunInStyleResult> results{{1, {}}};
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 0, 0, results, 0, 0), 1);
  // A result is a length with its styles: 3 units of Bold and 12 of Italic add up to the
  // paragraph's 15.
  EXPECT_EQ(results, (K2Vector<RunInStyleResult>{{3, {f.bold}}, {12, {f.italic}}}));
  // A paragraph without rules: success, no results.
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 15, 0, results, 0, 0), 1);
  // Returning 1 with an empty list sets a paragraph without rules apart from a bad position, which
  // returns 0.
  EXPECT_TRUE(results.empty());
  // Not a paragraph start, outside the text, no model.
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 1, 0, results, 0, 0), 0);
  // 39 is the length of the text, one past its last index.
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 39, 0, results, 0, 0), 0);
  EXPECT_EQ(utils->GetRunInStyleResults(nullptr, 0, 0, results, 0, 0), 0);

  // A rule longer than the paragraph is cut at its end; a negative length fails.
  doc->Edit().Get<ParagraphStyleRecord>(f.lead)->composition.nested_style_lengths = std::vector<std::int32_t>{40};
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 0, 0, results, 0, 0), 1);
  // Bold's 40 units are cut to 15, which leaves nothing for Italic, so there is no second result.
  EXPECT_EQ(results, (K2Vector<RunInStyleResult>{{15, {f.bold}}}));
  doc->Edit().Get<ParagraphStyleRecord>(f.lead)->composition.nested_style_lengths = std::vector<std::int32_t>{-1};
  EXPECT_EQ(utils->GetRunInStyleResults(model.get(), 0, 0, results, 0, 0), 0);
}

TEST_F(LinkViews, FontsComeFromTheSessionCatalogue) {
  FontData minion;
  // default_metric answers where no metric of its own is set: 5 gives 0.9, while 6 falls back to
  // 0.7.
  minion.default_metric = 0.7;
  minion.metrics[5] = 0.9;
  FontData symbol;
  symbol.descriptor[kFontDescriptorCharSetByte] = 2;
  FontData broken;
  broken.has_descriptor = false;
  session.Fonts().Add(u"Minion", minion);
  session.Fonts().Add(u"Symbol", symbol);
  session.Fonts().Add(u"Broken", broken);

  InterfacePtr<IFontMgr> fonts(GetExecutionContextSession(), kIID_FontMgr);
  ASSERT_TRUE(fonts);
  InterfacePtr<IFontInstance> font(fonts->QueryFont(PMString(u"Minion"), 0, 0x40000000, 2, 0));
  ASSERT_TRUE(font);
  PMReal metric = -1;
  font->GetMetric(metric, 5);
  EXPECT_DOUBLE_EQ(metric, 0.9);
  font->GetMetric(metric, 6);
  EXPECT_DOUBLE_EQ(metric, 0.7);
  std::uint8_t descriptor[kFontDescriptorSize] = {};
  EXPECT_NE(font->GetDescriptor(descriptor), 0);
  EXPECT_EQ(descriptor[kFontDescriptorCharSetByte], 0);
  InterfacePtr<IFontInstance> sym(fonts->QueryFont(PMString(u"Symbol")));
  EXPECT_NE(sym->GetDescriptor(descriptor), 0);
  EXPECT_EQ(descriptor[kFontDescriptorCharSetByte], 2);
  InterfacePtr<IFontInstance> bad(fonts->QueryFont(PMString(u"Broken")));
  // A font without a descriptor is still found, but asking for the descriptor returns 0.
  EXPECT_EQ(bad->GetDescriptor(descriptor), 0);
  // Font names are matched with regard to case.
  EXPECT_EQ(fonts->QueryFont(PMString(u"minion")), nullptr);

  // Comes last, because with the font interface off even a catalogued font can no longer be had.
  session.Classes().SwitchOff(kClass_Font, kIID_Font);
  EXPECT_EQ(fonts->QueryFont(PMString(u"Minion")), nullptr);
}

TEST_F(LinkViews, SwatchesByNameAndTheirColours) {
  InterfacePtr<ISwatchList> swatches(db, db->GetRootUID(), kIID_SwatchList);
  ASSERT_TRUE(swatches);
  struct Case {
    std::u16string name;
    UID uid;
    std::int32_t space;
    K2Vector<PMReal> components;
  };
  // The number of components goes with the colour space: three for RGB, four for CMYK.
  const std::vector<Case> cases = {{u"Red", f.red, kColorSpaceRGB, {1, 0, 0}},
                                   {u"Cyan", f.cyan, kColorSpaceCMYK, {1, 0, 0, 0}}};
  for (const Case& c : cases) {
    UIDRef ref;
    EXPECT_EQ(swatches->FindByName(ref, PMString(c.name)), kTrue);
    EXPECT_EQ(ref, UIDRef(db, c.uid));
    InterfacePtr<IColorData> colour(ref, kIID_Color);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetColorSpace(), c.space);
    EXPECT_EQ(colour->GetComponents(), c.components);
  }
  // Starts out pointing at Red, so the failed search, where just the case of the name differs, has
  // to clear it.
  UIDRef none(db, f.red);
  EXPECT_EQ(swatches->FindByName(none, PMString(u"red")), kFalse);
  EXPECT_FALSE(none.IsSet());
}

}  // namespace
