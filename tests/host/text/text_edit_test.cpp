// Inserting and deleting text keeps every record with text positions in step.
#include "host/text/text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/text/track_changes.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

std::vector<std::int32_t> Lengths(const std::vector<StyleRunData>& runs) {
  std::vector<std::int32_t> out;
  for (const auto& r : runs) out.push_back(r.length);
  return out;
}

// Own text "ab\rcd\r" (paragraphs A, B; character runs "ab\r" [None], "c" Bold, "d\r" [None]),
// then a footnote thread "\u0004\tx\r" (6..9) and a table-cell thread "yz" (10..11), each
// with a character run of its own; the table anchor sits on "x" (8).
struct Fixture {
  DocumentBuilder b;
  UID a = 0, bpara = 0, bold = 0, story = 0, note = 0, table = 0, anchor = 0, link = 0, xml = 0, cond = 0;

  Fixture() {
    a = b.ParagraphStyle(u"A");
    bpara = b.ParagraphStyle(u"B");
    bold = b.CharacterStyle(u"Bold");
    cond = b.Condition(u"C");
    auto s = b.Story();
    s.Para(u"ab", a);
    s.Paragraph(bpara).Text(u"c", bold).Text(u"d").End();
    story = s;
    note = b.Footnote(s);
    table = b.Object(kClass_Table, TableRecord{});
    s.OwnedItem(1, kClass_FootnoteReference, note);
    s.Thread(note).Para(u"\u0004\tx", a);
    s.Thread(table, 5).Paragraph(a).Text(u"yz");
    s.OwnedItem(8, kClass_TableAnchor, b.Object(kClass_TableAnchor, TableAnchorRecord{table}));
    s.Conditions(3, 2, {cond}).Change(ChangeKind::kInsert, 4, 1);
    link = b.HyperlinkSource(s, 3, 5, u"l");
    xml = b.XMLElement(u"T", s, 0, 6);
  }
  StoryRecord& S() { return *b.Data().Get<StoryRecord>(story); }
};

TEST(TextEdit, InsertShiftsEveryIndexedRecord) {
  struct Case {
    TextIndex at;
    std::vector<std::int32_t> paragraphRuns, characterRuns;
    std::int32_t ownLength;
    std::vector<std::pair<TextIndex, std::int32_t>> threads;
    std::vector<TextIndex> owned;
    std::pair<TextIndex, std::int32_t> condition, change, link, xml;
  };
  // Two units inserted at each position.
  const std::vector<Case> cases = {
      // At 0: the first runs grow, everything moves.
      {0, {5, 3, 4, 2}, {5, 1, 2, 4, 2}, 8, {{8, 4}, {12, 2}}, {3, 10}, {5, 2}, {6, 1}, {5, 7}, {2, 6}},
      // Inside "ab": the character before decides.
      {1, {5, 3, 4, 2}, {5, 1, 2, 4, 2}, 8, {{8, 4}, {12, 2}}, {3, 10}, {5, 2}, {6, 1}, {5, 7}, {0, 8}},
      // After "ab\r", the start of paragraph B: B's paragraph run, the [None] run of "ab\r".
      {3, {3, 5, 4, 2}, {5, 1, 2, 4, 2}, 8, {{8, 4}, {12, 2}}, {1, 10}, {5, 2}, {6, 1}, {5, 7}, {0, 8}},
      // Inside the condition and the link.
      {4, {3, 5, 4, 2}, {3, 3, 2, 4, 2}, 8, {{8, 4}, {12, 2}}, {1, 10}, {3, 4}, {6, 1}, {3, 7}, {0, 8}},
      // At the end of the own text: it grows, the threads move; the link ended before.
      {6, {3, 5, 4, 2}, {3, 1, 4, 4, 2}, 8, {{8, 4}, {12, 2}}, {1, 10}, {3, 2}, {4, 1}, {3, 5}, {0, 6}},
      // Inside the footnote thread, before the table anchor's cell.
      {8, {3, 3, 6, 2}, {3, 1, 2, 6, 2}, 6, {{6, 6}, {12, 2}}, {1, 10}, {3, 2}, {4, 1}, {3, 5}, {0, 6}},
      // At the very end: the last runs and the last thread grow.
      {12, {3, 3, 4, 4}, {3, 1, 2, 4, 4}, 6, {{6, 4}, {10, 4}}, {1, 8}, {3, 2}, {4, 1}, {3, 5}, {0, 6}},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(InsertText(f.b.Data(), f.story, c.at, u"**")) << c.at;
    const StoryRecord& s = f.S();
    EXPECT_EQ(s.text.size(), 14u);
    EXPECT_EQ(s.text.substr(static_cast<std::size_t>(c.at), 2), u"**");
    EXPECT_EQ(Lengths(s.paragraph_runs), c.paragraphRuns) << c.at;
    EXPECT_EQ(Lengths(s.character_runs), c.characterRuns) << c.at;
    EXPECT_EQ(s.own_length, c.ownLength) << c.at;
    std::vector<std::pair<TextIndex, std::int32_t>> threads;
    for (const auto& t : s.threads) threads.emplace_back(t.start, t.length);
    EXPECT_EQ(threads, c.threads) << c.at;
    std::vector<TextIndex> owned;
    for (const auto& o : s.owned_items) owned.push_back(o.at);
    EXPECT_EQ(owned, c.owned) << c.at;
    EXPECT_EQ(std::make_pair(s.condition_runs[0].start, s.condition_runs[0].length), c.condition) << c.at;
    EXPECT_EQ(std::make_pair(s.changes[0].start, s.changes[0].length), c.change) << c.at;
    const auto& link = *f.b.Data().Get<HyperlinkSourceRecord>(f.link);
    EXPECT_EQ(std::make_pair(link.start, link.end), c.link) << c.at;
    const auto& xml = *f.b.Data().Get<XMLElementRecord>(f.xml);
    EXPECT_EQ(std::make_pair(xml.start, xml.length), c.xml) << c.at;
    EXPECT_NO_THROW(ValidateDocument(f.b.Data(), "edited")) << c.at;
  }
  Fixture f;
  EXPECT_FALSE(InsertText(f.b.Data(), f.story, 13, u"x"));
  EXPECT_FALSE(InsertText(f.b.Data(), f.story, -1, u"x"));
  EXPECT_FALSE(InsertText(f.b.Data(), f.a, 0, u"x"));
  EXPECT_EQ(f.S().text.size(), 12u);
}

TEST(TextEdit, InsertWithTrackingOnRecordsTheChange) {
  Fixture f;
  f.S().track_changes = true;
  ASSERT_TRUE(InsertText(f.b.Data(), f.story, 2, u"+"));
  ASSERT_EQ(f.S().changes.size(), 2u);
  EXPECT_EQ(f.S().changes[0], (TrackedChangeData{ChangeKind::kInsert, 2, 1}));
  EXPECT_EQ(f.S().changes[1], (TrackedChangeData{ChangeKind::kInsert, 5, 1}));
}

TEST(TextEdit, DeleteShrinksAndDropsWhatItCovers) {
  Fixture f;
  // "\rcd" (2..5): the paragraph run of A and the Bold run shrink or go, the condition and change go.
  ASSERT_TRUE(DeleteText(f.b.Data(), f.story, 2, 3));
  const StoryRecord& s = f.S();
  EXPECT_EQ(s.text, u"ab\r\u0004\tx\ryz");
  EXPECT_EQ(Lengths(s.paragraph_runs), (std::vector<std::int32_t>{2, 1, 4, 2}));
  EXPECT_EQ(Lengths(s.character_runs), (std::vector<std::int32_t>{2, 1, 4, 2}));
  EXPECT_EQ(s.own_length, 3);
  EXPECT_EQ(s.threads[0].start, 3);
  EXPECT_TRUE(s.condition_runs.empty());
  EXPECT_TRUE(s.changes.empty());
  EXPECT_EQ(s.owned_items.size(), 2u);
  EXPECT_EQ(s.owned_items[1].at, 5);
  const auto& link = *f.b.Data().Get<HyperlinkSourceRecord>(f.link);
  EXPECT_EQ(link.start, 2);
  EXPECT_EQ(link.end, 2);
  EXPECT_NO_THROW(ValidateDocument(f.b.Data(), "edited"));
  // The owned item on a deleted character goes.
  ASSERT_TRUE(DeleteText(f.b.Data(), f.story, 1, 1));
  EXPECT_EQ(f.S().owned_items.size(), 1u);
  EXPECT_FALSE(DeleteText(f.b.Data(), f.story, 5, 20));
}

// Every record kind that holds text positions, before, around and after the
// units 7..8 of the own text "a<fn>c\r" "defghij\r" "k<mark>l\r", then a
// footnote thread and a table-cell thread. No position is 7, 8 or 9, so
// each one is plainly before or after an edit there.
struct AllKinds {
  DocumentBuilder b;
  UID story = 0;
  static constexpr TextIndex kAt = 7;

  AllKinds() {
    const UID a = b.ParagraphStyle(u"A");
    const UID bpara = b.ParagraphStyle(u"B");
    const UID bold = b.CharacterStyle(u"Bold");
    const UID cond = b.Condition(u"C");
    auto s = b.Story();
    s.Paragraph(a).Text(u"a");
    const UID note = hosttest::FootnoteReference(b, s);
    s.Text(u"c", bold).End();
    s.Paragraph(bpara).Text(u"defghij").End();
    s.Paragraph(a).Text(u"k", bold);
    hosttest::IndexMark(b, s, {TopicLevelData{}});
    s.Text(u"l").End();
    story = s;
    const UID table = b.Object(kClass_Table, TableRecord{});
    s.Thread(note).Para(u"\u0004\tx", a);
    s.Thread(table, 5).Paragraph(a).Text(u"yz");
    s.OwnedItem(18, kClass_TableAnchor, b.Object(kClass_TableAnchor, TableAnchorRecord{table}));
    s.Change(ChangeKind::kInsert, 0, 1).Change(ChangeKind::kInsert, 5, 6).Change(ChangeKind::kDelete, 13, 1);
    s.Conditions(1, 2, {cond}).Conditions(6, 4, {cond}).Conditions(12, 3, {cond});
    b.HyperlinkSource(s, 0, 2, u"before");
    b.HyperlinkSource(s, 5, 10, u"around");
    b.HyperlinkSource(s, 13, 15, u"after");
    b.XMLElement(u"T", s, 0, 4);
    b.XMLElement(u"U", s, 4, 8);
    b.XMLElement(u"V", s, 12, 4);
    // Notes and index marks on both sides.
    s.OwnedItem(4, kClass_Note, b.Object(kClass_Note, NoteRecord{u"before", u"Ann", 1525342830, 1525342831}));
    s.OwnedItem(14, kClass_Note, b.Object(kClass_Note, NoteRecord{u"after", {}, 0, 0}));
    s.OwnedItem(5, kClass_IndexMark, b.Object(kClass_IndexMark, IndexMarkRecord{{TopicLevelData{u"e", {}}}}));
    ComposedTextData composed;
    composed.units = {{1, 10, 20, 0}, {6, 30, 20, 0}, {10, 10, 40, 0}, {13, 20, 60, 0}};
    composed.lines = {{0, 0, 4, 12, 9, 11, 0, 0, {}, {{2, 8, 0, 0}}}, {0, 12, 4, 12, 9, 11, 0, 40, {}, {}}};
    S().composed = composed;
  }
  StoryRecord& S() { return *b.Data().Get<StoryRecord>(story); }
};

using Positions = std::vector<std::pair<std::string, TextIndex>>;

// Every text position of every record kind, named by its kind.
Positions AllPositions(const DocumentData& data, UID storyUid) {
  Positions out;
  const StoryRecord& s = *data.Get<StoryRecord>(storyUid);
  auto runs = [&](const char* kind, const std::vector<StyleRunData>& list) {
    TextIndex end = 0;
    for (const auto& r : list) out.emplace_back(kind, end += r.length);
  };
  auto range = [&](const std::string& kind, TextIndex start, TextIndex end) {
    out.emplace_back(kind + " start", start);
    out.emplace_back(kind + " end", end);
  };
  out.emplace_back("text length", static_cast<TextIndex>(s.text.size()));
  out.emplace_back("own length", s.own_length);
  runs("paragraph run end", s.paragraph_runs);
  runs("character run end", s.character_runs);
  for (const auto& o : s.owned_items) out.emplace_back("owned item " + std::to_string(o.class_id.Get()), o.at);
  for (const auto& t : s.threads) range("thread", t.start, t.start + t.length);
  for (const auto& c : s.changes) range("tracked change", c.start, c.start + c.length);
  for (const auto& c : s.condition_runs) range("condition run", c.start, c.start + c.length);
  for (const auto& [uid, object] : data.objects) {
    if (const auto* l = RecordIf<HyperlinkSourceRecord>(&object.record)) range("hyperlink source", l->start, l->end);
    if (const auto* x = RecordIf<XMLElementRecord>(&object.record)) range("xml element", x->start, x->start + x->length);
  }
  if (s.composed) {
    for (const auto& u : s.composed->units) out.emplace_back("composed unit", u.at);
    for (const auto& l : s.composed->lines) range("composed line", l.start, l.start + l.length);
  }
  return out;
}

TEST(TextEdit, EveryEditMovesEveryRecordAfterItAndNoneBefore) {
  struct Case {
    const char* edit;
    std::int32_t count;  // units replaced or deleted at kAt
    std::u16string text;  // what stands there afterwards
    bool (*apply)(DocumentData&, UID);
    ClassID anchored = kInvalidClass;  // the class of an object the edit anchors at kAt
  };
  constexpr TextIndex at = AllKinds::kAt;
  const Case cases[] = {
      {"insert", 0, u"**", [](DocumentData& d, UID s) { return InsertText(d, s, at, u"**"); }},
      {"chunked insert", 0, u"***",
       [](DocumentData& d, UID s) {
         return InsertText(d, s, at, u"*") && InsertText(d, s, at + 1, u"*") && InsertText(d, s, at + 2, u"*");
       }},
      {"delete", 2, u"", [](DocumentData& d, UID s) { return DeleteText(d, s, at, 2); }},
      {"replace longer", 2, u"***", [](DocumentData& d, UID s) { return ReplaceText(d, s, at, 2, u"***"); }},
      {"replace shorter", 2, u"x", [](DocumentData& d, UID s) { return ReplaceText(d, s, at, 2, u"x"); }},
      {"replace by nothing", 2, u"", [](DocumentData& d, UID s) { return ReplaceText(d, s, at, 2, u""); }},
      {"replace at no length", 0, u"+", [](DocumentData& d, UID s) { return ReplaceText(d, s, at, 0, u"+"); }},
      {"chunked replace", 2, u"1234",
       [](DocumentData& d, UID s) { return ReplaceText(d, s, at, 2, u"12") && InsertText(d, s, at + 2, u"34"); }},
      {"insert a note", 0, u"\uFEFF",
       [](DocumentData& d, UID s) {
         return InsertAnchoredObject(d, s, at, u"\uFEFF", kClass_Note, NoteRecord{u"new", {}, 0, 0}) != kInvalidUID;
       },
       kClass_Note},
      {"insert a variable instance", 0, u"\u0018",
       [](DocumentData& d, UID s) {
         return InsertAnchoredObject(d, s, at, u"\u0018", kClass_TextVariableInstance,
                                     VariableInstanceRecord{u"V", u"v"}) != kInvalidUID;
       },
       kClass_TextVariableInstance},
  };
  AllKinds original;
  const Positions before = AllPositions(original.b.Data(), original.story);
  // The fixture holds every kind on both sides of the edit and nothing at it.
  std::set<std::string> kindsBefore, kindsAfter;
  for (const auto& [kind, p] : before) {
    ASSERT_TRUE(p < at || p > at + 2) << kind << " at " << p;
    (p < at ? kindsBefore : kindsAfter).insert(kind);
  }
  const std::string note = "owned item " + std::to_string(kClass_Note.Get());
  EXPECT_TRUE(kindsBefore.count(note) && kindsAfter.count(note));
  EXPECT_TRUE(kindsBefore.count("owned item 77830"));
  for (const char* kind : {"paragraph run end", "character run end", "owned item 46673", "owned item 77830",
                           "thread start", "tracked change end", "condition run end", "hyperlink source end",
                           "xml element end", "composed unit", "composed line end"}) {
    EXPECT_TRUE(kindsAfter.count(kind)) << kind;
  }
  for (const char* kind : {"paragraph run end", "character run end", "owned item 591", "tracked change end",
                           "condition run end", "hyperlink source end", "xml element end", "composed unit",
                           "composed line end"}) {
    EXPECT_TRUE(kindsBefore.count(kind)) << kind;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    AllKinds f;
    const std::u16string old = f.S().text.ToUtf16();
    ASSERT_TRUE(c.apply(f.b.Data(), f.story));
    const auto moved = static_cast<std::int32_t>(c.text.size()) - c.count;
    EXPECT_EQ(f.S().text, old.substr(0, at) + c.text + old.substr(static_cast<std::size_t>(at + c.count)));
    Positions expected;
    for (const auto& [kind, p] : before) expected.emplace_back(kind, p < at ? p : p + moved);
    Positions actual = AllPositions(f.b.Data(), f.story);
    if (c.anchored.IsValid()) {
      // The new object sits on the new unit, between the items before and after.
      const auto it = std::find(actual.begin(), actual.end(),
                                std::pair<std::string, TextIndex>("owned item " + std::to_string(c.anchored.Get()), at));
      ASSERT_NE(it, actual.end());
      actual.erase(it);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_NO_THROW(ValidateDocument(f.b.Data(), "edited"));
    // The edited document comes back from its file as it is.
    EXPECT_EQ(ReadDocument(WriteDocument(f.b.Data()), "edited"), f.b.Data());
  }
}

// A replacement is the insertion after the first replaced unit and the two
// deletions around it; records that end at the insertion point aside (a
// replacement keeps them growing), the document after it is the one those
// three edits make, at every point of a story holding every kind of record.
TEST(TextEdit, AReplacementLeavesTheDocumentItsThreeStepsLeave) {
  const std::u16string wide(24, u'\u4E2D');
  const std::u16string texts[] = {u"", u"*", u"xy\rz", u"\u4E2D\r\u00E9", wide + u"\r" + wide};
  const std::size_t size = AllKinds().S().text.size();
  const Positions before = [] {
    AllKinds f;
    return AllPositions(f.b.Data(), f.story);
  }();
  int compared = 0;
  for (TextIndex at = 0; at < static_cast<TextIndex>(size); ++at) {
    const bool endsAtPoint = std::any_of(before.begin(), before.end(), [&](const auto& p) {
      return p.second == at + 1 && (p.first == "tracked change end" || p.first == "hyperlink source end" ||
                                    p.first == "xml element end");
    });
    if (endsAtPoint) continue;
    const auto rest = static_cast<std::int32_t>(size) - at;
    for (const std::int32_t count : {1, 2, 5, rest}) {
      if (count > rest) continue;
      for (const std::u16string& text : texts) {
        SCOPED_TRACE("at " + std::to_string(at) + " count " + std::to_string(count) + " new " +
                     std::to_string(text.size()));
        AllKinds replaced, stepped;
        ASSERT_TRUE(ReplaceText(replaced.b.Data(), replaced.story, at, count, text));
        const auto n = static_cast<std::int32_t>(text.size());
        ASSERT_TRUE(InsertText(stepped.b.Data(), stepped.story, at + 1, text));
        ASSERT_TRUE(DeleteText(stepped.b.Data(), stepped.story, at, 1));
        ASSERT_TRUE(DeleteText(stepped.b.Data(), stepped.story, at + n, count - 1));
        EXPECT_EQ(replaced.S().text.ToUtf16(), stepped.S().text.ToUtf16());
        EXPECT_TRUE(replaced.b.Data() == stepped.b.Data());
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 100);
}

// Edits find the sources and elements of a story through an index the data
// keeps; objects outside the document's lists count, and the index follows
// every change of the object set between edits.
TEST(TextEdit, SourcesAndElementsMoveWhateverObjectsComeAndGoBetweenEdits) {
  Fixture f;
  DocumentData& d = f.b.Data();
  auto other = f.b.Story();
  other.Para(u"zzzz", f.a);
  const UID otherStory = other;
  const UID otherLink = f.b.HyperlinkSource(otherStory, 1, 3, u"o");
  auto linkAt = [&](UID uid) { return std::make_pair(d.Get<HyperlinkSourceRecord>(uid)->start, d.Get<HyperlinkSourceRecord>(uid)->end); };
  auto xmlAt = [&](UID uid) { return std::make_pair(d.Get<XMLElementRecord>(uid)->start, d.Get<XMLElementRecord>(uid)->length); };

  ASSERT_TRUE(InsertText(d, f.story, 0, u"+"));  // the index is built
  EXPECT_EQ(linkAt(f.link), std::make_pair(4, 6));
  EXPECT_EQ(linkAt(otherLink), std::make_pair(1, 3));

  // Added after the first edit, listed nowhere in the document record.
  const UID loose = d.Add(kClass_HyperlinkSource, HyperlinkSourceRecord{f.story, 5, 7, u"loose", false, 0, kInvalidUID});
  const UID looseXml = d.Add(kClass_XMLElement, XMLElementRecord{u"L", f.story, 2, 4, {}});
  ASSERT_EQ(std::count(d.Root()->hyperlink_sources.begin(), d.Root()->hyperlink_sources.end(), loose), 0);
  ASSERT_TRUE(InsertText(d, f.story, 0, u"+"));
  EXPECT_EQ(linkAt(loose), std::make_pair(6, 8));
  EXPECT_EQ(xmlAt(looseXml), std::make_pair(3, 4));
  EXPECT_EQ(linkAt(f.link), std::make_pair(5, 7));

  // A source gone between edits is passed over; the others still move.
  d.objects.erase(f.link);
  std::erase(d.Root()->hyperlink_sources, f.link);
  ASSERT_TRUE(DeleteText(d, f.story, 0, 1));
  EXPECT_EQ(linkAt(loose), std::make_pair(5, 7));
  EXPECT_EQ(xmlAt(f.xml), std::make_pair(1, 6));

  // A copy keeps its own index: editing one leaves the other as it was.
  DocumentData copy = d;
  EXPECT_EQ(copy, d);
  ASSERT_TRUE(InsertText(copy, f.story, 0, u"+"));
  EXPECT_EQ(linkAt(loose), std::make_pair(5, 7));
  EXPECT_EQ(copy.Get<HyperlinkSourceRecord>(loose)->start, 6);

  // Pointed at another story in place, then told: it moves with that story.
  d.Get<HyperlinkSourceRecord>(loose)->story = otherStory;
  d.Get<HyperlinkSourceRecord>(loose)->start = 0;
  d.Get<HyperlinkSourceRecord>(loose)->end = 2;
  d.holders.Forget();
  ASSERT_TRUE(InsertText(d, f.story, 0, u"+"));
  EXPECT_EQ(linkAt(loose), std::make_pair(0, 2));
  ASSERT_TRUE(InsertText(d, otherStory, 0, u"++"));
  EXPECT_EQ(linkAt(loose), std::make_pair(2, 4));
  EXPECT_EQ(linkAt(otherLink), std::make_pair(3, 5));
  EXPECT_NO_THROW(ValidateDocument(d, "edited"));
}

TEST(TextEdit, ReplacedTextTakesThePlaceOfItsFirstUnit) {
  Fixture f;
  // "c" (3) is Bold, inside the condition [3, 5) and the link [3, 5): "XYZ" in place of "cd" is all
  // three, and the link that covered exactly "cd" covers exactly "XYZ".
  ASSERT_TRUE(ReplaceText(f.b.Data(), f.story, 3, 2, u"XYZ"));
  const StoryRecord& s = f.S();
  EXPECT_EQ(s.text.substr(0, 7), u"ab\rXYZ\r");
  EXPECT_EQ(Lengths(s.character_runs), (std::vector<std::int32_t>{3, 3, 1, 4, 2}));
  EXPECT_EQ(s.character_runs[1].style, f.bold);
  EXPECT_EQ(Lengths(s.paragraph_runs), (std::vector<std::int32_t>{3, 4, 4, 2}));
  EXPECT_EQ(std::make_pair(s.condition_runs[0].start, s.condition_runs[0].length), std::make_pair(3, 3));
  const auto& link = *f.b.Data().Get<HyperlinkSourceRecord>(f.link);
  EXPECT_EQ(std::make_pair(link.start, link.end), std::make_pair(3, 6));
  // One unit replaced: a source ending right after it still covers the new text.
  ASSERT_TRUE(ReplaceText(f.b.Data(), f.story, 5, 1, u"!?"));
  EXPECT_EQ(f.b.Data().Get<HyperlinkSourceRecord>(f.link)->end, 7);
  EXPECT_NO_THROW(ValidateDocument(f.b.Data(), "edited"));
  // Outside the text or no story: nothing changes.
  const DocumentData kept = f.b.Data();
  EXPECT_FALSE(ReplaceText(f.b.Data(), f.story, 10, 5, u"x"));
  EXPECT_FALSE(ReplaceText(f.b.Data(), f.story, -1, 1, u"x"));
  EXPECT_FALSE(ReplaceText(f.b.Data(), f.a, 0, 1, u"x"));
  EXPECT_EQ(f.b.Data(), kept);
}

TEST(TextEdit, AReplacementWithTrackingOnKeepsTheOldTextAsADeletion) {
  Fixture f;
  f.S().track_changes = true;
  f.S().changes.clear();
  ASSERT_TRUE(ReplaceText(f.b.Data(), f.story, 0, 2, u"XY"));
  EXPECT_EQ(f.S().text.substr(0, 5), u"aXYb\r");
  EXPECT_EQ(f.S().changes, (std::vector<TrackedChangeData>{
                               {ChangeKind::kDelete, 0, 1}, {ChangeKind::kInsert, 1, 2}, {ChangeKind::kDelete, 3, 1}}));
}

class TextCommands : public hosttest::HostFixture {
 protected:
  TextCommands() : doc(&f.b.Open(session)), db(doc->GetDataBase()) {}
  InterfacePtr<ITextModelCmds> Cmds() { return InterfacePtr<ITextModelCmds>(db, f.story, kIID_TextModelCmds); }
  Fixture f;
  Document* doc;
  IDataBase* db;
};

TEST_F(TextCommands, InsertCommandEditsLogsAndCanBeMadeToFail) {
  // The walk holds a run's overrides while it inserts; the list stays valid.
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  auto strand = InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_CharacterAttrStrand, kIID_AttributeStrand));
  const AttributeBossList* held = strand->GetLocalOverrides(3);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(doc->IsModified());

  InterfacePtr<ICommand> cmd(Cmds()->InsertCmd(8, std::make_shared<WideString>(u"**")));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->text.substr(6, 6), u"\u0004\t**x\r");
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->owned_items[1].at, 10);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(held->CountBosses(), 0);  // still readable
  EXPECT_EQ(model->GetTotalLength(), 14);
  EXPECT_EQ(session.Events().Texts("command"),
            std::vector<std::string>{"insert 2 units at 8 in story " + std::to_string(f.story)});
  // Processing the same command again does nothing.
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure);

  session.Faults().FailCommand(kClass_InsertTextCmd, 1, 0, 42);
  InterfacePtr<ICommand> failing(Cmds()->InsertCmd(0, std::make_shared<WideString>(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), 42);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 42);
  EXPECT_EQ(model->GetTotalLength(), 14);
  InterfacePtr<ICommand> outside(Cmds()->InsertCmd(99, std::make_shared<WideString>(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(outside), kFailure);
  InterfacePtr<ICommand> erase(Cmds()->DeleteCmd(RangeData(0, 2)));
  EXPECT_EQ(CmdUtils::ProcessCommand(erase), kSuccess);
  EXPECT_EQ(model->GetTotalLength(), 12);
}

TEST_F(TextCommands, ReplaceCommandEditsLogsAndCanBeMadeToFail) {
  InterfacePtr<ICommand> cmd(Cmds()->ReplaceCmd(RangeData(3, 2), std::make_shared<WideString>(u"XYZ")));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->text.substr(0, 7), u"ab\rXYZ\r");
  EXPECT_EQ(session.Events().Texts("command"),
            std::vector<std::string>{"replace 2 units at 3 with 3 in story " + std::to_string(f.story)});

  const DocumentData kept = doc->Data();
  session.Faults().FailCommand(kClass_ReplaceTextCmd, 1, 0, 42);
  InterfacePtr<ICommand> failing(Cmds()->ReplaceCmd(RangeData(0, 1), std::make_shared<WideString>(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), 42);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 42);
  InterfacePtr<ICommand> outside(Cmds()->ReplaceCmd(RangeData(10, 5), std::make_shared<WideString>(u"x")));
  EXPECT_EQ(CmdUtils::ProcessCommand(outside), kFailure);
  EXPECT_EQ(doc->Data(), kept);
}

// A text command's line is written out only when the log is read: read as
// it comes (echoed), after later edits, or after its document closed, each
// kind of command says what it was given, refused and failed ones too.
TEST_F(TextCommands, EveryKindOfTextCommandLogsWhatItWasGivenWheneverTheLogIsRead) {
  std::ostringstream echo;
  session.Events().EchoTo(&echo);
  const std::size_t opened = session.Events().Events().size();
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  const std::string story = " in story " + std::to_string(f.story);
  auto run = [](ICommand* made) {
    InterfacePtr<ICommand> cmd(made);
    return CmdUtils::ProcessCommand(cmd);
  };
  const struct {
    std::function<ErrorCode()> command;
    ErrorCode result;
    std::vector<std::string> lines;
  } cases[] = {
      {[&] { return run(Cmds()->InsertCmd(8, std::make_shared<WideString>(u"**"))); }, kSuccess,
       {"insert 2 units at 8" + story}},
      {[&] { return run(Cmds()->DeleteCmd(RangeData(0, 2))); }, kSuccess, {"delete 2 units at 0" + story}},
      {[&] { return run(Cmds()->ReplaceCmd(RangeData(3, 2), std::make_shared<WideString>(u"XYZ"))); }, kSuccess,
       {"replace 2 units at 3 with 3" + story}},
      {[&] { return model->Insert(0, WideString(u"abc")); }, kSuccess, {"insert 3 units at 0" + story}},
      {[&] { return model->Delete(1, 1); }, kSuccess, {"delete 1 units at 1" + story}},
      {[&] { return model->Replace(0, 1, WideString(u"Q")); }, kSuccess, {"replace 1 units at 0 with 1" + story}},
      {[&] {
         session.Faults().LimitEdit(kClass_DeleteTextCmd, 1);
         return run(Cmds()->DeleteCmd(RangeData(0, 3)));
       },
       kSuccess,
       {"delete 3 units at 0" + story, "partial: deleted 1 of 3 units"}},
      {[&] { return run(Cmds()->InsertCmd(-1, std::make_shared<WideString>(u"x"))); }, kFailure,
       {"insert 1 units at -1" + story, "failed: InsertText (error 1)"}},
      {[&] {
         session.Faults().FailCommand(kClass_ReplaceTextCmd, 1, 0, 42);
         return run(Cmds()->ReplaceCmd(RangeData(0, 1), std::make_shared<WideString>(u"x")));
       },
       42,
       {"replace 1 units at 0 with 1" + story, "failed: ReplaceText (error 42, injected)"}},
      {[&] { return run(Cmds()->ApplyStyleCmd(RangeData(0, 2), f.bold, kClass_CharacterAttrStrand, false)); },
       kSuccess,
       {"apply style " + std::to_string(f.bold) + " to 2 units at 0 on strand 565" + story}},
      {[&] { return run(Cmds()->ApplyAttributesCmd(RangeData(2, 0), {}, kClass_ParagraphAttrStrand)); }, kSuccess,
       {"apply 0 attributes to 0 units at 2 on strand 566" + story}},
      {[&] { return run(Cmds()->ApplyStyleCmd(RangeData(0, 999), f.bold, kClass_CharacterAttrStrand, false)); },
       kFailure,
       {"apply style " + std::to_string(f.bold) + " to 999 units at 0 on strand 565" + story,
        "failed: ApplyStyle (error 1)"}},
  };
  std::vector<std::string> want;
  for (const auto& c : cases) {
    const std::size_t before = session.Events().Events().size();
    EXPECT_EQ(c.command(), c.result) << c.lines.front();
    // Read at once: this command's lines.
    const std::vector<HostEvent>& now = session.Events().Events();
    std::vector<std::string> lines;
    for (std::size_t i = before; i < now.size(); ++i) lines.push_back(now[i].text);
    EXPECT_EQ(lines, c.lines);
    want.insert(want.end(), c.lines.begin(), c.lines.end());
  }
  session.Events().EchoTo(nullptr);
  // Read after every later edit, and after the document closed.
  EXPECT_EQ(session.Events().Texts("command"), want);
  // Echoed as they came: the same lines, a partial edit's inside its command.
  std::string echoed;
  for (std::size_t i = opened; i < session.Events().Events().size(); ++i) {
    const HostEvent& e = session.Events().Events()[i];
    echoed += std::string(static_cast<std::size_t>(e.depth) * 2, ' ') + "[" + e.kind + "] " + e.text + "\n";
  }
  EXPECT_EQ(echo.str(), echoed);
  EXPECT_NE(echoed.find("\n  [command] partial: deleted 1 of 3 units\n"), std::string::npos);
  model.reset();
  ASSERT_EQ(session.CloseDocument(*doc), kSuccess);
  doc = nullptr;
  std::vector<std::string> afterClose = session.Events().Texts("command");
  EXPECT_EQ(afterClose, want);
}

TEST_F(TextCommands, AcceptingEveryTrackedChange) {
  // A deletion of "b" (1) and the insertion "d" (4), plus an insertion in the footnote.
  {
    DocumentData& data = doc->Edit();
    auto& s = *data.Get<StoryRecord>(f.story);
    s.changes = {{ChangeKind::kDelete, 1, 1}, {ChangeKind::kInsert, 4, 1}, {ChangeKind::kInsert, 8, 1}};
    s.track_changes = true;
  }
  InterfacePtr<ITrackChangesUtils> utils = UtilsBoss::Query<ITrackChangesUtils>();
  ASSERT_TRUE(utils);
  EXPECT_EQ(utils->HasUnacceptedChanges(UIDRef(db, f.story)), kTrue);
  InterfacePtr<ITrackChangesSwitch> tracking(db, f.story, kIID_TrackChangesSwitch);
  tracking->SetTrackChanges(0);
  EXPECT_EQ(tracking->IsTracking(), kFalse);
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  auto strand =
      InterfacePtr<ITrackChangesStrand>::Adopt(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand));
  ASSERT_TRUE(strand);
  std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(0, -1));
  ASSERT_TRUE(it);
  int accepted = 0;
  do {
    EXPECT_EQ(it->Accept(0, 1, 0), kSuccess);
    ++accepted;
  } while (it->Next());
  EXPECT_EQ(accepted, 3);
  EXPECT_EQ(it->Accept(0, 1, 0), kFailure);
  const StoryRecord& s = *doc->Data().Get<StoryRecord>(f.story);
  EXPECT_EQ(s.text, u"a\rcd\r\u0004\tx\ryz");  // the deleted "b" is gone, the insertions stay
  EXPECT_TRUE(s.changes.empty());
  ASSERT_EQ(s.owned_items.size(), 1u);  // the footnote reference on "b" went with it
  EXPECT_EQ(s.owned_items[0].at, 7);
  EXPECT_EQ(utils->HasUnacceptedChanges(UIDRef(db, f.story)), kFalse);
  EXPECT_EQ(strand->QueryChangeIterator(0, -1), nullptr);
  EXPECT_EQ(session.Events().Texts("command").size(), 3u);
}

TEST_F(TextCommands, AnIteratorOverARangeSkipsChangesOutsideIt) {
  doc->Edit().Get<StoryRecord>(f.story)->changes = {{ChangeKind::kInsert, 0, 1}, {ChangeKind::kDelete, 7, 2}};
  InterfacePtr<ITextModel> model(db, f.story, kIID_TextModel);
  auto strand =
      InterfacePtr<ITrackChangesStrand>::Adopt(model->QueryStrand(kClass_TrackChangesStrand, kIID_TrackChangesStrand));
  EXPECT_EQ(strand->QueryChangeIterator(2, 4), nullptr);
  std::unique_ptr<IChangeIterator> it(strand->QueryChangeIterator(6, 6));
  ASSERT_TRUE(it);
  EXPECT_EQ(it->Accept(), kSuccess);
  EXPECT_FALSE(it->Next());
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->changes.size(), 1u);
  EXPECT_EQ(doc->Data().Get<StoryRecord>(f.story)->text.size(), 10u);
}

}  // namespace
