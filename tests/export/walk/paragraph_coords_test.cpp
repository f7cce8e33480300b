// Paragraph coordinates of whole exports, read back through the code-file
// reader, against values worked out by hand from the composer's rules
// (host/layout/text_composer.md): 12-point text advances 6 per unit and
// its lines are 14.4 high (measure A 12, measure B 14.4), so a one-line
// paragraph is max(12 + 2, 14.4 + 1) = 15.4 high.
#include <gtest/gtest.h>

#include "tests/export/walk/container_tree.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using Attrs = std::map<std::u16string, std::u16string>;

struct Coords {
  std::u16string page, x, y, width, height, angle;
  friend bool operator==(const Coords&, const Coords&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Coords& c) {
    auto s = [](const std::u16string& t) { return std::string(t.begin(), t.end()); };
    return os << "{" << s(c.page) << ", " << s(c.x) << ", " << s(c.y) << ", " << s(c.width) << ", " << s(c.height)
              << ", " << s(c.angle) << "}";
  }
};

class ParagraphCoordsTest : public hosttest::HostFixture {
 protected:
  // The coordinates of every paragraph of story `story`, by paragraph number.
  std::map<std::uint32_t, Coords> Export(const hosttest::DocumentBuilder& b, std::uint32_t story = 0) {
    host::Document& doc = b.Open(session);
    const std::string target = temp.File("out.qdx");
    EXPECT_TRUE(walktest::ExportDocument(doc, target).ok);
    tree = std::make_unique<walktest::ContainerTree>(target);
    return CoordsOf(Story(story));
  }
  // The coordinates of the paragraphs of a story folder, by paragraph number.
  std::map<std::uint32_t, Coords> CoordsOf(const walktest::TreeNode* storyFolder) const {
    std::map<std::uint32_t, Coords> out;
    const walktest::TreeNode* set = storyFolder ? storyFolder->Folder("ParagraphsSet/") : nullptr;
    if (!set) return out;
    for (std::uint32_t n : set->Items("Paragraph[]/")) {
      Attrs a = tree->View().Attrs(set->Folder("Paragraph[]/", n));
      out[n] = {a[u"sectional_pos"], a[u"horizontal_pos"], a[u"vertical_pos"], a[u"width"], a[u"height"], a[u"angle"]};
    }
    return out;
  }
  // Story `n` of item `item` of the objects pool (a table's cells, a footnote).
  const walktest::TreeNode* PoolStory(std::uint32_t item, std::uint32_t n) const {
    const walktest::TreeNode* book = tree->Root().Folder("Book/");
    const walktest::TreeNode* pool = book ? book->Folder("ObjectsPool/") : nullptr;
    const walktest::TreeNode* stories = pool ? pool->Folder("StoriesSet/", item) : nullptr;
    return stories ? stories->Folder("Story[]/", n) : nullptr;
  }
  const walktest::TreeNode* Story(std::uint32_t n) const {
    const walktest::TreeNode* book = tree->Root().Folder("Book/");
    const walktest::TreeNode* docs = book ? book->Folder("DocumentsSet/") : nullptr;
    const walktest::TreeNode* doc = docs ? docs->Folder("Document[]/", 0) : nullptr;
    const walktest::TreeNode* stories = doc ? doc->Folder("StoriesSet/") : nullptr;
    return stories ? stories->Folder("Story[]/", n) : nullptr;
  }

  walktest::TempFolder temp;
  std::unique_ptr<walktest::ContainerTree> tree;
};

// Two pages on two spreads, the second 1000 points lower; a narrow frame of
// ten units a line on each, the story threaded from the first to the second.
TEST_F(ParagraphCoordsTest, PlainParagraphsAcrossTwoPagesAndOverset) {
  hosttest::DocumentBuilder b;
  const UID page1 = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID page2 = b.Page(b.Spread(PMMatrix::Translation(0, 1000)), PMRect(0, 0, 612, 792));
  const UID body = b.BasicParagraph();
  const UID story = b.Story()
                        .Para(u"ab cd", body)                 // line 1, baseline 214.4
                        .Para(u"abcd efgh ijkl mnop", body)   // lines 2 (228.8) and 3 (next frame)
                        .Para(u"xy", body)                    // line 4, second frame
                        .Para(u"", body)                      // a lone paragraph end
                        .Para(u"zz", body);                   // overset
  // Of the first frame's 30 points, baselines 214.4 and 228.8 fit, 243.2 does not.
  b.Frame(story, page1, PMRect(100, 200, 160, 230));
  // Baselines 1114.4, 1128.8 and 1143.2 (the lone end); "zz" at 1157.6 does not fit.
  b.Frame(story, page2, PMRect(100, 100, 160, 145));

  const std::map<std::uint32_t, Coords> coords = Export(b);
  const std::map<std::uint32_t, Coords> expected = {
      // "ab cd": width 5 units, one line.
      {0, {u"1", u"100", u"214", u"30", u"15", u"0.000000"}},
      // Starts on page 1, ends on page 2: the page of its first unit; the
      // widest line (9 units) and two lines' measure B (28.8).
      {1, {u"1", u"100", u"228", u"54", u"28", u"0.000000"}},
      // Its frame's page by name; y from that page's top at 1000.
      {2, {u"2", u"100", u"128", u"12", u"15", u"0.000000"}},
      // A lone paragraph end has no coordinates at all.
      {3, {u"", u"", u"", u"", u"", u""}},
      // Overset: the previous paragraph's place; the angle is still written.
      {4, {u"2", u"100", u"128", u"12", u"15", u"0.000000"}},
  };
  EXPECT_EQ(coords, expected);
}

TEST_F(ParagraphCoordsTest, AnOversetFirstParagraphGetsZeros) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID story = b.Story().Para(u"too tall", b.BasicParagraph());
  b.Frame(story, page, PMRect(100, 200, 300, 205));
  EXPECT_EQ(Export(b)[0], (Coords{u"0", u"0", u"0", u"0", u"0", u"0.000000"}));
}

// A frame turned a quarter to the left: inner (0, 0, 100, 50) maps (x, y)
// to (y + 300, 300 - x). The font's metric 5 is the line offset: it comes
// off x (cos(1.570796 - a) is 1), and off y only by 5 x cosf(1.570796f),
// about 1.6e-6, which 300 in single precision does not notice.
TEST_F(ParagraphCoordsTest, RotatedFrame) {
  host::FontData serif;
  serif.default_metric = 5;
  session.Fonts().Add(u"Serif", serif);
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID story =
      b.Story().Paragraph(b.BasicParagraph()).Text(u"ab", std::nullopt, {hosttest::TextAttr(u"cFont", u"Serif")}).End();
  b.Frame(story, page, PMRect(0, 0, 100, 50),
          PMMatrix::Rotation(3.14159265358979 / 2).Then(PMMatrix::Translation(300, 300)));
  // The first unit at inner (0, 14.4): pasteboard (314.4, 300).
  EXPECT_EQ(Export(b)[0], (Coords{u"1", u"309", u"300", u"12", u"15", u"90.000372"}));
}

// A drop cap of three lines on a one-line paragraph: three times its
// height, y at the first unit after the drop cap (the same baseline here).
TEST_F(ParagraphCoordsTest, DropCap) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  auto drop = b.ParagraphStyle(u"Drop");
  drop.Composition().drop_cap_characters = 2;
  drop.Composition().drop_cap_lines = 3;
  const UID story = b.Story().Para(u"abc", drop).Para(u"d", drop);
  b.Frame(story, page, PMRect(100, 200, 400, 500));
  const std::map<std::uint32_t, Coords> coords = Export(b);
  EXPECT_EQ(coords.at(0), (Coords{u"1", u"100", u"214", u"18", u"46", u"0.000000"}));
  // "d" is shorter than the drop cap: its count is lowered to the
  // paragraph's length less one, so the position is that of "d" itself.
  EXPECT_EQ(coords.at(1), (Coords{u"1", u"100", u"228", u"6", u"46", u"0.000000"}));
}

// A drop cap of one unit and two lines on three composed lines (the
// composer's worked example): the widest line "ab cd ef" (48), the three
// lines' measure B (43.2, not multiplied), y at "b" on the first line.
TEST_F(ParagraphCoordsTest, DropCapOfSeveralLines) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  auto drop = b.ParagraphStyle(u"Drop");
  drop.Composition().drop_cap_characters = 1;
  drop.Composition().drop_cap_lines = 2;
  const UID story = b.Story().Para(u"ab cd ef gh ij kl mn", drop);
  b.Frame(story, page, PMRect(100, 200, 148, 400));
  EXPECT_EQ(Export(b).at(0), (Coords{u"1", u"100", u"214", u"48", u"43", u"0.000000"}));
}

// A drop cap of two lines on a paragraph of two lines in a turned frame,
// the story's last paragraph: after the line walk there is no line left,
// and the paragraph's first line places it: its origin (0, 14.4) mapped by
// the frame's matrix, measured from the page's corner, rather than the
// first unit (320, 300) or the unit after the drop cap (314.4, 294).
TEST_F(ParagraphCoordsTest, ARotatedDropCapOfSeveralLinesIsPlacedByItsFirstLine) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  auto drop = b.ParagraphStyle(u"Drop");
  drop.Composition().drop_cap_characters = 1;
  drop.Composition().drop_cap_lines = 2;
  const UID story = b.Story().Para(u"abcdef", drop);
  const PMMatrix turned = PMMatrix::Rotation(3.14159265358979 / 2).Then(PMMatrix::Translation(300, 300));
  b.Frame(story, page, PMRect(0, 0, 100, 50), turned);
  host::ComposedTextData composed;
  composed.units = {{0, 320, 300, 0}, {1, 314.4, 294, 0}};
  host::ComposedLineData first;
  first.start = 0;
  first.length = 3;
  first.width = 18;
  first.text_height = 12;
  first.line_height = 14.4;
  first.origin_y = -14.4;
  first.transform = turned;
  first.runs = {{3, 14.4, 0, 18}};
  host::ComposedLineData second = first;
  second.start = 3;
  second.length = 4;
  second.width = 24;
  second.origin_y = -28.8;
  second.runs = {{4, 14.4, 0, 24}};
  composed.lines = {first, second};
  b.StoryAt(story).Record().composed = composed;
  // The widest line, two lines' measure B.
  EXPECT_EQ(Export(b)[0], (Coords{u"1", u"314", u"300", u"24", u"28", u"90.000372"}));
}

// Table cells and footnotes are composed (host/layout/text_composer.md,
// rules 11 and 12), so their paragraphs have places of their own; without
// a composed position each would repeat the paragraph computed before it. In a frame (100, 200, 400, 500): "ab", a
// table's anchor and the mark at baseline 214.4; the table of two cells
// 60 and 90 wide and 30 high at (100, 214.4); "ef", a footnote reference
// and "g" below it at 244.4 + 14.4; the footnote below the frame's text at
// 258.8 + 14.4, its text after the marker and the tab at x 112.
TEST_F(ParagraphCoordsTest, TableCellAndFootnoteParagraphsHaveTheirOwnPlaces) {
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"ab");
  const UID table = hosttest::Table(b, s, 1, 2, {{0, 0, 1, 1, {PMRect(0, 0, 60, 30)}}, {0, 1, 1, 1, {PMRect(0, 0, 90, 30)}}});
  s.End().Paragraph(b.BasicParagraph()).Text(u"ef");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"g").End();
  hosttest::CellText(b, s, table, {0, 0}, u"AB");  // (a paragraph of one unit has no coordinates)
  hosttest::CellText(b, s, table, {0, 1}, u"B\rCD");  // two paragraphs, the second at 243.2
  hosttest::FootnoteThread(s, note, u"Note");
  b.Frame(s, page, PMRect(100, 200, 400, 500));

  EXPECT_EQ(Export(b), (std::map<std::uint32_t, Coords>{
                           // A paragraph holding a table is raised by its height:
                           // 214.4 (214.399994 in single precision) - 15.4.
                           {0, {u"1", u"100", u"198", u"18", u"15", u"0.000000"}},
                           {1, {u"1", u"100", u"258", u"24", u"15", u"0.000000"}},
                       }));
  // The pool holds the table (met first) and then the footnote.
  EXPECT_EQ(CoordsOf(PoolStory(0, 0)), (std::map<std::uint32_t, Coords>{
                                           {0, {u"1", u"100", u"228", u"12", u"15", u"0.000000"}},
                                       }));
  EXPECT_EQ(CoordsOf(PoolStory(0, 1)), (std::map<std::uint32_t, Coords>{
                                           {0, {u"1", u"160", u"228", u"6", u"15", u"0.000000"}},
                                           {1, {u"1", u"160", u"243", u"12", u"15", u"0.000000"}},
                                       }));
  EXPECT_EQ(CoordsOf(PoolStory(1, 0)), (std::map<std::uint32_t, Coords>{
                                           {0, {u"1", u"112", u"273", u"36", u"15", u"0.000000"}},
                                       }));
}

// A footnote whose reference goes on to the second frame, on the second
// page (its spread 1000 lower): the footnote follows that frame's text, so
// its paragraph takes that frame's page and is measured from its top.
TEST_F(ParagraphCoordsTest, AFootnoteReferencedInTheSecondFrameTakesItsPage) {
  hosttest::DocumentBuilder b;
  const UID page1 = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID page2 = b.Page(b.Spread(PMMatrix::Translation(0, 1000)), PMRect(0, 0, 612, 792));
  auto s = b.Story();
  s.Para(u"abcd", b.BasicParagraph()).Para(u"efgh", b.BasicParagraph());  // baselines 214.4, 228.8
  s.Paragraph(b.BasicParagraph()).Text(u"ij");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"kl").End();                       // 243.2 > 230: the second frame, at 1114.4
  hosttest::FootnoteThread(s, note, u"No");  // below it, at 1128.8
  b.Frame(s, page1, PMRect(100, 200, 160, 230));
  b.Frame(s, page2, PMRect(100, 100, 160, 200));

  EXPECT_EQ(Export(b), (std::map<std::uint32_t, Coords>{
                           {0, {u"1", u"100", u"214", u"24", u"15", u"0.000000"}},
                           {1, {u"1", u"100", u"228", u"24", u"15", u"0.000000"}},
                           {2, {u"2", u"100", u"114", u"30", u"15", u"0.000000"}},
                       }));
  EXPECT_EQ(CoordsOf(PoolStory(0, 0)), (std::map<std::uint32_t, Coords>{
                                           {0, {u"2", u"112", u"128", u"24", u"15", u"0.000000"}},
                                       }));
}

}  // namespace
