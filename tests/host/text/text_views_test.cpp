// The views of the text and its styles over a built document, as the
// export walk calls them.
#include <gtest/gtest.h>

#include <random>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/core/object_access.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/objects/conditional_text.h"
#include "host/text/attribute_interfaces.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/run_in_styles.h"
#include "host/text/story_text.h"
#include "host/text/strands.h"
#include "host/text/style_interfaces.h"
#include "host/text/text_model.h"
#include "host/text/text_edit.h"
#include "host/text/text_model_cmds.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Story text (indexes):
//   0..5  "Hello "   [None]         paragraph "Body"
//   6..11 "world\r"  "Bold"
//   12..15 "Col\r"   [None]         paragraph "Column" (column break)
//   16     U+FEFF    index mark;    17 "\r" (one [None] run 12..17)
//   own text ends at 18; footnote thread 18..24 "\u0004\tNote\r" in "Body"
class TextViews : public hosttest::HostFixture {
 protected:
  TextViews() {
    body = b.ParagraphStyle(u"Body")
               .BasedOn(b.BasicParagraph())
               .Attr(hosttest::RealAttr(u"cSize", 12))
               .Attr(hosttest::TextAttr(u"cPosition", u"Superscript"))
               .Uid();
    b.Get<ParagraphStyleRecord>(body).composition.drop_cap_lines = 3;
    b.Get<ParagraphStyleRecord>(b.BasicParagraph()).composition.run_measure = 14.4;
    column = b.ParagraphStyle(u"Column").Uid();
    b.Get<ParagraphStyleRecord>(column).composition.break_kind = kBreakColumn;
    const UID group = b.StyleGroup(u"Headings", b.ParagraphStyleRoot());
    heading = b.ParagraphStyle(u"H1", group).BasedOn(body).NoAttributeList().Uid();
    bold = b.CharacterStyle(u"Bold").Attr(hosttest::TextAttr(u"cTypeface", u"Bold")).Uid();
    b.Get<CharacterStyleRecord>(bold).composition.font_key = 99;
    red = b.Swatch(u"Red", 5, {1, 0, 0});
    mark = b.Object(kClass_IndexMark, IndexMarkRecord{});
    auto s = b.Story();
    s.Paragraph(body, {hosttest::UniqueIdAttr(41), hosttest::ObjectAttr(u"cColor", red, u"?")})
        .Text(u"Hello ")
        .Text(u"world", bold, {hosttest::RealAttr(u"cTracking", 0.05), hosttest::UnderlineTypeAttr(1, 2)})
        .End();
    s.Para(u"Col", column);
    s.Paragraph(body);
    s.Anchor(u'\uFEFF', kClass_IndexMark, mark);
    s.End();
    note = b.Footnote(s);
    s.OwnedItem(5, kClass_FootnoteReference, note);
    s.Thread(note).Para(u"\u0004\tNote", body);
    s.LastCharacterRun().composition->font_key = 7;
    s.Record().character_runs[2].overrides.reset();  // the run 12..17 has no list
    story = s;
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }

  InterfacePtr<ITextModel> Model() const { return InterfacePtr<ITextModel>(db, story, kIID_TextModel); }
  template <class T>
  InterfacePtr<T> Strand(ClassID cls, PMIID iid) const {
    return InterfacePtr<T>::Adopt(Model()->QueryStrand(cls, iid));
  }

  // The text command of `kind` (i insert, d delete, else replace) made and
  // run, the host's error code left clear.
  static void RunTextCommand(ITextModelCmds* cmds, char kind, TextIndex at, std::int32_t length,
                             const std::u16string& text) {
    InterfacePtr<ICommand> cmd(kind == 'i'   ? cmds->InsertCmd(at, std::make_shared<WideString>(text))
                               : kind == 'd' ? cmds->DeleteCmd(RangeData(at, length))
                                             : cmds->ReplaceCmd(RangeData(at, length),
                                                                std::make_shared<WideString>(text)));
    CmdUtils::ProcessCommand(cmd);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  }

  // A run split in the data, the text untouched: the first character run
  // cut after its first unit, the rest of it bold.
  void SplitFirstRun() {
    auto& runs = doc->Edit().Get<StoryRecord>(story)->character_runs;
    ASSERT_GT(runs[0].length, 1);
    StyleRunData second = runs[0];
    second.length = runs[0].length - 1;
    second.style = bold;
    runs[0].length = 1;
    runs.insert(runs.begin() + 1, second);
  }

  DocumentBuilder b;
  UID body = 0, column = 0, heading = 0, bold = 0, red = 0, mark = 0, note = 0, story = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(TextViews, StoryListAndTextModelLengths) {
  InterfacePtr<IStoryList> list(db, db->GetRootUID(), kIID_StoryList);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetStoryCount(), 1);
  EXPECT_EQ(list->GetNthStoryUIDRef(0), UIDRef(db, story));
  EXPECT_FALSE(list->GetNthStoryUIDRef(1).IsSet());
  EXPECT_FALSE(list->GetNthStoryUIDRef(-1).IsSet());
  InterfacePtr<ITextModel> model(list->GetNthStoryUIDRef(0), kIID_TextModel);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetStoryLength(), 18);
  EXPECT_EQ(model->GetTotalLength(), 25);
  EXPECT_EQ(GetUIDRef(model), UIDRef(db, story));
  EXPECT_EQ(GetClass(model), kClass_TextStory);
  // The document object answers the document-level interface; a UID naming nothing gives null.
  EXPECT_TRUE(InterfacePtr<IDocumentObject>(db, db->GetRootUID(), kIID_DocumentObject));
  EXPECT_FALSE(InterfacePtr<ITextModel>(db, 0, kIID_TextModel));
  EXPECT_FALSE(InterfacePtr<ITextModel>(db, 9999, kIID_TextModel));
  EXPECT_FALSE(InterfacePtr<ITextModel>(db, body, kIID_TextModel));
}

TEST_F(TextViews, StrandsByClassAndInterface) {
  EXPECT_TRUE(Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand));
  EXPECT_TRUE(Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand));
  EXPECT_TRUE(Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand));
  EXPECT_TRUE(Strand<IStrand>(kClass_OwnedItemStrand, kIID_Strand));
  EXPECT_FALSE(Strand<IStrand>(kClass_CharacterAttrStrand, kIID_Strand));
  EXPECT_FALSE(Strand<IAttributeStrand>(kClass_OwnedItemStrand, kIID_AttributeStrand));
  EXPECT_FALSE(Model()->QueryStrand(ClassID(0x9999), kIID_Strand));
  // The same numbers as a class and as an interface stay apart.
  EXPECT_FALSE(Model()->QueryStrand(ClassID(kIID_AttributeStrand.Get()), kIID_AttributeStrand));
}

TEST_F(TextViews, AttributeStrandsGiveStyleAndTheRestOfTheRun) {
  auto para = Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand);
  auto chars = Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  struct Case {
    TextIndex at;
    UID paraStyle;
    std::int32_t paraRest;
    UID charStyle;
    std::int32_t charRest;
  };
  const UID none = b.NoneCharacterStyle();
  for (const Case& c : std::vector<Case>{{0, body, 12, none, 6},
                                         {3, body, 9, none, 3},
                                         {6, body, 6, bold, 6},
                                         {11, body, 1, bold, 1},
                                         {12, column, 4, none, 6},
                                         {16, body, 2, none, 2},
                                         {20, body, 5, none, 5},
                                         {25, 0, 0, 0, 0},
                                         {-1, 0, 0, 0, 0}}) {
    std::int32_t n = -5;
    EXPECT_EQ(para->GetStyleUID(c.at, &n), c.paraStyle) << c.at;
    EXPECT_EQ(n, c.paraRest) << c.at;
    EXPECT_EQ(chars->GetStyleUID(c.at, &n), c.charStyle) << c.at;
    EXPECT_EQ(n, c.charRest) << c.at;
  }
  EXPECT_EQ(para->GetStyleUID(4), body);  // the length is optional
}

TEST_F(TextViews, ParagraphStrandGivesTheRestOfTheParagraph) {
  auto strand = Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand);
  // From `at` to and with the paragraph's U+000D; at a paragraph's start the whole paragraph.
  const std::vector<std::pair<TextIndex, std::int32_t>> cases = {
      {0, 12}, {5, 7},  {11, 1}, {12, 4}, {15, 1}, {16, 2}, {17, 1},
      {18, 7}, {20, 5}, {24, 1}, {25, 0}, {99, 0}, {-1, 0}};
  for (const auto& [at, length] : cases) EXPECT_EQ(strand->GetParagraphLength(at), length) << at;
  auto owned = Strand<IStrand>(kClass_OwnedItemStrand, kIID_Strand);
  EXPECT_EQ(owned->GetParagraphLength(0), 0);

  // A footnote's paragraphs are cut from after its marker and separator
  // (18 + 2): they end with the thread, not two units past it.
  TextIndex at = 20;
  std::vector<std::int32_t> lengths;
  while (at < 25) {
    const std::int32_t n = strand->GetParagraphLength(at);
    ASSERT_GT(n, 0);
    lengths.push_back(n);
    at += n;
  }
  EXPECT_EQ(at, 25);
  EXPECT_EQ(lengths, (std::vector<std::int32_t>{5}));
}

TEST_F(TextViews, AnEditIsSeenByTheNextLookUp) {
  auto strand = Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand);
  auto chars = Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  std::int32_t rest = 0;
  ASSERT_EQ(strand->GetParagraphLength(0), 12);
  ASSERT_EQ(chars->GetStyleUID(6, &rest), bold);
  InterfacePtr<ITextModelCmds> cmds(db, story, kIID_TextModelCmds);
  InterfacePtr<ICommand> insert(cmds->InsertCmd(3, std::make_shared<WideString>(u"\r")));
  ASSERT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
  // "Hel\r" "lo " "world\r": every look-up answers for the new text.
  EXPECT_EQ(strand->GetParagraphLength(0), 4);
  EXPECT_EQ(strand->GetParagraphLength(4), 9);
  EXPECT_EQ(chars->GetStyleUID(7, &rest), bold);
  EXPECT_EQ(rest, 6);
  std::int32_t length = 0;
  ASSERT_EQ(scanner->QueryDataAt(nullptr, 0, nullptr, &length), kTrue);
  EXPECT_EQ(length, 7);
}

// An edit of the index's story that stops before Done() (a step threw) after
// moving the text past what the index followed leaves no index behind: the
// next look-up answers as a new one.
TEST_F(TextViews, AnEditStoppedHalfWayLeavesNoKeptIndex) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    std::shared_ptr<const StoryTextIndex> reader = StoryIndexOf(*doc, story);
    if (!held) reader.reset();
    {
      StoryTextEdit edit(*doc, story);
      StoryTextIndex* index = edit.Index();
      ASSERT_NE(index, nullptr);
      ASSERT_TRUE(InsertText(edit.Data(), story, 2, u"a\rb", index));
      // The second step runs without the index and never reaches Done().
      ASSERT_TRUE(InsertText(edit.Data(), story, 1, u"\r\r"));
    }
    const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
    const std::shared_ptr<const StoryTextIndex> kept = StoryIndexOf(*doc, story);
    const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
    for (TextIndex at = 0; at <= static_cast<TextIndex>(record.text.size()); ++at) {
      EXPECT_EQ(kept->NextReturn(at), fresh.NextReturn(at)) << at;
      EXPECT_EQ(kept->PreviousReturn(at), fresh.PreviousReturn(at)) << at;
      EXPECT_EQ(kept->CharacterRunAt(at), fresh.CharacterRunAt(at)) << at;
      EXPECT_EQ(kept->ParagraphRunAt(at), fresh.ParagraphRunAt(at)) << at;
    }
  }
}

// The text commands keep the edited story's index across the edit (kept in
// step in place when the document alone holds it, a copy kept in step when a
// reader holds it too, spliced when it cannot follow); after every kind of
// edit it answers as one made anew, and a reader's stays as it was.
TEST_F(TextViews, AKeptIndexAnswersAfterEveryEditAsANewOne) {
  InterfacePtr<ITextModelCmds> cmds(db, story, kIID_TextModelCmds);
  struct Edit {
    const char* what;
    char kind;  // i insert, d delete, r replace
    TextIndex at;
    std::int32_t length;
    std::u16string text;
    bool tracked;
    std::int32_t limit;  // the fault injector's cut, -1 none
  };
  const std::vector<Edit> edits = {
      {"a return inserted", 'i', 3, 0, u"\r", false, -1},
      {"returns at the start", 'i', 0, 0, u"\r\rab\r", false, -1},
      {"at the own text's end", 'i', 21, 0, u"x\r", false, -1},
      {"into the footnote", 'i', 25, 0, u"N\rN", false, -1},
      {"a deletion across returns", 'd', 2, 6, u"", false, -1},
      {"a replacement with returns", 'r', 4, 5, u"\rone\rtwo\r", false, -1},
      {"a replacement by nothing", 'r', 1, 3, u"", false, -1},
      {"a replacement of nothing", 'r', 6, 0, u"\rq", false, -1},
      {"a cut replacement", 'r', 2, 6, u"\r\r", false, 2},
      {"a cut insertion", 'i', 5, 0, u"a\rb\rc", false, 3},
      {"a cut deletion", 'd', 0, 9, u"", false, 4},
      {"a tracked replacement", 'r', 3, 4, u"\rT\r", true, -1},
      {"a tracked deletion", 'd', 1, 5, u"", true, -1},
      {"a tracked insertion", 'i', 2, 0, u"\r", true, -1},
      {"a refused deletion", 'd', 4, 9999, u"", false, -1},
  };
  for (const bool held : {true, false}) {
    for (const Edit& e : edits) {
      doc->Edit().Get<StoryRecord>(story)->track_changes = e.tracked;
      std::shared_ptr<const StoryTextIndex> before = StoryIndexOf(*doc, story);  // kept before the edit
      ASSERT_TRUE(before) << e.what;
      const StoryTextIndex* const beforeAt = before.get();
      const TextIndex beforeReturn = before->NextReturn(0);
      const std::size_t beforeRuns = before->CharacterRunAt(1 << 20);
      if (!held) before.reset();
      if (e.limit >= 0) {
        const ClassID cls = e.kind == 'i' ? kClass_InsertTextCmd : e.kind == 'd' ? kClass_DeleteTextCmd : kClass_ReplaceTextCmd;
        session.Faults().LimitEdit(cls, e.limit);
      }
      RunTextCommand(cmds.get(), e.kind, e.at, e.length, e.text);
      const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
      const std::shared_ptr<const StoryTextIndex> kept = StoryIndexOf(*doc, story);
      const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
      const auto size = static_cast<TextIndex>(record.text.size());
      const bool refused = e.kind == 'd' && e.length == 9999;
      if (held) {
        // The reader's index still describes the text before the edit.
        EXPECT_EQ(before->NextReturn(0), beforeReturn) << e.what;
        EXPECT_EQ(before->CharacterRunAt(1 << 20), beforeRuns) << e.what;
        if (!refused) {
          EXPECT_NE(kept.get(), before.get()) << e.what;
        }
      } else {
        EXPECT_EQ(kept.get(), beforeAt) << e.what << ": kept in its place";
      }
      for (TextIndex at = -2; at < size + 2; ++at) {
        const std::string where = std::string(e.what) + (held ? " (held)" : "") + " at " + std::to_string(at);
        TextIndex keptStart = -7, freshStart = -7;
        ASSERT_EQ(kept->ParagraphRunAt(at, &keptStart), fresh.ParagraphRunAt(at, &freshStart)) << where;
        EXPECT_EQ(keptStart, freshStart) << where;
        keptStart = freshStart = -7;
        ASSERT_EQ(kept->CharacterRunAt(at, &keptStart), fresh.CharacterRunAt(at, &freshStart)) << where;
        EXPECT_EQ(keptStart, freshStart) << where;
        EXPECT_EQ(kept->NextReturn(at), fresh.NextReturn(at)) << where;
        EXPECT_EQ(kept->PreviousReturn(at), fresh.PreviousReturn(at)) << where;
        EXPECT_EQ(kept->NextConditionChange(at), fresh.NextConditionChange(at)) << where;
      }
    }
  }
}

// Views held across edits (they keep the story's index between calls while
// the document is not edited) answer after every kind of edit as the record
// does: text commands, styles applied to either strand, runs changed in the
// data directly, and a document opened anew.
TEST_F(TextViews, ViewsHeldAcrossEditsAnswerAsTheEditedRecord) {
  InterfacePtr<ITextModel> model = Model();
  InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  auto paragraphs = Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand);
  auto paraStyles = Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand);
  auto charStyles = Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  ASSERT_TRUE(cmds && scanner && paragraphs && paraStyles && charStyles);
  // Before every other edit someone holds the index (so it outlives the
  // edit); before the others nobody does (the edit takes it over).
  std::shared_ptr<const StoryTextIndex> held;
  int checks = 0;
  auto check = [&](const std::string& what) {
    const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
    const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
    const auto size = static_cast<TextIndex>(record.text.size());
    for (TextIndex at = -1; at <= size + 1; ++at) {
      const std::string where = what + " at " + std::to_string(at);
      const TextSpan run = TextRunAt(doc->Data(), record, fresh, at);
      TextIterator chunk;
      std::int32_t length = -1;
      scanner->QueryDataAt(&chunk, at, nullptr, &length);
      ASSERT_EQ(length, run.end - run.start) << where;
      if (length > 0) {
        EXPECT_EQ(*chunk, record.text[static_cast<std::size_t>(at)]) << where;
        EXPECT_EQ(chunk.Remaining(), length) << where;
      }
      const TextSpan paragraph = ParagraphAt(record, fresh, at);
      EXPECT_EQ(paragraphs->GetParagraphLength(at), paragraph.start == paragraph.end ? 0 : paragraph.end - at)
          << where;
      for (bool para : {true, false}) {
        const auto& runs = para ? record.paragraph_runs : record.character_runs;
        TextIndex start = 0;
        const std::size_t i = RunIndexAt(runs, at, &start);
        std::int32_t runLength = -1;
        const UID style = (para ? paraStyles : charStyles)->GetStyleUID(at, &runLength);
        EXPECT_EQ(style, i < runs.size() ? runs[i].style : kInvalidUID) << where << (para ? " paragraph" : "");
        EXPECT_EQ(runLength, i < runs.size() ? start + runs[i].length - at : 0) << where;
      }
    }
    held = ++checks % 2 ? StoryIndexOf(*doc, story) : nullptr;
  };
  check("as opened");
  auto run = [&](ICommand* made) {
    InterfacePtr<ICommand> cmd(made);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  };
  run(cmds->InsertCmd(3, std::make_shared<WideString>(u"ab\rc")));
  check("inserted");
  run(cmds->DeleteCmd(RangeData(1, 6)));
  check("deleted");
  run(cmds->ReplaceCmd(RangeData(2, 3), std::make_shared<WideString>(u"\rxyz")));
  check("replaced");
  ASSERT_EQ(model->ApplyStyle(0, 4, bold, kClass_CharacterAttrStrand), kSuccess);
  check("a character style applied");
  ASSERT_EQ(model->ApplyStyle(0, 0, heading, kClass_ParagraphAttrStrand), kSuccess);
  check("a paragraph style applied");
  ASSERT_NO_FATAL_FAILURE(SplitFirstRun());
  check("a run split in the data");
  doc->Edit().Get<StoryRecord>(story)->track_changes = true;
  run(cmds->DeleteCmd(RangeData(2, 2)));
  check("a tracked deletion");
  run(cmds->ReplaceCmd(RangeData(1, 2), std::make_shared<WideString>(u"q\r")));
  check("a tracked replacement");
}

// A view holds the story's index between calls and takes it again after a
// text edit that kept it in step; after any other change (an edit the index
// could not follow, a reader holding the old one, the data written directly)
// it must look it up anew. Each step: the edit, with or without a reader
// holding the index over it, then every read compared with a fresh index.
TEST_F(TextViews, AHeldViewAfterEachKindOfChangeReadsAsAFreshIndex) {
  InterfacePtr<ITextModel> model = Model();
  InterfacePtr<ITextModelCmds> cmds(model, kIID_TextModelCmds);
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  auto charStyles = Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  ASSERT_TRUE(cmds && scanner && charStyles);
  struct Step {
    const char* what;
    char kind;  // i insert, d delete, r replace, s runs split in the data, n the document record written
    TextIndex at;
    std::int32_t length;
    std::u16string text;
    bool readerHolds;
  };
  const std::vector<Step> steps = {
      {"an insertion", 'i', 2, 0, u"xy", false},
      {"a whole run deleted", 'd', 8, 5, u"", false},
      {"a deletion, the index held", 'd', 1, 2, u"", true},
      {"a run split in the data", 's', 0, 0, u"", false},
      {"an insertion after the split", 'i', 0, 0, u"\rq", false},
      {"the document record written, the index held", 'n', 0, 0, u"", true},
      {"a replacement", 'r', 3, 4, u"\rABC", false},
      {"the document record written", 'n', 0, 0, u"", false},
      {"a replacement, the index held", 'r', 0, 2, u"Z", true},
      {"a refused deletion", 'd', 2, 9999, u"", false},
      {"a last insertion", 'i', 4, 0, u"tail\r", false},
  };
  auto compare = [&](const std::string& what) {
    const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
    const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
    const auto size = static_cast<TextIndex>(record.text.size());
    for (TextIndex at = -1; at <= size; ++at) {
      const std::string where = what + " at " + std::to_string(at);
      const TextSpan run = TextRunAt(doc->Data(), record, fresh, at);
      std::int32_t length = -1;
      scanner->QueryDataAt(nullptr, at, nullptr, &length);
      ASSERT_EQ(length, run.end - run.start) << where;
      TextIndex start = 0;
      const std::size_t i = fresh.CharacterRunAt(at, &start);
      std::int32_t runLength = -1;
      const UID style = charStyles->GetStyleUID(at, &runLength);
      ASSERT_EQ(style, i < record.character_runs.size() ? record.character_runs[i].style : kInvalidUID) << where;
      ASSERT_EQ(runLength, i < record.character_runs.size() ? start + record.character_runs[i].length - at : 0)
          << where;
    }
  };
  compare("as opened");
  for (const Step& e : steps) {
    std::shared_ptr<const StoryTextIndex> reader = e.readerHolds ? StoryIndexOf(*doc, story) : nullptr;
    if (e.kind == 's') {
      ASSERT_NO_FATAL_FAILURE(SplitFirstRun());
    } else if (e.kind == 'n') {
      doc->Edit().Root()->conditions = doc->Data().Root()->conditions;
    } else {
      RunTextCommand(cmds.get(), e.kind, e.at, e.length, e.text);
    }
    compare(e.what);  // the reader still holds what it had
  }
}

TEST_F(TextViews, OwnedItemsOfARange) {
  auto strand = Strand<IStrand>(kClass_OwnedItemStrand, kIID_Strand);
  K2Vector<OwnedItemData> items{OwnedItemData{1, 2, ClassID(3)}};
  EXPECT_EQ(strand->CollectOwnedItems(16, 1, &items), 1);
  ASSERT_EQ(items.size(), 1u);  // replaced, not appended
  EXPECT_EQ(items[0], (OwnedItemData{16, mark, kClass_IndexMark}));
  EXPECT_EQ(strand->CollectOwnedItems(0, 25, &items), 2);
  EXPECT_EQ(items[0].fClassID, kClass_FootnoteReference);
  EXPECT_EQ(strand->CollectOwnedItems(6, 10, &items), 0);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(strand->CollectOwnedItems(16, 0, &items), 0);
}

TEST_F(TextViews, TextInterfaceCutsRunsOfEqualDrawingStyle) {
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  ASSERT_TRUE(scanner);
  struct Case {
    TextIndex at;
    std::u16string text;
  };
  // Runs end at style-run ends and where the story's own text ends.
  for (const Case& c : std::vector<Case>{{0, u"Hello "},
                                         {2, u"llo "},
                                         {6, u"world\r"},
                                         {12, u"Col\r"},
                                         {16, u"\uFEFF\r"},
                                         {18, u"\u0004\tNote\r"}}) {
    TextIterator chunk;
    IDrawingStyle* style = nullptr;
    std::int32_t length = 0;
    EXPECT_EQ(scanner->QueryDataAt(&chunk, c.at, &style, &length), kTrue);
    InterfacePtr<IDrawingStyle> held(style);
    EXPECT_TRUE(held);
    EXPECT_EQ(length, static_cast<std::int32_t>(c.text.size())) << c.at;
    WideString text;
    EXPECT_EQ(chunk.AppendToStringAndIncrement(&text, length), kTrue);
    EXPECT_EQ(text.GetUTF16(), c.text) << c.at;
    EXPECT_EQ(chunk.AppendToStringAndIncrement(&text, 1), kFalse);  // the chunk ends with the run
  }
  TextIterator chunk;
  IDrawingStyle* style = reinterpret_cast<IDrawingStyle*>(1);
  std::int32_t length = 5;
  EXPECT_EQ(scanner->QueryDataAt(&chunk, 25, &style, &length), kFalse);
  EXPECT_EQ(style, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(chunk.IsEnd());

  // With the policy the chunk reads on to the end of the text.
  session.Policies().textChunkReadsPastStyleRun = true;
  ASSERT_EQ(scanner->QueryDataAt(&chunk, 12, nullptr, &length), kTrue);
  EXPECT_EQ(length, 4);
  WideString rest;
  chunk.AppendToStringAndIncrement(&rest, 100);
  EXPECT_EQ(rest.Length(), 13);
}

// A chunk holds its own copy: edits of the story after it was read, and the
// view that made it going, leave its units as they were read.
TEST_F(TextViews, TextChunkOutlivesEditsOfItsStory) {
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  TextIterator chunk;
  std::int32_t length = 0;
  {
    InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
    ASSERT_EQ(scanner->QueryDataAt(&chunk, 8, nullptr, &length), kTrue);
  }
  ASSERT_EQ(length, 4);
  ++chunk;
  ASSERT_EQ(model->Delete(0, 12), kSuccess);
  ASSERT_EQ(model->Insert(0, WideString(u"XXXXXXXXXXXX")), kSuccess);
  EXPECT_EQ(chunk.Position(), 9);
  EXPECT_EQ(chunk.Remaining(), 3);
  WideString rest;
  EXPECT_EQ(chunk.AppendToStringAndIncrement(&rest, 3), kTrue);
  EXPECT_EQ(rest.GetUTF16(), u"ld\r");
  EXPECT_TRUE(chunk.IsEnd());
  EXPECT_EQ(*chunk, u'\0');
}

TEST_F(TextViews, DrawingStyleValuesComeFromRunsThenStyles) {
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  auto styleAt = [&](TextIndex at) {
    IDrawingStyle* style = nullptr;
    scanner->QueryDataAt(nullptr, at, &style, nullptr);
    return InterfacePtr<IDrawingStyle>(style);
  };
  // Font key: the footnote's character run sets 7, the Bold style 99; else 0.
  EXPECT_EQ(styleAt(20)->GetFontKey(), 7u);
  EXPECT_EQ(styleAt(6)->GetFontKey(), 99u);
  EXPECT_EQ(styleAt(0)->GetFontKey(), 0u);
  // Run measure from the paragraph style's base chain (Body -> [Basic Paragraph]).
  EXPECT_DOUBLE_EQ(styleAt(0)->GetRunMeasure(), 14.4);
  EXPECT_DOUBLE_EQ(styleAt(12)->GetRunMeasure(), 0);
  InterfacePtr<ICompositionStyle> columnStyle(styleAt(12), kIID_CompositionStyle);
  ASSERT_TRUE(columnStyle);
  EXPECT_EQ(columnStyle->GetBreakKind(), kBreakColumn);
  InterfacePtr<ICompositionStyle> bodyStyle(styleAt(0), kIID_CompositionStyle);
  EXPECT_EQ(bodyStyle->GetBreakKind(), kBreakNone);
  std::int16_t chars = -1, lines = -1;
  bodyStyle->GetDropCap(&chars, &lines);
  EXPECT_EQ(chars, 0);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(bodyStyle->HasNestedStyles(), kFalse);
  EXPECT_TRUE(bodyStyle->GetNestedStyles().empty());
}

// The style object of a look-up, given back, is made the next look-up's;
// one still held keeps its values whatever is asked after it; one asked
// after the class tables changed answers as the tables now say. Each step
// asks at a position (holding the answer or not) and checks every style held
// so far.
TEST_F(TextViews, StylesOfLookUpsHeldOrGivenBackKeepTheirOwnValues) {
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  struct Step {
    TextIndex at;
    bool hold;
    bool switchOff;  // the composition settings switched off for the class first
    std::uint64_t fontKey;
    std::int32_t breakKind;  // -1: the settings do not answer
  };
  const std::vector<Step> steps = {
      {12, false, false, 0, kBreakColumn}, {6, true, false, 99, kBreakNone},  {20, false, false, 7, kBreakNone},
      {12, true, false, 0, kBreakColumn},  {0, false, false, 0, kBreakNone},  {20, true, false, 7, kBreakNone},
      {12, false, true, 0, -1},            {6, true, false, 99, kBreakNone},  {12, false, false, 0, kBreakColumn},
  };
  const auto before = session.LiveReferences();
  std::vector<std::pair<InterfacePtr<IDrawingStyle>, const Step*>> held;
  for (const Step& e : steps) {
    if (e.switchOff) session.Classes().SwitchOff(kClass_DrawingStyle, kIID_CompositionStyle);
    IDrawingStyle* raw = nullptr;
    ASSERT_EQ(scanner->QueryDataAt(nullptr, e.at, &raw, nullptr), kTrue);
    InterfacePtr<IDrawingStyle> style(raw);
    ASSERT_TRUE(style) << e.at;
    InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
    EXPECT_EQ(style->GetFontKey(), e.fontKey) << e.at;
    EXPECT_EQ(settings ? settings->GetBreakKind() : -1, e.breakKind) << e.at;
    if (e.switchOff) session.Classes().SwitchOn(kClass_DrawingStyle, kIID_CompositionStyle);
    if (e.hold) held.emplace_back(std::move(style), &e);
    for (const auto& [kept, step] : held) {
      EXPECT_EQ(kept->GetFontKey(), step->fontKey) << "held from " << step->at << ", after " << e.at;
      InterfacePtr<ICompositionStyle> keptSettings(kept.get(), kIID_CompositionStyle);
      ASSERT_TRUE(keptSettings);
      EXPECT_EQ(keptSettings->GetBreakKind(), step->breakKind) << "held from " << step->at << ", after " << e.at;
    }
  }
  held.clear();
  EXPECT_EQ(session.LiveReferences(), before) << "every style given back";
}

// A scanner held while many runs are asked for keeps what styles give (runs
// that set nothing of their own take their styles' values): asked in any
// order over more pairs of styles than it keeps, and after a style's values
// change in the data, it gives what the runs and styles hold.
TEST_F(TextViews, AHeldScannerGivesTheStylesAsTheDataHoldsThem) {
  DocumentBuilder many;
  std::vector<UID> styles;
  for (int i = 0; i < 6; ++i) {
    styles.push_back(many.CharacterStyle(u"S" + std::u16string(1, static_cast<char16_t>(u'a' + i))).Uid());
    many.Get<CharacterStyleRecord>(styles.back()).composition.font_key = 100 + static_cast<std::uint64_t>(i);
  }
  const UID lead = many.ParagraphStyle(u"Lead").Uid();
  many.Get<ParagraphStyleRecord>(lead).composition.run_measure = 3.5;
  auto s = many.Story();
  s.Paragraph(lead);
  for (UID style : styles) s.Text(u"ab", style);
  s.Text(u"cd").End();  // [None]: no font key
  const UID text = s;
  Document& other = many.Open(session);
  InterfacePtr<IComposeScanner> scanner(other.GetDataBase(), text, kIID_ComposeScanner);
  ASSERT_TRUE(scanner);
  double measure = 3.5;  // the paragraph style's, at every unit
  auto fontAt = [&](TextIndex at) {
    IDrawingStyle* style = nullptr;
    scanner->QueryDataAt(nullptr, at, &style, nullptr);
    InterfacePtr<IDrawingStyle> held(style);
    EXPECT_DOUBLE_EQ(held->GetRunMeasure(), measure) << at;
    return held->GetFontKey();
  };
  auto expected = [&](TextIndex at) { return at < 12 ? 100 + static_cast<std::uint64_t>(at / 2) : 0u; };
  std::mt19937 random(3);
  for (int i = 0; i < 200; ++i) {
    const auto at = static_cast<TextIndex>(random() % 15);
    ASSERT_EQ(fontAt(at), expected(at)) << at;
  }
  other.Edit().Get<CharacterStyleRecord>(styles[1])->composition.font_key = 7;
  other.Edit().Get<ParagraphStyleRecord>(lead)->composition.run_measure = measure = 4.5;
  EXPECT_EQ(fontAt(0), 100u);
  EXPECT_EQ(fontAt(2), 7u);
  EXPECT_EQ(fontAt(3), 7u);
  other.Edit().Get<CharacterStyleRecord>(styles[1])->composition.font_key.reset();
  EXPECT_EQ(fontAt(2), 0u);
}

TEST_F(TextViews, OverridesAndAttributeReports) {
  auto para = Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand);
  auto chars = Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  const AttributeBossList* list = para->GetLocalOverrides(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, para->GetLocalOverrides(3));  // the same run, the same list
  EXPECT_EQ(list->CountBosses(), 2);
  EXPECT_EQ(chars->GetLocalOverrides(12), nullptr);  // a run without a list
  EXPECT_EQ(chars->GetLocalOverrides(99), nullptr);

  // The unique ID: by class, through 0x232 and then 0x1B04.
  InterfacePtr<IPMUnknown> unique = InterfacePtr<IPMUnknown>::Adopt(list->QueryByClassID(kClass_UniqueIDAttribute, kIID_Unknown));
  ASSERT_TRUE(unique);
  InterfacePtr<ICustomTextAttribute> custom(unique, kIID_CustomTextAttribute);
  ASSERT_TRUE(custom);
  InterfacePtr<IIntAttrValue> value(custom, kIID_IntValue);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Get(), 41);
  EXPECT_FALSE(list->QueryByClassID(ClassID(0x1234), kIID_Unknown));

  // A value naming a swatch reads as the swatch's name, given the database.
  InterfacePtr<IAttrReport> color = InterfacePtr<IAttrReport>::Adopt(list->QueryBossN(1, kIID_AttrReport));
  ASSERT_TRUE(color);
  PMString name, text;
  color->GetName(name);
  color->GetValueText(text, db);
  EXPECT_EQ(name, PMString("cColor"));
  EXPECT_EQ(text, PMString("Red"));
  color->GetValueText(text, nullptr);
  EXPECT_EQ(text, PMString("?"));
  EXPECT_EQ(color->GetAttributeClass(), ClassID(0x1B01));
  EXPECT_FALSE(InterfacePtr<IRealValue>(color, kIID_RealValue));  // no real value, no interface
  EXPECT_FALSE(list->QueryBossN(2, kIID_Unknown));
  EXPECT_FALSE(list->QueryBossN(-1, kIID_Unknown));

  const AttributeBossList* run = chars->GetLocalOverrides(8);
  ASSERT_NE(run, nullptr);
  InterfacePtr<IRealValue> tracking = InterfacePtr<IRealValue>::Adopt(run->QueryBossN(0, kIID_RealValue));
  ASSERT_TRUE(tracking);
  EXPECT_DOUBLE_EQ(*tracking->GetValuePtr(), 0.05);
  InterfacePtr<IUnderlineType> underline = InterfacePtr<IUnderlineType>::Adopt(run->QueryBossN(1, kIID_UnderlineType));
  ASSERT_TRUE(underline);
  EXPECT_EQ(underline->GetFirst(), 1);
  EXPECT_EQ(underline->GetSecond(), 2);
}

TEST_F(TextViews, StyleTablesGroupsAndStyles) {
  InterfacePtr<IStyleTable> table(db, db->GetRootUID(), kIID_ParagraphStyleTable);
  ASSERT_TRUE(table);
  InterfacePtr<IStyleGroup> root(table->QueryRootGroup());
  ASSERT_TRUE(root);
  ASSERT_EQ(root->GetChildCount(), 5);  // [No Paragraph Style], [Basic Paragraph], Body, Column, Headings
  std::vector<std::u16string> names;
  for (std::int32_t i = 0; i < root->GetChildCount(); ++i) {
    InterfacePtr<IStyleName> name(GetDataBase(root), root->GetNthChildUID(i), kIID_StyleName);
    PMString text;
    name->GetName(text);
    names.push_back(text.GetUTF16());
    // A child without the style interface is a group.
    InterfacePtr<IStyle> style(GetDataBase(root), root->GetNthChildUID(i), kIID_Style);
    InterfacePtr<IStyleGroup> group(root->QueryNthChildGroup(i));
    EXPECT_NE(static_cast<bool>(style), static_cast<bool>(group)) << i;
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"[No Paragraph Style]", u"[Basic Paragraph]", u"Body", u"Column",
                                                 u"Headings"}));
  InterfacePtr<IStyleGroup> headings(root->QueryNthChildGroup(4));
  ASSERT_EQ(headings->GetChildCount(), 1);
  InterfacePtr<IStyle> h1(db, headings->GetNthChildUID(0), kIID_Style);
  EXPECT_EQ(h1->GetBaseStyleUID(), body);
  EXPECT_EQ(h1->IsParagraphStyle(), kTrue);
  InterfacePtr<IStyleAttributes> h1Attrs(h1, kIID_StyleAttributes);
  EXPECT_EQ(h1Attrs->GetAttributeList(), nullptr);
  InterfacePtr<IStyleAttributes> bodyAttrs(db, body, kIID_StyleAttributes);
  ASSERT_NE(bodyAttrs->GetAttributeList(), nullptr);
  EXPECT_EQ(bodyAttrs->GetAttributeList()->CountBosses(), 2);
  EXPECT_EQ(root->GetNthChildUID(5), kInvalidUID);
  EXPECT_FALSE(root->QueryNthChildGroup(0));

  InterfacePtr<IStyleTable> characters(db, db->GetRootUID(), kIID_CharacterStyleTable);
  InterfacePtr<IStyleGroup> charRoot(characters->QueryRootGroup());
  ASSERT_EQ(charRoot->GetChildCount(), 2);
  InterfacePtr<IStyle> boldStyle(db, charRoot->GetNthChildUID(1), kIID_Style);
  EXPECT_EQ(boldStyle->IsParagraphStyle(), kFalse);
  EXPECT_EQ(boldStyle->GetBaseStyleUID(), kInvalidUID);
}

TEST_F(TextViews, SwitchedOffInterfacesGiveNull) {
  // On one object, kept in the document data.
  doc->SwitchOff(story, kIID_ComposeScanner);
  EXPECT_FALSE(InterfacePtr<IComposeScanner>(db, story, kIID_ComposeScanner));
  EXPECT_FALSE(InterfacePtr<IComposeScanner>(Model(), kIID_ComposeScanner));
  EXPECT_TRUE(doc->Data().Find(story)->switched_off.count(kIID_ComposeScanner));
  doc->SwitchOn(story, kIID_ComposeScanner);
  EXPECT_TRUE(InterfacePtr<IComposeScanner>(db, story, kIID_ComposeScanner));

  // On a whole class, for this session only.
  session.Classes().SwitchOff(kClass_CharacterAttrStrand, kIID_AttributeStrand);
  EXPECT_FALSE(Strand<IAttributeStrand>(kClass_CharacterAttrStrand, kIID_AttributeStrand));
  EXPECT_TRUE(Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand));
  session.Classes().SwitchOff(kClass_TextAttribute, kIID_AttrReport);
  auto para = Strand<IAttributeStrand>(kClass_ParagraphAttrStrand, kIID_AttributeStrand);
  const AttributeBossList* list = para->GetLocalOverrides(0);
  EXPECT_EQ(list->CountBosses(), 2);
  EXPECT_FALSE(list->QueryBossN(1, kIID_AttrReport));
  EXPECT_TRUE(InterfacePtr<IPMUnknown>::Adopt(list->QueryBossN(1, kIID_Unknown)));
  session.Classes().SwitchOff(kClass_DrawingStyle, kIID_CompositionStyle);
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  IDrawingStyle* style = nullptr;
  scanner->QueryDataAt(nullptr, 0, &style, nullptr);
  InterfacePtr<IDrawingStyle> held(style);
  EXPECT_FALSE(InterfacePtr<ICompositionStyle>(held, kIID_CompositionStyle));

  // A strand missing from a story's data.
  doc->Edit().Get<StoryRecord>(story)->missing_strands.insert(kClass_OwnedItemStrand);
  EXPECT_FALSE(Strand<IStrand>(kClass_OwnedItemStrand, kIID_Strand));
  // One object of the utilities.
  InterfacePtr<IStrand> paragraphs = Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand);
  paragraphs->GetBoss().SwitchOff(kIID_Strand);
  EXPECT_FALSE(Strand<IStrand>(kClass_ParagraphAttrStrand, kIID_Strand));
}

TEST_F(TextViews, AFullWalkReleasesEverythingItObtained) {
  const std::int64_t before = session.LiveReferences();
  InterfacePtr<IStoryList> list(db, db->GetRootUID(), kIID_StoryList);
  for (std::int32_t i = 0; i < list->GetStoryCount(); ++i) {
    InterfacePtr<ITextModel> model(list->GetNthStoryUIDRef(i), kIID_TextModel);
    auto para = InterfacePtr<IAttributeStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand));
    auto paragraphs = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_Strand));
    auto owned = InterfacePtr<IStrand>::Adopt(model->QueryStrand(kClass_OwnedItemStrand, kIID_Strand));
    InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
    for (TextIndex at = 0; at < model->GetTotalLength();) {
      const std::int32_t n = paragraphs->GetParagraphLength(at);
      ASSERT_GT(n, 0);
      InterfacePtr<IStyle> style(db, para->GetStyleUID(at), kIID_Style);
      InterfacePtr<IStyleName> name(style, kIID_StyleName);
      if (const AttributeBossList* overrides = para->GetLocalOverrides(at)) {
        for (std::int32_t k = 0; k < overrides->CountBosses(); ++k) {
          InterfacePtr<IAttrReport> report = InterfacePtr<IAttrReport>::Adopt(overrides->QueryBossN(k, kIID_AttrReport));
          InterfacePtr<IRealValue> real(report, kIID_RealValue);
        }
      }
      for (TextIndex pos = at; pos < at + n;) {
        TextIterator chunk;
        IDrawingStyle* drawing = nullptr;
        std::int32_t len = 0;
        scanner->QueryDataAt(&chunk, pos, &drawing, &len);
        InterfacePtr<IDrawingStyle> held(drawing);
        InterfacePtr<ICompositionStyle> composition(held, kIID_CompositionStyle);
        K2Vector<OwnedItemData> items;
        owned->CollectOwnedItems(pos, len, &items);
        ASSERT_GT(len, 0);
        pos += len;
      }
      at += n;
    }
    EXPECT_GT(session.LiveReferences(), before);
  }
  list.reset();
  EXPECT_EQ(session.LiveReferences(), before);
}

// Runs of the text interface where the conditions or the nested styles
// change inside one style run:
//   0..16  "plain cond plain\r"  one style run; Shown over [6, 8) and [7, 10)
//                                (one range of equal conditions), Other over
//                                [12, 14), an unlisted condition over [2, 4)
//   17..27 "abcdefghij\r"        nested styles of 3 and 4 units, then the rest
class TextInterfaceRuns : public hosttest::HostFixture {
 protected:
  TextInterfaceRuns() {
    bold = b.CharacterStyle(u"Bold");
    italic = b.CharacterStyle(u"Italic");
    caps = b.CharacterStyle(u"Caps");
    auto lead = b.ParagraphStyle(u"Lead");
    lead.Composition().nested_styles_on = true;
    lead.Composition().nested_styles = std::vector<UID>{bold, italic, caps};
    lead.Composition().nested_style_lengths = std::vector<std::int32_t>{3, 4};
    shown = b.Condition(u"Shown");
    other = b.Condition(u"Other");
    const UID unlisted = b.Object(kClass_Condition, ConditionRecord{u"Unlisted", 1});
    auto s = b.Story();
    s.Para(u"plain cond plain", b.BasicParagraph());
    s.Para(u"abcdefghij", lead);
    s.Conditions(6, 2, {shown}).Conditions(7, 3, {shown}).Conditions(12, 2, {other}).Conditions(2, 2, {unlisted});
    story = s;
    leadStyle = lead;
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }

  std::int32_t RunLength(TextIndex at) const {
    InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
    std::int32_t length = 0;
    return scanner->QueryDataAt(nullptr, at, nullptr, &length) == kTrue ? length : -1;
  }

  hosttest::DocumentBuilder b;
  UID bold = 0, italic = 0, caps = 0, shown = 0, other = 0, story = 0, leadStyle = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(TextInterfaceRuns, EndWhereTheAppliedConditionsOrANestedStyleChange) {
  // From each run start, the runs a walk meets; then two starts inside a run.
  const std::vector<std::pair<TextIndex, TextIndex>> runs = {
      {0, 6}, {6, 10}, {10, 12}, {12, 14}, {14, 17}, {17, 20}, {20, 24}, {24, 28}};
  TextIndex at = 0;
  for (const auto& [start, end] : runs) {
    EXPECT_EQ(at, start);
    EXPECT_EQ(RunLength(start), end - start) << start;
    at += RunLength(at);
  }
  EXPECT_EQ(at, 28);
  EXPECT_EQ(RunLength(8), 2);
  EXPECT_EQ(RunLength(21), 3);

  // Every unit of a run has the conditions of the run's first unit.
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  for (const auto& [start, end] : runs) {
    K2Vector<UID> first, all;
    utils->GetAppliedConditions(first, UIDRef(db, story), start, start + 1);
    utils->GetAppliedConditions(all, UIDRef(db, story), start, end);
    EXPECT_EQ(all, first) << start;
  }
}

TEST_F(TextInterfaceRuns, NestedStyleLengthsAreExactUnitCounts) {
  auto utils = UtilsBoss::Query<IRunInStyleUtils>();
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  K2Vector<RunInStyleResult> results;
  ASSERT_EQ(utils->GetRunInStyleResults(model.get(), 17, 0, results, 0, 0), 1);
  EXPECT_EQ(results, (K2Vector<RunInStyleResult>{{3, {bold}}, {4, {italic}}, {4, {caps}}}));
  // Counted exactly, each unit of the paragraph falls in one result: units
  // 0..2 the first rule, 3..6 the second, 7 on the third; the lengths add
  // up to the paragraph.
  const std::vector<UID> expected = {bold, bold, bold, italic, italic, italic, italic, caps, caps, caps, caps};
  std::vector<UID> byUnit;
  for (const RunInStyleResult& r : results) byUnit.insert(byUnit.end(), static_cast<std::size_t>(r.fLength), r.fStyles[0]);
  EXPECT_EQ(byUnit, expected);
  // The text interface's runs end exactly where the results do.
  TextIndex at = 17;
  for (const RunInStyleResult& r : results) {
    EXPECT_EQ(RunLength(at), r.fLength) << at;
    at += r.fLength;
  }
}

// One scanner asked in any order, across both paragraphs (it keeps the
// nested styles of the paragraph it was asked about last), answers as a
// fresh look-up; after the paragraph style's nested lengths change in the
// data (the text untouched) it answers with the new lengths.
TEST_F(TextInterfaceRuns, AHeldScannerAnswersInAnyOrderAndAfterAStyleEdit) {
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  ASSERT_TRUE(scanner);
  auto expectFresh = [&](const std::string& what) {
    const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
    const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
    const auto size = static_cast<TextIndex>(record.text.size());
    std::mt19937 random(17);
    for (int i = 0; i < 400; ++i) {
      const auto at = static_cast<TextIndex>(random() % static_cast<unsigned>(size + 4)) - 2;
      const TextSpan run = TextRunAt(doc->Data(), record, fresh, at);
      std::int32_t length = -1;
      scanner->QueryDataAt(nullptr, at, nullptr, &length);
      ASSERT_EQ(length, run.end - run.start) << what << " at " << at;
    }
  };
  expectFresh("as opened");
  EXPECT_EQ(RunLength(17), 3);
  EXPECT_EQ(RunLength(21), 3);  // the same paragraph: its nested styles kept
  doc->Edit().Get<ParagraphStyleRecord>(leadStyle)->composition.nested_style_lengths = std::vector<std::int32_t>{1, 1};
  EXPECT_EQ(RunLength(17), 1);
  EXPECT_EQ(RunLength(18), 1);
  EXPECT_EQ(RunLength(19), 9);  // the third rule to the paragraph's end
  expectFresh("lengths changed");
  // The paragraph's run sets lengths of its own: they come first.
  StoryRecord& record = *doc->Edit().Get<StoryRecord>(story);
  ASSERT_EQ(record.paragraph_runs.size(), 2u);
  record.paragraph_runs[1].composition->nested_style_lengths = std::vector<std::int32_t>{2, 2};
  EXPECT_EQ(RunLength(17), 2);
  EXPECT_EQ(RunLength(21), 7);
  expectFresh("lengths set on the run");
  doc->Edit().Get<ParagraphStyleRecord>(leadStyle)->composition.nested_styles = std::vector<UID>{};
  EXPECT_EQ(RunLength(17), 11);
  expectFresh("nested styles gone");
}

// The scanner keeps what it resolved from styles alone over text edits
// (they write no style) and drops it on any other edit. A table of edits,
// text commands mixed with style and run edits in the data; after each the
// held scanner answers as a fresh look-up at every position, and the lead
// paragraph's first nested range is as long as the style now says.
TEST_F(TextInterfaceRuns, AHeldScannerAfterTextAndStyleEditsAnswersAsAFreshLookUp) {
  InterfacePtr<IComposeScanner> scanner(db, story, kIID_ComposeScanner);
  InterfacePtr<ITextModelCmds> cmds(db, story, kIID_TextModelCmds);
  ASSERT_TRUE(scanner && cmds);
  struct Step {
    const char* what;
    char kind;  // i insert, d delete, r replace, l the style's lengths, b its base's instead, o the lead run's own
                // lengths, c cleared
    TextIndex at;
    std::int32_t length;
    std::u16string text;
    std::vector<std::int32_t> lengths;
  };
  const std::vector<Step> steps = {
      {"an insertion in the first range", 'i', 18, 0, u"xy", {}},
      {"the style's lengths changed", 'l', 0, 0, u"", {2, 1}},
      {"the lengths now from the style it is based on", 'b', 0, 0, u"", {1, 3}},
      {"an insertion before the lead paragraph", 'i', 2, 0, u"QQQ", {}},
      {"a new paragraph before it", 'i', 0, 0, u"new\r", {}},
      {"the lead run's own lengths", 'o', 0, 0, u"", {5, 5}},
      {"a deletion in the lead paragraph", 'd', 26, 2, u"", {}},
      {"the run's lengths cleared", 'c', 0, 0, u"", {}},
      {"a replacement across the paragraphs' join", 'r', 18, 6, u"\rjoin", {}},
      {"the style's lengths changed again", 'l', 0, 0, u"", {1, 2}},
      {"the first paragraph deleted", 'd', 0, 4, u"", {}},
  };
  auto expectFresh = [&](const std::string& what) {
    const StoryRecord& record = *doc->Data().Get<StoryRecord>(story);
    const StoryTextIndex fresh(record, doc->Data().Root()->conditions);
    const auto size = static_cast<TextIndex>(record.text.size());
    // Back, then forward (the paragraph asked about last changes each time;
    // the walk ends in the last paragraph, the lead one, kept over the edit).
    for (int pass = 0; pass < 2; ++pass) {
      for (TextIndex i = -1; i <= size; ++i) {
        const TextIndex at = pass == 1 ? i : size - 1 - i;
        const TextSpan run = TextRunAt(doc->Data(), record, fresh, at);
        std::int32_t length = -1;
        scanner->QueryDataAt(nullptr, at, nullptr, &length);
        ASSERT_EQ(length, run.end - run.start) << what << " at " << at;
      }
    }
  };
  expectFresh("as opened");
  for (const Step& e : steps) {
    if (e.kind == 'i' || e.kind == 'd' || e.kind == 'r') {
      InterfacePtr<ICommand> cmd(e.kind == 'i'   ? cmds->InsertCmd(e.at, std::make_shared<WideString>(e.text))
                                 : e.kind == 'd' ? cmds->DeleteCmd(RangeData(e.at, e.length))
                                                 : cmds->ReplaceCmd(RangeData(e.at, e.length),
                                                                    std::make_shared<WideString>(e.text)));
      ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess) << e.what;
    } else if (e.kind == 'l') {
      doc->Edit().Get<ParagraphStyleRecord>(leadStyle)->composition.nested_style_lengths = e.lengths;
    } else if (e.kind == 'b') {
      DocumentData& data = doc->Edit();
      const UID basic = data.Get<StoryRecord>(story)->paragraph_runs.front().style;
      ASSERT_NE(basic, leadStyle);
      data.Get<ParagraphStyleRecord>(basic)->composition.nested_style_lengths = e.lengths;
      ParagraphStyleRecord& lead = *data.Get<ParagraphStyleRecord>(leadStyle);
      lead.based_on = basic;
      lead.composition.nested_style_lengths.reset();
    } else {
      StoryRecord& record = *doc->Edit().Get<StoryRecord>(story);
      for (StyleRunData& run : record.paragraph_runs) {
        if (run.style != leadStyle) continue;
        if (e.kind == 'o') {
          run.composition->nested_style_lengths = e.lengths;
        } else {
          run.composition = CompositionData{};
        }
      }
    }
    expectFresh(e.what);
  }
}

}  // namespace
