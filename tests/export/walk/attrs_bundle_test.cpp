// The "Attrs{}" of runs, paragraphs and styles: every record in the order
// written, the slot tables and what the context learns on the way.
#include "export/walk/qdx_attrs_bundle_processor.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "export/walk/attr_record_writers.h"
#include "export/walk/private_attr_table.h"
#include "export/walk/qdx_document_info.h"
#include "host/core/class_ids.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "tests/export/walk/container_tree.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using hosttest::IntAttr;
using hosttest::ObjectAttr;
using hosttest::RealAttr;
using hosttest::TextAttr;
using Records = std::vector<std::pair<std::u16string, std::u16string>>;

// The kinds of owner an "Attrs{}" can have. Write() turns each into the flags and output pointers
// the processor works with.
enum class Node { kRun, kParagraph, kCharacterStyle, kParagraphStyle };

// Runs the bundle processor into a tree in memory and reads the records back as pairs of texts.
// The context, strings, record and slots live as long as the test, so a later Write() sees what
// earlier ones left. Some tests rely on that; those that need a clean run assign a new
// PrivateAttrRecord first.
class AttrsBundleTest : public hosttest::HostFixture {
 protected:
  // Opens the document (once) and makes the context over it.
  QDX_DocumentInfo& Context() {
    // Opening waits for the first call, so a test can still add swatches and styles to the builder
    // before it. Write() and List() both come through here.
    if (!m_Context) {
      host::Document& doc = builder.Open(session);
      m_Doc = &doc;
      IDataBase* db = doc.GetDataBase();
      m_Document = InterfacePtr<IDocument>(db, db->GetRootUID(), kIID_Document);
      m_DocObject = InterfacePtr<IDocumentObject>(db, db->GetRootUID(), kIID_DocumentObject);
      m_Context = std::make_unique<QDX_DocumentInfo>(m_Document.get(), m_DocObject.get(), nullptr, &strings);
    }
    return *m_Context;
  }
  // Context() is called for its effect: m_Doc is null until the document has been opened.
  const AttributeBossList* List(UID owner) {
    Context();
    return m_Doc->AttributeList(owner, host::AttributeListOwner::kStyle);
  }

  // Writes the bundle of `node` for the attribute list of `owner`'s style
  // (a character style made for the attributes) and gives its records.
  Records Write(Node node, const AttributeBossList* list, const std::function<void(QDX_AttrsBundleProcessor&)>& more = {}) {
    // The processor is set up by plain member assignment, and each kind of node gets its own mix.
    // A run gets the private record, a style gets the slot table, and a paragraph gets neither.
    QDX_AttrsBundleProcessor attrs;
    attrs.m_DocInfo = &Context();
    attrs.m_Attributes = list;
    attrs.m_IsParagraph = node == Node::kParagraph || node == Node::kParagraphStyle;
    // A paragraph is the one kind whose records do not start with "styletype".
    attrs.m_WriteStyleType = node != Node::kParagraph;
    if (node == Node::kRun) attrs.m_RunRecord = &record;
    if (node == Node::kCharacterStyle || node == Node::kParagraphStyle) attrs.m_StyleSlots = &slots;
    // Called after the defaults are set, so a test can override any of them or add values such as
    // a position.
    if (more) more(attrs);
    walktest::TreeNode tree;
    walktest::MemoryFolder folder(tree);
    folder.ProcessBundle(attrs, QDX_Attr_Out(), "Attrs{}", 0);
    // The processor is gone when Write() returns, so its glyph is kept for the test to look at.
    glyph = attrs.m_SpecialGlyph;
    Records out;
    walktest::TreeView view(tree, [this](std::int32_t ref) {
      const char16_t* s = strings.GetString(static_cast<std::uint32_t>(ref));
      // A reference without a text appears as "<unknown>" in the comparison, where building a
      // string from null would be undefined behaviour.
      return s ? std::u16string(s) : std::u16string(u"<unknown>");
    });
    // Kept as a list of pairs because order matters and a name can come twice: a paragraph style
    // with bullets has "listtype" both in its head and at the end.
    for (auto& r : view.Records(tree.Folder("Attrs{}"))) out.emplace_back(r["m_NameRef"], r["m_ValueRef"]);
    return out;
  }
  // The same for a list of these attributes in the opened document.
  Records Write(Node node, const std::vector<host::AttributeData>& attributes,
                const std::function<void(QDX_AttrsBundleProcessor&)>& more = {}) {
    Context();
    // The processor only gets a raw pointer, so the list is owned by m_Lists, which keeps it until
    // TearDown().
    m_Lists.push_back(std::make_unique<AttributeBossList>(session, m_Doc, attributes));
    return Write(node, m_Lists.back().get(), more);
  }
  // The context was made from the raw pointers of m_Document and m_DocObject, so it goes before
  // them. All of it is released before the base class takes down the host.
  void TearDown() override {
    m_Lists.clear();
    m_Context.reset();
    m_Document = {};
    m_DocObject = {};
    HostFixture::TearDown();
  }
  std::u16string Text(std::int32_t ref) {
    const char16_t* s = ref == -1 ? nullptr : strings.GetString(static_cast<std::uint32_t>(ref));
    return s ? s : u"<none>";
  }
  // Slot k counts in the order of kPrivateAttrTable and is not the same as m_Values[k]: the first
  // entries of m_Values hold style references, as RunsCompleteTheirSlotsFromTheirStyles shows.
  std::u16string RunSlot(std::size_t k) { return Text(static_cast<std::int32_t>(record.Slot(k))); }

  hosttest::DocumentBuilder builder;
  QDX_StringsMap_Out strings;
  // Filled by runs only. It is not cleared between two calls of Write(), so old slots would mix
  // into the next run's record unless the test assigns a new one.
  PrivateAttrRecord record;
  // Filled by character and paragraph styles only. A test can store a copy in the context's style
  // tables, where runs look their styles up.
  RunAttrSlots slots;
  std::int32_t glyph = 0;

 private:
  host::Document* m_Doc = nullptr;
  InterfacePtr<IDocument> m_Document;
  InterfacePtr<IDocumentObject> m_DocObject;
  std::unique_ptr<QDX_DocumentInfo> m_Context;
  std::vector<std::unique_ptr<AttributeBossList>> m_Lists;
};

// The records in front of each run. The third, "private", is the key of the run's private record:
// "1" for the first distinct record of a test, and a new number for each different one after it.
const Records kRunHead = {{u"styletype", u"character"}, {u"non_standart_spec_symbol", u"off"}, {u"private", u"1"},
                          {u"listtype", u"off"}};
// Written even when nothing sets a font style, and replaced by a pair with other values when
// something does.
const Records kBoldItalicOff = {{u"bold", u"off"}, {u"italic", u"off"}};

Records Join(std::initializer_list<Records> parts) {
  Records out;
  for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(AttrsBundleTest, AnEmptyRunHasItsSixRecordsInOrder) {
  // The vector type is spelled out because a bare {} would choose the overload that takes a
  // pointer, with a null list.
  EXPECT_EQ(Write(Node::kRun, std::vector<host::AttributeData>{}), Join({kRunHead, kBoldItalicOff}));
}

// Neither a paragraph nor a style has a "private" record. The bullet of the paragraph style does
// not change the "listtype" in the head, which stays "off"; it fills standard slot 14 and is
// written as a second "listtype" after "italic".
TEST_F(AttrsBundleTest, ParagraphsAndStylesHaveTheirOwnHeads) {
  EXPECT_EQ(Write(Node::kParagraph, std::vector<host::AttributeData>{}),
            (Records{{u"non_standart_spec_symbol", u"off"}, {u"listtype", u"off"}, {u"bold", u"off"}, {u"italic", u"off"}}));
  EXPECT_EQ(Write(Node::kParagraphStyle, {TextAttr(u"bnListType", u"Bullet")}),
            (Records{{u"styletype", u"paragraph"},
                     {u"non_standart_spec_symbol", u"off"},
                     {u"listtype", u"off"},
                     {u"bold", u"off"},
                     {u"italic", u"off"},
                     {u"listtype", u"bulleted"}}));
  EXPECT_EQ(Text(slots.m_Standard.m_Slots[14]), u"bulleted");
  // A non-standard symbol and the paragraph style's list type.
  const std::int32_t numbered = static_cast<std::int32_t>(strings.AddString(u"numbered"));
  EXPECT_EQ(Write(Node::kParagraph, std::vector<host::AttributeData>{},
                  [&](QDX_AttrsBundleProcessor& a) {
                    a.m_NonStandardSymbol = true;
                    // Takes a reference, not a text, so "numbered" has to be in the strings map
                    // beforehand. It changes the "listtype" in the head and adds no second one.
                    a.m_ParaStyleListType = numbered;
                  }),
            (Records{{u"non_standart_spec_symbol", u"on"}, {u"listtype", u"numbered"}, {u"bold", u"off"}, {u"italic", u"off"}}));
}

// Every standard attribute a run can carry, its text as the import reads it.
struct StandardCase {
  // Becomes part of the gtest name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<host::AttributeData> attributes;
  Records expected;  // after the head and before "bold"/"italic" unless `tail`
  // Records after "bold" and "italic". The table below puts its results here, since a size, shift
  // or list type is written after that pair.
  Records tail = {};
};

// Joins the fixture with the parameter interface, so each table row runs as a test with its own
// document, strings and record.
class StandardNames : public AttrsBundleTest, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardNames, RunRecords) {
  const StandardCase& c = GetParam();
  EXPECT_EQ(Write(Node::kRun, c.attributes), Join({kRunHead, c.expected, kBoldItalicOff, c.tail}));
}

// Sizes are doubled (12 gives 24) and tracking and kerning multiplied by 1000 (0.05 gives 50),
// each printed with 16 decimals. A size without a real value counts as 0. The huge size doubles to
// 1e47, which needs 48 digits before the point and must not be cut. An unknown case name gives no
// record, whereas an unknown kerning name gives "2". Records follow the slot order, not the order
// of the attributes: Normal, Subscript, Superior come out as superior, bottom, normal, because
// each shift has its own slot.
const StandardCase kStandardCases[] = {
    {"UnderlineOff", {TextAttr(u"cUnderline", u"0")}, {}, {{u"underline", u"off"}}},
    {"UnderlineOn", {TextAttr(u"cUnderline", u"1")}, {}, {{u"underline", u"single"}}},
    {"StrikeOff", {TextAttr(u"cStrikethru", u"0")}, {}, {{u"strike", u"off"}}},
    {"StrikeOn", {TextAttr(u"cStrikethru", u"2")}, {}, {{u"strike", u"on"}}},
    {"SmallCaps", {TextAttr(u"cCase", u"Small Caps")}, {}, {{u"caps", u"small_caps"}}},
    {"AllCaps", {TextAttr(u"cCase", u"All Caps")}, {}, {{u"caps", u"uppercase"}}},
    {"CapsToSmallCaps", {TextAttr(u"cCase", u"Caps To Small Caps")}, {}, {{u"caps", u"lowercase"}}},
    {"NormalCase", {TextAttr(u"cCase", u"Normal")}, {}, {{u"caps", u"initial_caps"}}},
    {"OtherCaseLeavesTheSlot", {TextAttr(u"cCase", u"Title")}, {}, {}},
    {"SizeIsDoubled", {RealAttr(u"cSize", 12)}, {}, {{u"size", u"24.0000000000000000"}}},
    {"SizeWithoutRealIsZero", {TextAttr(u"cSize", u"12")}, {}, {{u"size", u"0.0000000000000000"}}},
    {"HugeSizeKeepsItsWholeText",
     {RealAttr(u"cSize", 5e46)},
     {},
     {{u"size", u"100000000000000004384584304507619735463404765184.0000000000000000"}}},
    {"TrackingIsThousandfold", {RealAttr(u"cTracking", 0.05)}, {}, {{u"tracking", u"50.0000000000000000"}}},
    {"KernSize", {RealAttr(u"cKerning", -0.025)}, {}, {{u"kern_size", u"-25.0000000000000000"}}},
    {"Superior", {TextAttr(u"cPosition", u"Superior")}, {}, {{u"shift", u"superior"}}},
    {"Inferior", {TextAttr(u"cPosition", u"Inferior")}, {}, {{u"shift", u"inferior"}}},
    {"Numerator", {TextAttr(u"cPosition", u"Numerator")}, {}, {{u"shift", u"numerator"}}},
    {"Denominator", {TextAttr(u"cPosition", u"Denominator")}, {}, {{u"shift", u"denominator"}}},
    {"Superscript", {TextAttr(u"cPosition", u"Superscript")}, {}, {{u"shift", u"top"}}},
    {"Subscript", {TextAttr(u"cPosition", u"Subscript")}, {}, {{u"shift", u"bottom"}}},
    {"NormalPosition", {TextAttr(u"cPosition", u"Normal")}, {}, {{u"shift", u"normal"}}},
    {"ShiftsInSlotOrder",
     {TextAttr(u"cPosition", u"Normal"), TextAttr(u"cPosition", u"Subscript"), TextAttr(u"cPosition", u"Superior")},
     {},
     {{u"shift", u"superior"}, {u"shift", u"bottom"}, {u"shift", u"normal"}}},
    {"Numbered", {TextAttr(u"bnListType", u"Numbered")}, {}, {{u"listtype", u"numbered"}}},
    {"OpticalKerning", {TextAttr(u"cAutoPairKern", u"Optical")}, {}, {{u"kerning", u"0"}}},
    {"MetricsKerning", {TextAttr(u"cAutoPairKern", u"Metrics")}, {}, {{u"kerning", u"1"}}},
    {"RomanKerning", {TextAttr(u"cAutoPairKern", u"Metrics - Roman Only")}, {}, {{u"kerning", u"3"}}},
    {"OtherKerning", {TextAttr(u"cAutoPairKern", u"None")}, {}, {{u"kerning", u"2"}}},
    {"SkippedNames",
     {RealAttr(u"cRubyRelSize", 3), TextAttr(u"cKenRelSize", u"x"), TextAttr(u"pKinsokuTable", u"y")},
     {},
     {}},
    {"TheStandardOrder",
     {TextAttr(u"bnListType", u"Bullet"), RealAttr(u"cKerning", 0.001), RealAttr(u"cTracking", 0.01),
      TextAttr(u"cAutoPairKern", u"Optical"), TextAttr(u"cPosition", u"Inferior"), TextAttr(u"cCase", u"All Caps"),
      TextAttr(u"cStrikethru", u"1"), TextAttr(u"cUnderline", u"1"), RealAttr(u"cSize", 5.5)},
     {},
     {{u"size", u"11.0000000000000000"},
      {u"underline", u"single"},
      {u"strike", u"on"},
      {u"caps", u"uppercase"},
      {u"shift", u"inferior"},
      {u"kerning", u"0"},
      {u"tracking", u"10.0000000000000000"},
      {u"kern_size", u"1.0000000000000000"},
      {u"listtype", u"bulleted"}}},
};

// Uses the row's name in place of the running index, so a failing row can be found and filtered by
// name.
INSTANTIATE_TEST_SUITE_P(Attrs, StandardNames, ::testing::ValuesIn(kStandardCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AttrsBundleTest, StylesKeepNoKernSize) {
  EXPECT_EQ(Write(Node::kCharacterStyle, {RealAttr(u"cKerning", 0.01)}),
            (Records{{u"styletype", u"character"}, {u"non_standart_spec_symbol", u"off"}, {u"listtype", u"off"},
                     {u"bold", u"off"}, {u"italic", u"off"}}));
  // The slot stays empty, so a run that looks this style up finds no kern size in it either.
  EXPECT_EQ(slots.m_Standard.m_Slots[13], -1);
}

// Gives each attribute of the table a value made from its own name, so a value in the wrong slot
// is seen at once.
TEST_F(AttrsBundleTest, EveryPrivateSlotByName) {
  std::vector<host::AttributeData> attributes;
  for (std::size_t k = 1; k < kPrivateSlotCount; ++k) {
    if (k == 13) continue;  // "cColor" is a colour
    attributes.push_back(TextAttr(kPrivateAttrTable[k], u"v" + std::u16string(kPrivateAttrTable[k])));
  }
  attributes.push_back(TextAttr(u"cTypeface", u"Semibold"));  // slot 0 only through the font style
  Write(Node::kRun, attributes);
  EXPECT_EQ(RunSlot(0), u"Semibold");
  for (std::size_t k = 1; k < kPrivateSlotCount; ++k) {
    if (k == 13) {
      // No colour was given to this run, so the slot has to be empty.
      EXPECT_EQ(RunSlot(k), u"<none>");
      continue;
    }
    // The three "EmptyFontAttribute" slots share one value.
    const std::u16string name = kPrivateAttrTable[k];
    EXPECT_EQ(RunSlot(k), u"v" + name) << k;
  }
  // The record as the private data gets it.
  ASSERT_EQ(Context().m_PrivateAttrs.size(), 1u);
  EXPECT_EQ(Context().m_PrivateAttrs.begin()->second.m_Values, record.m_Values);
}

TEST_F(AttrsBundleTest, PrivateValuesThatAreComputed) {
  // A tolerance in percent: the scale 1.02 is 2 % off 1, within 5, and is stored as exactly 1. The
  // vertical scale has no tolerance and keeps its text.
  Context().m_Options.IgnoreHScale = 5;
  Write(Node::kRun, {RealAttr(u"cHorizontalScale", 1.02, u"1.02"), TextAttr(u"cVerticalScale", u"1.02"),
                     hosttest::UnderlineTypeAttr(7, -3), RealAttr(u"cLeading", 14.4)});
  EXPECT_EQ(RunSlot(7), u"1.000000");  // within 5 % of 100 %
  EXPECT_EQ(RunSlot(8), u"1.02");      // IgnoreVScale 0
  EXPECT_EQ(RunSlot(40), u"-3,7");     // second, then first
  // 14.4 has no exact binary form, and 16 decimals are enough to show it.
  EXPECT_EQ(RunSlot(2), u"14.4000000000000004");

  // Slot 7 still holds "1.000000" from the run above; a new record makes sure the next check sees
  // only what the second run wrote.
  record = PrivateAttrRecord();
  // A tolerance of 101 % would cover 1.02 as well, yet the scale is kept. It is now printed from
  // the real value with 16 decimals, not copied from the text "1.02".
  Context().m_Options.IgnoreHScale = 101;
  Write(Node::kRun, {RealAttr(u"cHorizontalScale", 1.02, u"1.02")});
  EXPECT_EQ(RunSlot(7), u"1.0200000000000000");
}

// The key depends on the content of the private record. Writing the same list twice gives the same
// records, key included, while the run without attributes has a different record and gets the next
// key, "2".
TEST_F(AttrsBundleTest, EqualRunsShareTheirPrivateKey) {
  const UID style = builder.CharacterStyle(u"S").Attr(TextAttr(u"cLigatures", u"1"));
  const AttributeBossList* list = List(style);
  const Records first = Write(Node::kRun, list);
  record = PrivateAttrRecord();
  EXPECT_EQ(Write(Node::kRun, list), first);
  record = PrivateAttrRecord();
  const Records other = Write(Node::kRun, std::vector<host::AttributeData>{});
  // Index 2 is the place of "private" in kRunHead.
  EXPECT_EQ(other[2], (std::pair<std::u16string, std::u16string>(u"private", u"2")));
}

// A glyph other than 0 is handed out through m_SpecialGlyph and marked with "1" in private slot 1.
// A glyph of 0 counts as none: the member is -1 and the slot stays empty. Neither changes
// "non_standart_spec_symbol", which is set from outside.
TEST_F(AttrsBundleTest, SpecialGlyph) {
  host::FontData symbol;
  symbol.descriptor[23] = 0;
  session.Fonts().Add(u"Sans", symbol);
  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cFont", u"Sans"), IntAttr(u"cSpecialGlyph", 0x2022)}),
            Join({kRunHead, {{u"typeface", u"Sans"}, {u"codepage", u"5"}}, kBoldItalicOff}));
  EXPECT_EQ(glyph, 0x2022);
  EXPECT_EQ(RunSlot(1), u"1");
  record = PrivateAttrRecord();
  Write(Node::kRun, {IntAttr(u"cSpecialGlyph", 0)});
  EXPECT_EQ(glyph, -1);
  EXPECT_EQ(RunSlot(1), u"<none>");
}

// The codepage comes from the font's descriptor: "1200" for the default one, "5" when entry 23 is
// 0, as in the test above, or 2, as here. Without a descriptor, or without the font, the typeface
// is still written but the codepage record is left out.
TEST_F(AttrsBundleTest, FontsGiveCodepageAndTheLargestMetric) {
  host::FontData text;
  text.default_metric = 3.5;
  session.Fonts().Add(u"Serif", text);
  host::FontData symbol;
  symbol.descriptor[23] = 2;
  symbol.default_metric = 2;
  session.Fonts().Add(u"Symbol", symbol);
  host::FontData broken;
  broken.has_descriptor = false;
  session.Fonts().Add(u"Broken", broken);

  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cFont", u"Serif"), TextAttr(u"cTypeface", u"Bold Italic")}),
            Join({kRunHead, {{u"typeface", u"Serif"}, {u"codepage", u"1200"}, {u"bold", u"on"}, {u"italic", u"on"}}}));
  EXPECT_DOUBLE_EQ(Context().m_RunAttrMax, 3.5);
  record = PrivateAttrRecord();
  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cFont", u"Symbol"), TextAttr(u"cTypeface", u"Italic")}),
            Join({kRunHead, {{u"typeface", u"Symbol"}, {u"codepage", u"5"}, {u"bold", u"off"}, {u"italic", u"on"}}}));
  // The second font's metric is 2, smaller than 3.5, so the maximum held in the context does not
  // move. It lasts over all runs and is not reset with the record.
  EXPECT_DOUBLE_EQ(Context().m_RunAttrMax, 3.5);
  record = PrivateAttrRecord();
  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cFont", u"Broken")}), Join({kRunHead, {{u"typeface", u"Broken"}}, kBoldItalicOff}));
  record = PrivateAttrRecord();
  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cFont", u"Missing")}), Join({kRunHead, {{u"typeface", u"Missing"}}, kBoldItalicOff}));
}

// The colour type follows the swatch's second argument, 5 for RGB and 6 for CMYK, or the first
// word of a text colour; anything else in the table is "predef". Only predefined colours put their
// name in private slot 13, so Gold and Paper each get a new key while the others share "1".
TEST_F(AttrsBundleTest, ColoursAsSwatchesRgbAndCmyk) {
  const UID rgb = builder.Swatch(u"Violet", 5, {0.5, 0, 1});
  const UID cmyk = builder.Swatch(u"Ink", 6, {0.1, 0.2, 0.999, 0});
  const UID spot = builder.Swatch(u"Gold", 7, {0.3});
  struct Case {
    host::AttributeData colour;
    std::u16string type, name;
    std::u16string privateSlot;
    std::u16string key;  // runs that differ only in their colour share a private record
  };
  const Case cases[] = {
      {ObjectAttr(u"cColor", rgb), u"RGB", u"Violet", u"<none>", u"1"},
      {ObjectAttr(u"cColor", cmyk), u"CMYK", u"Ink", u"<none>", u"1"},
      {ObjectAttr(u"cColor", spot), u"predef", u"Gold", u"Gold", u"2"},
      {TextAttr(u"cColor", u"RGB 1 0.5 0"), u"RGB", u"RGB 1 0.5 0", u"<none>", u"1"},
      {TextAttr(u"cColor", u"CMYK 0 0.25 1 0"), u"CMYK", u"CMYK 0 0.25 1 0", u"<none>", u"1"},
      {TextAttr(u"cColor", u"Paper"), u"predef", u"Paper", u"Paper", u"3"},
  };
  for (const Case& c : cases) {
    // Without a new record, "Gold" could stay in slot 13 and change the key of the row after it.
    record = PrivateAttrRecord();
    Records head = kRunHead;
    head[2].second = c.key;
    EXPECT_EQ(Write(Node::kRun, {c.colour}),
              Join({head, {{u"color_type", c.type}, {u"color_name", c.name}}, kBoldItalicOff}))
        << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(RunSlot(13), c.privateSlot);
  }
  // AddString gives the existing reference for a text that is already held, so it serves here as a
  // lookup.
  auto ref = [this](const char16_t* t) { return strings.AddString(t); };
  using RGB = std::array<std::uint32_t, 3>;
  using CMYK = std::array<std::uint32_t, 4>;
  // RGB components are multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and is stored as
  // 127. CMYK uses 100 in the same way, so 0.999 becomes 99. Gold and Paper are in neither map.
  EXPECT_EQ(Context().m_RGBColors, (std::map<std::uint32_t, RGB>{{ref(u"Violet"), {127, 0, 255}},
                                                                  {ref(u"RGB 1 0.5 0"), {255, 127, 0}}}));
  EXPECT_EQ(Context().m_CMYKColors, (std::map<std::uint32_t, CMYK>{{ref(u"Ink"), {10, 20, 99, 0}},
                                                                    {ref(u"CMYK 0 0.25 1 0"), {0, 25, 100, 0}}}));
}

// Components outside 0..1 are held to the 32-bit range, not overflowed.
TEST_F(AttrsBundleTest, ComponentsOutOfRangeAreHeld) {
  const UID wild = builder.Swatch(u"Wild", 5, {1e12, -1e12, 0.5});
  Write(Node::kRun, {ObjectAttr(u"cColor", wild)});
  // The limits are those of a signed 32-bit integer, kept as unsigned bits: the huge positive
  // component stops at 2147483647 and the negative one at -2147483648. The third component is
  // unaffected and gives 127.
  EXPECT_EQ(Context().m_RGBColors.at(strings.AddString(u"Wild")),
            (std::array<std::uint32_t, 3>{0x7FFFFFFFu, 0x80000000u, 127u}));
}

// The run has no colour attribute of its own, so both its records have to come from what writing
// the style left behind.
TEST_F(AttrsBundleTest, AColourFromAStyleTakesTheKindItsTableLearned) {
  const UID rgb = builder.Swatch(u"Violet", 5, {0.5, 0, 1});
  // Must come first: it fills `slots` and enters Violet among the context's RGB colours. Only then
  // is the copy in the next line worth storing.
  Write(Node::kCharacterStyle, {ObjectAttr(u"cColor", rgb)});
  Context().m_CharStyles[strings.AddString(u"Colour")] = slots;
  // The run names its style by the reference of the style's name, which is also the key of
  // m_CharStyles. Both calls of AddString give the same number.
  record.m_Values[PrivateAttrRecord::kCharStyle] = strings.AddString(u"Colour");
  EXPECT_EQ(Write(Node::kRun, std::vector<host::AttributeData>{}),
            Join({kRunHead, {{u"color_type", u"RGB"}, {u"color_name", u"Violet"}}, kBoldItalicOff}));
}

// Empty slots of a run are filled from its character style, then the nested style, then the
// paragraph style, and the first one that has a value wins. Each style below is given some slots
// that must be taken and some that must lose.
TEST_F(AttrsBundleTest, RunsCompleteTheirSlotsFromTheirStyles) {
  auto& context = Context();
  auto ref = [this](const char16_t* t) { return static_cast<std::int32_t>(strings.AddString(t)); };
  RunAttrSlots character;
  character.m_Standard.m_Slots[8] = ref(u"superior");
  // A kern size is not inherited: although the slot is filled here, the run's expected records
  // have no "kern_size".
  character.m_Standard.m_Slots[13] = ref(u"5.0000000000000000");
  character.m_Standard.m_Slots[3] = ref(u"20.0000000000000000");
  character.m_Private[4] = ref(u"liga");
  RunAttrSlots nested;
  // Loses to the character style's 20 in the same slot, while the bold and italic of this style
  // are taken because the character style has none.
  nested.m_Standard.m_Slots[3] = ref(u"30.0000000000000000");
  nested.m_Standard.m_Slots[1] = ref(u"on");
  nested.m_Standard.m_Slots[2] = ref(u"off");
  RunAttrSlots paragraph;
  paragraph.m_Standard.m_Slots[0] = ref(u"Serif");
  // Taken only if no style before it has supplied the bold group. Here the nested style has, so
  // the run's slot 0 stays empty.
  paragraph.m_Private[0] = ref(u"Semibold");
  paragraph.m_Private[6] = ref(u"nobreak");
  paragraph.m_Standard.m_Slots[14] = ref(u"numbered");
  context.m_CharStyles[strings.AddString(u"C")] = character;
  context.m_CharStyles[strings.AddString(u"N")] = nested;
  context.m_ParaStyles[strings.AddString(u"P")] = paragraph;
  // Each run needs the three style references again, since a new record drops them. Entries 0, 1
  // and 2 select the paragraph, character and nested style.
  auto fresh = [&] {
    record = PrivateAttrRecord();
    record.m_Values[0] = strings.AddString(u"P");
    record.m_Values[1] = strings.AddString(u"C");
    record.m_Values[2] = strings.AddString(u"N");
  };

  fresh();
  EXPECT_EQ(Write(Node::kRun, std::vector<host::AttributeData>{}),
            Join({kRunHead,
                  {{u"typeface", u"Serif"}, {u"bold", u"on"}, {u"italic", u"off"}, {u"size", u"20.0000000000000000"},
                   {u"shift", u"superior"}, {u"listtype", u"numbered"}}}));
  // The bold group came from the nested style, before the paragraph's typeface style.
  EXPECT_EQ(RunSlot(0), u"<none>");
  EXPECT_EQ(RunSlot(4), u"liga");
  EXPECT_EQ(RunSlot(6), u"nobreak");

  // A position of its own ("normal" too) takes none from the styles; a
  // typeface style of its own keeps the bold group.
  fresh();
  // The shifts have separate slots, so filling slot by slot would put the style's "superior"
  // beside the run's own "normal". Any shift of the run therefore blocks all inherited ones. In
  // the same way "Light" sets bold and italic to "off" and keeps the nested style's "on" out. The
  // private slots now differ from the first run's, hence key "2".
  EXPECT_EQ(Write(Node::kRun, {TextAttr(u"cPosition", u"Normal"), TextAttr(u"cTypeface", u"Light")}),
            Join({{{u"styletype", u"character"}, {u"non_standart_spec_symbol", u"off"}, {u"private", u"2"},
                   {u"listtype", u"off"}},
                  {{u"typeface", u"Serif"}, {u"bold", u"off"}, {u"italic", u"off"}, {u"size", u"20.0000000000000000"},
                   {u"shift", u"normal"}, {u"listtype", u"numbered"}}}));
  // The run's own typeface style is kept over the paragraph style's "Semibold".
  EXPECT_EQ(RunSlot(0), u"Light");
}

// The ID travels through the context: a run stores it in m_UniqueID and the paragraph written next
// puts it out as "uniqID". The runs must therefore be written before their paragraph.
TEST_F(AttrsBundleTest, UniqueIDsOfRunsReachTheirParagraphOnce) {
  auto& context = Context();
  const std::vector<host::AttributeData> id{hosttest::UniqueIdAttr(0x7FFFFFF0)};
  const std::vector<host::AttributeData> high{hosttest::UniqueIdAttr(static_cast<std::int32_t>(0x80000005u))};
  auto uniq = [](const Records& r) {
    for (auto& [n, v] : r)
      if (n == u"uniqID") return v;
    return std::u16string(u"<none>");
  };

  Write(Node::kRun, id);
  EXPECT_EQ(context.m_UniqueID, 0x7FFFFFF0);
  EXPECT_EQ(uniq(Write(Node::kParagraph, std::vector<host::AttributeData>{})), u"2147483632");
  EXPECT_EQ(context.m_MaxUniqueID, 0x7FFFFFF0u);

  // The same ID in the next paragraph is not written again.
  record = PrivateAttrRecord();
  Write(Node::kRun, id);
  EXPECT_EQ(uniq(Write(Node::kParagraph, std::vector<host::AttributeData>{})), u"<none>");

  // IDs from 0x80000000 on raise the maximum.
  record = PrivateAttrRecord();
  Write(Node::kRun, high);
  // The maximum is compared as unsigned, so 0x80000005 is above 0x7FFFFFF0 although it is negative
  // as a signed number. The run alone has raised it; the paragraph is written only in the next
  // line, and it prints the same bits as signed, -2147483643.
  EXPECT_EQ(context.m_MaxUniqueID, 0x80000005u);
  EXPECT_EQ(uniq(Write(Node::kParagraph, std::vector<host::AttributeData>{})), u"-2147483643");

  // Paragraphs and styles do not read it.
  context.m_UniqueID = -1;
  // The attribute is given to a paragraph and a style directly. If either read it, the -1 set just
  // before would be replaced.
  Write(Node::kParagraph, high);
  Write(Node::kCharacterStyle, high);
  EXPECT_EQ(context.m_UniqueID, -1);
}

// A valid position adds six records after "bold" and "italic". With two master pages in the
// context, page number 3 comes out as "sectional_pos" 1.
TEST_F(AttrsBundleTest, AParagraphsPosition) {
  auto& context = Context();
  context.m_MasterPages.emplace(1, QDX_MasterPageEntry{1, 0});
  context.m_MasterPages.emplace(2, QDX_MasterPageEntry{2, 0});
  const Records records = Write(Node::kParagraph, std::vector<host::AttributeData>{}, [](QDX_AttrsBundleProcessor& a) {
    a.m_Position.m_Valid = 1;
    a.m_Position.m_PageNumber = 3;
    // In the order horizontal, vertical, width, height, angle. The first four are cut towards
    // zero, so -0.5 gives 0 and -12.7 gives -12, where rounding down would give -1 and -13. The
    // angle keeps six decimals.
    a.m_Position.m_Values = {10.9, -0.5, 200.99, -12.7, 90.000372};
  });
  EXPECT_EQ(records, (Records{{u"non_standart_spec_symbol", u"off"},
                              {u"listtype", u"off"},
                              {u"bold", u"off"},
                              {u"italic", u"off"},
                              {u"sectional_pos", u"1"},
                              {u"horizontal_pos", u"10"},
                              {u"vertical_pos", u"0"},
                              {u"width", u"200"},
                              {u"height", u"-12"},
                              {u"angle", u"90.000372"}}));
}

}  // namespace
