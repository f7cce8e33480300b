// What the import changes in text: the attribute registry, the text model's
// own edits with the partial-edit report, caller-made attribute lists,
// style look-up by name and style edits.
#include <gtest/gtest.h>

#include <set>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/text/attribute_interfaces.h"
#include "host/text/attribute_names.h"
#include "host/text/attribute_registry.h"
#include "host/text/style_interfaces.h"
#include "host/text/text_model.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Every kind the import writes, with one value and the texts its report gives.
TEST(AttributeRegistry, EveryKindTheImportWritesHasItsNameTypeAndValueText) {
  struct Case {
    std::uint32_t cls;
    // The C++ type of each literal picks the variant's alternative, and MakeAttribute checks it.
    // That is why integers are spelled std::int32_t and whole reals have a decimal point, as in
    // 14.0.
    AttributeValue value;
    std::u16string name;
    std::u16string text;
  };
  // A class has several rows where the value picks the wording, such as 0x1B3C with 1 for
  // Superscript and 6 for Denominator. Rows with a UID expect an empty text, since no document is
  // at hand to name the object. Booleans read 0 or 1, a pair {2, 5} reads "2,5", and a feature
  // entry reads "ss01,1".
  const Case cases[] = {
      {0x1B40, false, u"pKeepLines", u"0"},
      {0xB4F04, std::int32_t{-1}, u"uniqueID", u"-1"},
      {0x1B2B, UID{12}, u"cFont", u""},
      {0x1B03, 10.5, u"cSize", u"10.5"},
      {0x1B07, ClassID(0x13803), u"cAutoPairKern", u"Optical"},
      {0x1B07, ClassID(0x3E64), u"cAutoPairKern", u"Metrics"},
      {0x1B07, ClassID(0x3E65), u"cAutoPairKern", u"Metrics - Roman Only"},
      {0x1B07, ClassID(0x221), u"cAutoPairKern", u"None"},
      {0x1B0B, 0.05, u"cTracking", u"0.05"},
      {0x1B02, std::u16string(u"Bold Italic"), u"cTypeface", u"Bold Italic"},
      {0x1B2A, true, u"cUnderline", u"1"},
      {0x1B3D, true, u"cStrikethru", u"1"},
      {0x1B3C, std::int32_t{1}, u"cPosition", u"Superscript"},
      {0x1B3C, std::int32_t{6}, u"cPosition", u"Denominator"},
      {0x1B11, std::int32_t{1}, u"cCase", u"Small Caps"},
      {0x1B11, std::int32_t{3}, u"cCase", u"Caps To Small Caps"},
      {0x1B01, UID{7}, u"cColor", u""},
      {0x1B1B, 14.0, u"cLeading", u"14"},
      {0x1B08, true, u"cLigatures", u"1"},
      {0x1B12, UID{7}, u"cStrokeColor", u""},
      {0x1B0A, 0.25, u"cStrokeWeight", u"0.25"},
      {0x1B41, 50.0, u"cStrokeTint", u"50"},
      {0x1B42, 20.0, u"cColorTint", u"20"},
      {0x1B43, true, u"cStrokeOverprint", u"1"},
      {0x1B44, false, u"cOverprint", u"0"},
      {0x1B6E, true, u"cOTFDiscLig", u"1"},
      {0x1B6D, true, u"cOTFFractions", u"1"},
      {0x1B6C, true, u"cOTFOrdinal", u"1"},
      {0x1BCA, true, u"cOTFSwaAlt", u"1"},
      {0x1B6F, true, u"cOTFTitlAlt", u"1"},
      {0x1B8C, true, u"cOTFContAlt", u"1"},
      {0x1B2C, std::int32_t{4}, u"cFigureStyle", u"Default"},
      {0x1B2C, std::int32_t{0}, u"cFigureStyle", u"Tabular Lining"},
      {0x1B89, std::int32_t{3}, u"cOTFStylisticSets", u"3"},
      {0x1B81, std::int32_t{5}, u"cOTFPositionForm", u"Isolated"},
      {0x1B91, -3.78, u"cUnderlineOffset", u"-3.78"},
      {0x1B94, 12.0, u"cUnderlineWeightOffset", u"12"},
      {0x1B95, std::array<std::int32_t, 2>{2, 5}, u"cUnderlineType", u"2,5"},
      {0x1B24, true, u"cNoBreak", u"1"},
      {0x1B06, 1.02, u"cHorizontalScale", u"1.02"},
      {0x1B15, 0.9, u"cVerticalScale", u"0.9"},
      {0x1B10, -2.0, u"cBaselineShift", u"-2"},
      {0x1B4B, -10.0, u"cSkew", u"-10"},
      {0x1B8D, UID{9}, u"cUnderlineColor", u""},
      {0x1B75, std::u16string(), u"cNestedStyles", u""},
      {0x1B1D, UID{4}, u"cLanguage", u""},
      {0x42AE, std::vector<FeatureEntry>{{{'s', 's', '0', '1'}, 1}}, u"cOTFeatureList", u"ss01,1"},
      {0x1B5E, std::int32_t{431}, u"cSpecialGlyph", u"431"},
      {0x1B09, std::int32_t{2}, u"cPageNumType", u"Next"},
      {0x1B09, std::int32_t{1}, u"cPageNumType", u"Previous"},
      {0x1B13, -50.0, u"cKerning", u"-50"},
  };
  // Classes with several rows collapse to one entry here; the loop at the end looks up each kind
  // of the table in this set, so a new kind without a row fails the test.
  std::set<std::uint32_t> classes;
  for (const Case& c : cases) {
    // The class shows up in decimal in a failure message: 0x1B40 appears as 6976.
    SCOPED_TRACE(c.cls);
    classes.insert(c.cls);
    const auto a = MakeAttribute(ClassID(c.cls), c.value);
    // The optional must hold a value before it is dereferenced below, so a failure here ends the
    // test at this row.
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->class_id, ClassID(c.cls));
    EXPECT_EQ(a->name, c.name);
    EXPECT_EQ(a->value, c.text);
    // One table: the names the export reads give back the class.
    EXPECT_EQ(AttributeClassOfName(c.name), ClassID(c.cls));
    // The look-up has to work in both directions, which means no two classes in these rows can
    // share a name.
    EXPECT_EQ(AttributeNameOfClass(ClassID(c.cls)), c.name);
    // The value lands where its interface reads it.
    if (const auto* d = std::get_if<double>(&c.value)) {
      // Exact equality is right for this real, because the value is stored as given and not
      // computed.
      EXPECT_EQ(a->real, *d);
    }
    if (const auto* u = std::get_if<UID>(&c.value)) {
      // The text of an object value is empty in these rows, so this field is where the UID can be
      // checked.
      EXPECT_EQ(a->value_object, *u);
    }
    if (const auto* p = std::get_if<std::array<std::int32_t, 2>>(&c.value)) {
      EXPECT_EQ(a->underline, *p);
    }
  }
  // Every kind of the table is written by the import, and none is missing.
  for (const AttributeKind& k : AttributeKinds()) EXPECT_TRUE(classes.count(k.cls.Get())) << k.cls.Get();
}

TEST(AttributeRegistry, AValueOfTheWrongTypeOrAnUnknownClassMakesNothing) {
  EXPECT_FALSE(MakeAttribute(ClassID(0x1B03), true));                  // a size is a real
  // The case texts above go up to 3, Caps To Small Caps, so 4 is the first value past the end.
  EXPECT_FALSE(MakeAttribute(ClassID(0x1B11), std::int32_t{4}));       // no fifth case
  // The type is right and the value is not: -1 is accepted for uniqueID above, but it names no
  // position.
  EXPECT_FALSE(MakeAttribute(ClassID(0x1B3C), std::int32_t{-1}));
  EXPECT_FALSE(MakeAttribute(ClassID(0x1B2B), std::u16string(u"x")));  // a family is an object
  EXPECT_FALSE(MakeAttribute(ClassID(0x7F0F0000), true));
  // An unknown name gives the general class kClass_TextAttribute and not an error, so a caller has
  // to compare with it to notice.
  EXPECT_EQ(AttributeClassOfName(u"cRubyRelSize"), kClass_TextAttribute);
}

// "ab\r" "cd\r" in [Basic Paragraph]; a bold character style in a group.
class ImportEdits : public hosttest::HostFixture {
 protected:
  // The document is opened here, so every test finds it ready. Its text has six units: a at 0, b
  // at 1, a return at 2, c at 3, d at 4, a return at 5. The ranges used in the tests count from
  // these offsets.
  ImportEdits() {
    group = b.StyleGroup(u"Group", b.CharacterStyleRoot());
    bold = b.CharacterStyle(u"Bold", group);
    heading = b.ParagraphStyle(u"Heading");
    auto s = b.Story();
    s.Para(u"ab", b.BasicParagraph());
    s.Para(u"cd", b.BasicParagraph());
    story = s;
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  // The record is looked up on each call, so a test sees the story as the last edit left it, even
  // after the whole document data was replaced.
  const StoryRecord& S() const { return *doc->Data().Get<StoryRecord>(story); }
  InterfacePtr<ITextModel> Model() { return InterfacePtr<ITextModel>(db, story, kIID_TextModel); }

  DocumentBuilder b;
  UID group = 0, bold = 0, heading = 0, story = 0;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(ImportEdits, TheTextModelsOwnEditsRunAsCommandsAndSetTheGlobalErrorCode) {
  InterfacePtr<ITextModel> model = Model();
  const std::string in = " in story " + std::to_string(story);
  // The three edits build on each other: the insertion gives "aXYb", the deletion takes the a and
  // leaves "XYb", and the replacement turns XY into Q, which leaves "Qb". The second paragraph is
  // untouched throughout.
  EXPECT_EQ(model->Insert(1, WideString(u"XY")), kSuccess);
  EXPECT_EQ(model->Delete(0, 1), kSuccess);
  EXPECT_EQ(model->Replace(0, 2, WideString(u"Q")), kSuccess);
  EXPECT_EQ(S().text, u"Qb\rcd\r");
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"insert 2 units at 1" + in, "delete 1 units at 0" + in,
                                      "replace 2 units at 0 with 1" + in}));

  // An injected failure changes nothing and is the global error code; the
  // next edit that works clears it, so a caller checking it sees each edit.
  const DocumentData kept = doc->Data();
  for (const ClassID cls : {kClass_InsertTextCmd, kClass_DeleteTextCmd, kClass_ReplaceTextCmd}) {
    // Each of the three commands gets one failure with code 7 on its next run, so the edits below
    // return 7 and not the general kFailure.
    session.Faults().FailCommand(cls, 1, 0, 7);
  }
  EXPECT_EQ(model->Insert(0, WideString(u"z")), 7);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 7);
  EXPECT_EQ(model->Delete(0, 1), 7);
  EXPECT_EQ(model->Replace(0, 1, WideString(u"z")), 7);
  EXPECT_EQ(doc->Data(), kept);
  // The injected failure for deletions was used up above, so this kFailure comes from the range:
  // 99 units are asked for and the text has six.
  EXPECT_EQ(model->Delete(0, 99), kFailure);  // outside the text
  EXPECT_EQ(doc->Data(), kept);
  EXPECT_EQ(model->Insert(0, WideString(u"z")), kSuccess);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
}

TEST_F(ImportEdits, AnEditTheHostDoesOnlyInPartIsReportedToTheCaller) {
  InterfacePtr<ITextModel> model = Model();
  struct Case {
    ClassID cls;
    // Lambdas without captures convert to this plain function pointer, which lets three methods
    // with different parameters run through one loop.
    ErrorCode (*edit)(ITextModel&, TextEditReport*);
    TextEditReport expected;
    std::u16string text;
    const char* log;
  };
  // The expected report lists the units asked for and then the units done. Deleting 4 with a limit
  // of 2 removes just "ab"; inserting "xyz" puts in "xy". For the replacement the limit counts the
  // units taken out, so "ab" goes, the return stays and Q is still put in whole.
  const Case cases[] = {
      {kClass_DeleteTextCmd, [](ITextModel& m, TextEditReport* r) { return m.Delete(0, 4, r); }, {4, 2}, u"\rcd\r",
       "partial: deleted 2 of 4 units"},
      {kClass_InsertTextCmd, [](ITextModel& m, TextEditReport* r) { return m.Insert(0, WideString(u"xyz"), 0, r); },
       {3, 2}, u"xyab\rcd\r", "partial: inserted 2 of 3 units"},
      {kClass_ReplaceTextCmd,
       [](ITextModel& m, TextEditReport* r) { return m.Replace(0, 3, WideString(u"Q"), 0, 1, r); }, {3, 2},
       u"Q\rcd\r", "partial: replaced 2 of 3 units"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // Each case starts from the freshly built text, because the expected results assume "ab" at
    // the front. The model interface is kept and works on the replaced data.
    doc->Edit() = b.Build();
    session.Events().Clear();
    session.Faults().LimitEdit(c.cls, 2);
    TextEditReport report;
    // A partial edit still returns kSuccess, so a caller that passes no report learns nothing of
    // the missing units from the return value.
    EXPECT_EQ(c.edit(*model, &report), kSuccess);
    EXPECT_EQ(report.asked, c.expected.asked);
    EXPECT_EQ(report.done, c.expected.done);
    EXPECT_TRUE(report.Partial());
    EXPECT_EQ(S().text, c.text);
    EXPECT_EQ(session.Events().Texts("command").back(), c.log);
    // The paragraph strand shows it too, as a caller measuring it sees.
    EXPECT_NO_THROW(ValidateDocument(doc->Data(), "partial"));
  }
  // The limit is used up: the next edit is whole.
  TextEditReport whole;
  // This runs on the text the last case left, where Q is the first unit.
  EXPECT_EQ(model->Delete(0, 1, &whole), kSuccess);
  EXPECT_FALSE(whole.Partial());
  EXPECT_EQ(whole.done, 1);
}

TEST_F(ImportEdits, AListTheCallerFillsIsAppliedOnEitherStrand) {
  // The list keeps one entry per class: the second size replaces the first, and the underline and
  // the colour are cleared again, so one size of 11 remains of five calls.
  AttributeBossList list(session);
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B03), 9.0));
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B2A), true));
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B03), 11.0));  // takes the place of the first size
  list.ClearOverride(ClassID(0x1B2A));
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B01), UID{1}));
  list.ClearOverride(ClassID(0x1B01));
  ASSERT_EQ(list.CountBosses(), 1);
  {
    // The braces end the report's life before the list is applied to the story.
    auto report = InterfacePtr<IAttrReport>::Adopt(list.QueryBossN(0, kIID_AttrReport));
    PMString name, value;
    report->GetName(name);
    report->GetValueText(value, nullptr);
    EXPECT_EQ(name, PMString(u"cSize"));
    EXPECT_EQ(value, PMString(u"11"));
  }

  InterfacePtr<ITextModel> model = Model();
  EXPECT_EQ(model->ApplyAttributes(1, 1, &list, kClass_CharacterAttrStrand), kSuccess);
  // The run of the first paragraph is cut around unit 1 into three pieces and the second paragraph
  // keeps its own run, which makes four. The ASSERT protects the indexing below.
  ASSERT_EQ(S().character_runs.size(), 4u);  // "a", "b", "\r", "cd\r"
  EXPECT_EQ(S().character_runs[1].length, 1);
  EXPECT_EQ((*S().character_runs[1].overrides)[0].real, 11.0);
  // A zero-length range on the paragraph strand is the paragraph holding it.
  AttributeBossList keep(session);
  keep.ApplyAttribute(*MakeAttribute(ClassID(0x1B40), false));
  // Offset 4 is the d of the second paragraph, so the override must land in paragraph run 1 and
  // leave run 0 alone.
  EXPECT_EQ(model->ApplyAttributes(4, 0, &keep, kClass_ParagraphAttrStrand), kSuccess);
  ASSERT_EQ(S().paragraph_runs.size(), 2u);
  EXPECT_EQ((*S().paragraph_runs[1].overrides)[0].name, u"pKeepLines");
  // The range covers "ab" without its return, yet the style goes to the whole first paragraph.
  EXPECT_EQ(model->ApplyStyle(0, 2, heading, kClass_ParagraphAttrStrand), kSuccess);
  EXPECT_EQ(S().paragraph_runs[0].style, heading);

  const DocumentData kept = doc->Data();
  EXPECT_EQ(model->ApplyAttributes(0, 1, nullptr, kClass_CharacterAttrStrand), kFailure);
  // The heading is a paragraph style, so the character strand refuses it.
  EXPECT_EQ(model->ApplyStyle(0, 1, heading, kClass_CharacterAttrStrand), kFailure);  // the other table
  session.Faults().FailCommand(kClass_ApplyAttributesCmd, 1, 0, 9);
  EXPECT_EQ(model->ApplyAttributes(0, 1, &list, kClass_CharacterAttrStrand), 9);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 9);
  EXPECT_EQ(doc->Data(), kept);
}

TEST_F(ImportEdits, StylesAreFoundByNameInBothTablesAndTheirGroups) {
  // Both tables hang on the document root, and the interface ID decides which one is meant.
  InterfacePtr<IStyleTable> chars(db, doc->Data().root, kIID_CharacterStyleTable);
  InterfacePtr<IStyleTable> paras(db, doc->Data().root, kIID_ParagraphStyleTable);
  // The table searches down into groups, while FindChildByName below looks at the direct children
  // of one group.
  EXPECT_EQ(chars->FindStyleByName(PMString(u"Bold")), bold);  // inside a group
  EXPECT_EQ(chars->FindStyleByName(PMString(u"Group")), kInvalidUID);  // a group is no style
  EXPECT_EQ(chars->FindStyleByName(PMString(u"Heading")), kInvalidUID);
  EXPECT_EQ(paras->FindStyleByName(PMString(u"Heading")), heading);
  EXPECT_EQ(paras->FindStyleByName(PMString(u"heading")), kInvalidUID);  // exactly

  InterfacePtr<IStyleGroup> root(chars->QueryRootGroup());
  std::vector<std::int32_t> kinds;
  // The loop runs one index past the last child on purpose: the kind 0 there marks the end, after
  // the style at 0 and the group at 1.
  for (std::int32_t i = 0; i <= root->GetChildCount(); ++i) kinds.push_back(root->GetNthChildKind(i));
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{IStyleGroup::kStyleNode, IStyleGroup::kGroupNode, 0}));
  EXPECT_EQ(root->FindChildByName(PMString(u"Group")), group);
  EXPECT_EQ(root->FindChildByName(PMString(u"Bold")), kInvalidUID);  // not a child of the root
  // Index 1 is the group in the list of kinds checked above.
  InterfacePtr<IStyleGroup> inner(root->QueryNthChildGroup(1));
  EXPECT_EQ(inner->FindChildByName(PMString(u"Bold")), bold);
}

TEST_F(ImportEdits, AStyleEditPutsTheAttributesIntoTheStyle) {
  InterfacePtr<IStyleEditUtils> utils = UtilsBoss::Query<IStyleEditUtils>();
  ASSERT_TRUE(utils);
  AttributeBossList list(session);
  // The UID of a style stands in for the language, as the test looks at the attribute's class and
  // count and not at the object behind it.
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B1D), UID{heading}));
  InterfacePtr<ICommand> cmd(utils->CreateEditStyleCmd(UIDRef(db, bold), list));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  // This reference points into the style's record, so it is read before the next edit changes the
  // attributes.
  const auto& attrs = *doc->Data().Get<CharacterStyleRecord>(bold)->attributes;
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0].name, u"cLanguage");
  EXPECT_EQ(session.Events().Texts("command").back(), "edit style " + std::to_string(bold) + ": 1 attributes");
  // Again: the attribute of the same class is replaced, not added.
  list.ApplyAttribute(*MakeAttribute(ClassID(0x1B1D), UID{bold}));
  // The list now holds the second value, and a new command is created from it for the same style.
  InterfacePtr<ICommand> again(utils->CreateEditStyleCmd(UIDRef(db, bold), list));
  EXPECT_EQ(CmdUtils::ProcessCommand(again), kSuccess);
  EXPECT_EQ(doc->Data().Get<CharacterStyleRecord>(bold)->attributes->size(), 1u);
  // Writing the edited document and reading it back must give equal data, which shows that the
  // edited style survives the file format.
  EXPECT_EQ(ReadDocument(WriteDocument(doc->Data()), "edited"), doc->Data());

  const DocumentData kept = doc->Data();
  session.Faults().FailCommand(kClass_EditStyleCmd);
  // The heading is a real style, so this command fails through the injected fault and not through
  // its target.
  InterfacePtr<ICommand> failing(utils->CreateEditStyleCmd(UIDRef(db, heading), list));
  EXPECT_EQ(CmdUtils::ProcessCommand(failing), kFailure);
  // A story is no style. The command is still created, and the refusal comes when it is processed,
  // so callers must check that result.
  InterfacePtr<ICommand> noStyle(utils->CreateEditStyleCmd(UIDRef(db, story), list));
  EXPECT_EQ(CmdUtils::ProcessCommand(noStyle), kFailure);
  EXPECT_EQ(doc->Data(), kept);
}

}  // namespace
