// The composer and the views over it: character positions worked out by
// hand, lines and runs, rotated frames, overset text, threaded frames, table
// cells in their parcels and footnotes below their frame's text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/document/document_error.h"
#include "host/document/document_file.h"
#include "host/layout/composition_interfaces.h"
#include "host/layout/parcel_list.h"
#include "host/layout/text_composer.h"
#include "host/text/document_setting.h"
#include "host/text/text_edit.h"
#include "host/text/text_model.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::RealAttr;

// "ab cd " at 10 points (advance 5, leading 12) and "efg" with its paragraph
// mark at 20 points (advance 10, leading 24), in a frame 30 points wide:
// "ab cd " is one line (the second space hangs), "efg\r" the next.
struct SmallParagraph {
  DocumentBuilder b;
  UID story{}, page{}, frame{};
  explicit SmallParagraph(PMRect frameBounds = PMRect(100, 200, 130, 300), PMMatrix spreadMatrix = {}) {
    const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
    const UID big = b.CharacterStyle(u"Big").Attr(RealAttr(u"cSize", 20));
    story = b.Story().Paragraph(body).Text(u"ab cd ").Text(u"efg", big).End().Uid();
    page = b.Page(b.Spread(spreadMatrix), PMRect(0, 0, 612, 792));
    frame = b.Frame(story, page, frameBounds);
  }
};

struct Expected {
  TextIndex at;
  PMReal x, y;
  std::int32_t frame;
};

class Composition : public hosttest::HostFixture {
 protected:
  Document& Open(const DocumentBuilder& b) {
    doc = &b.Open(session);
    return *doc;
  }
  // Utility 0xBB16 for one unit.
  std::pair<PMPoint, std::int32_t> Position(UID story, TextIndex at) {
    InterfacePtr<ITextModel> model(doc->GetDataBase(), story, kIID_TextModel);
    auto utils = UtilsBoss::Query<ICharPositionUtils>();
    PMPoint p(7, 7);
    std::int32_t frame = 7;
    const bool16 composed = utils->GetCharPosition(&p, model.get(), RangeData(at, 1), &frame);
    EXPECT_EQ(composed != kFalse, frame >= 0) << at;
    return {p, frame};
  }
  void ExpectPositions(UID story, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
      const auto [p, frame] = Position(story, e.at);
      EXPECT_NEAR(p.x, e.x, 1e-9) << "unit " << e.at;
      EXPECT_NEAR(p.y, e.y, 1e-9) << "unit " << e.at;
      EXPECT_EQ(frame, e.frame) << "unit " << e.at;
    }
  }
  InterfacePtr<ILineSource> LineSource(UID story) {
    InterfacePtr<ITextModel> model(doc->GetDataBase(), story, kIID_TextModel);
    InterfacePtr<IFrameList> frames(model->QueryFrameList());
    InterfacePtr<IFrameListComposition> composition(frames.get(), kIID_FrameListComposition);
    if (!composition) return {};
    const UIDRef* ref = composition->GetLineSourceRef();
    return InterfacePtr<ILineSource>(*ref, kIID_LineSource);
  }

  Document* doc = nullptr;
};

TEST_F(Composition, SmallParagraphPositionsMatchTheHandWorkedLayout) {
  SmallParagraph p;
  Open(p.b);
  ExpectPositions(p.story, {
                               {0, 100, 212, 0},  // a: first baseline = top 200 + leading 12
                               {1, 105, 212, 0},
                               {2, 110, 212, 0},
                               {3, 115, 212, 0},
                               {4, 120, 212, 0},
                               {5, 125, 212, 0},  // the hanging space
                               {6, 100, 236, 0},  // e: 212 + leading 24
                               {7, 110, 236, 0},
                               {8, 120, 236, 0},
                               {9, 130, 236, 0},  // the paragraph mark
                           });
  // Past the text: no position.
  EXPECT_EQ(Position(p.story, 10).second, -1);
  EXPECT_EQ(Position(p.story, -1).second, -1);
}

// Runs of one style apart only by their overrides, and a set of values met
// again after others, each keep their own sizes.
TEST_F(Composition, RunsApartOnlyByTheirOverridesKeepTheirOwnSizes) {
  DocumentBuilder b;
  const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
  const UID plain = b.CharacterStyle(u"Plain");
  const UID story = b.Story()
                        .Paragraph(body)
                        .Text(u"ab", plain)
                        .Text(u"cd", plain, {RealAttr(u"cSize", 20)})
                        .Text(u"ef", plain)
                        .Text(u"gh", plain, {RealAttr(u"cSize", 4)})
                        .Text(u"ij", plain, {RealAttr(u"cSize", 20)})
                        .End()
                        .Uid();
  b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 200, 400, 300));
  Open(b);
  // Advances 5, 10, 5, 2 and 10; the line is as high as the 20-point units' leading.
  ExpectPositions(story, {{0, 100, 224, 0},
                          {1, 105, 224, 0},
                          {2, 110, 224, 0},
                          {3, 120, 224, 0},
                          {4, 130, 224, 0},
                          {5, 135, 224, 0},
                          {6, 140, 224, 0},
                          {7, 142, 224, 0},
                          {8, 144, 224, 0},
                          {9, 154, 224, 0},
                          {10, 164, 224, 0}});
}

TEST_F(Composition, LinesAndRunsOfTheSmallParagraph) {
  SmallParagraph p;
  Open(p.b);
  auto source = LineSource(p.story);
  ASSERT_TRUE(source);
  std::unique_ptr<ILineCursor> first(source->NewLineCursor(0));
  std::unique_ptr<ILineCursor> second(source->NewLineCursor(0));
  const ILine* l1 = first->MoveTo(0, 0);
  const ILine* l2 = second->MoveTo(9, 0);
  ASSERT_TRUE(l1 && l2);
  EXPECT_NE(l1, l2);
  EXPECT_EQ(second->MoveTo(5, 0), l1);  // the same line object from either cursor

  struct LineCase {
    const ILine* line;
    TextIndex start;
    std::int32_t span;
    PMReal width, textHeight, lineHeight, originY;
  };
  for (const LineCase& c : {LineCase{l1, 0, 6, 25, 10, 12, -212}, LineCase{l2, 6, 4, 30, 20, 24, -236}}) {
    PMReal width = -1, a = -1, b = -1, x = -1, y = -1;
    PMMatrix m(9, 9, 9, 9, 9, 9);
    c.line->GetWidth(&width, 0);
    c.line->GetTextHeight(&a);
    c.line->GetLineHeight(&b);
    c.line->GetOrigin(&x, 0);
    c.line->GetOriginY(&y);
    c.line->GetTransform(&m);
    EXPECT_EQ(c.line->GetTextStart(), c.start);
    EXPECT_EQ(c.line->GetTextSpan(), c.span);
    EXPECT_DOUBLE_EQ(width, c.width);
    EXPECT_DOUBLE_EQ(a, c.textHeight);
    EXPECT_DOUBLE_EQ(b, c.lineHeight);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, c.originY);
    EXPECT_EQ(m, PMMatrix());
  }

  // The walk of the line cursor goes on from where MoveTo put it.
  EXPECT_EQ(first->GetNextLine(), l2);
  EXPECT_EQ(first->GetNextLine(), nullptr);

  struct RunCase {
    std::int32_t count;
    PMReal height, offset, value;
  };
  auto runs = [](const ILine* line) {
    std::vector<RunCase> out;
    std::unique_ptr<IRunCursor> cursor(line->NewRunCursor(0));
    for (const IRun* run = cursor->GetFirstRun(); run; run = cursor->GetNextRun()) {
      RunCase r{run->GetCharCount(), 0, 0, 0};
      run->GetHeight(&r.height);
      run->GetOffset(&r.offset);
      run->GetObjectValue(&r.value);
      out.push_back(r);
    }
    return out;
  };
  const auto r1 = runs(l1);
  ASSERT_EQ(r1.size(), 1u);
  EXPECT_EQ(r1[0].count, 6);
  EXPECT_DOUBLE_EQ(r1[0].height, 12);
  EXPECT_DOUBLE_EQ(r1[0].offset, 0);
  EXPECT_DOUBLE_EQ(r1[0].value, 30);
  const auto r2 = runs(l2);
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].count, 4);
  EXPECT_DOUBLE_EQ(r2[0].height, 24);
  EXPECT_DOUBLE_EQ(r2[0].value, 40);
}

// Each way a line ends, at 10 points (advance 5, leading 12) and 20 points
// (advance 10, leading 24) in a frame 20 wide: a word cut before a larger
// unit, a paragraph mark, a line of spaces, the end of the text. A line's
// height, width and largest size count its own units only, never the unit
// that sent the rest on.
TEST_F(Composition, LineValuesCountOnlyTheLinesOwnUnits) {
  DocumentBuilder b;
  const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
  const UID big = b.CharacterStyle(u"Big").Attr(RealAttr(u"cSize", 20));
  const UID story = b.Story()
                        .Paragraph(body)
                        .Text(u"abcd")
                        .Text(u"EF", big)
                        .End()
                        .Paragraph(body)
                        .Text(u"  ")
                        .End()
                        .Paragraph(body)
                        .Text(u"gh")
                        .Text(u"I", big)
                        .Uid();
  b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(0, 0, 20, 300));
  Open(b);
  auto source = LineSource(story);
  ASSERT_TRUE(source);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  struct LineCase {
    TextIndex start;
    std::int32_t span;
    PMReal width, textHeight, lineHeight, baseline;
  };
  const LineCase lines[] = {
      {0, 4, 20, 10, 12, 12},   // "abcd", cut before "E"
      {4, 3, 20, 20, 24, 36},   // "EF" and the mark
      {7, 3, 0, 10, 12, 48},    // two spaces and the mark
      {10, 3, 20, 20, 24, 72},  // "ghI", the end of the text
  };
  for (const LineCase& c : lines) {
    const ILine* line = cursor->MoveTo(c.start, 0);
    ASSERT_TRUE(line) << c.start;
    PMReal width = -1, size = -1, height = -1, y = -1;
    line->GetWidth(&width, 0);
    line->GetTextHeight(&size);
    line->GetLineHeight(&height);
    line->GetOriginY(&y);
    EXPECT_EQ(line->GetTextStart(), c.start);
    EXPECT_EQ(line->GetTextSpan(), c.span) << c.start;
    EXPECT_DOUBLE_EQ(width, c.width) << c.start;
    EXPECT_DOUBLE_EQ(size, c.textHeight) << c.start;
    EXPECT_DOUBLE_EQ(height, c.lineHeight) << c.start;
    EXPECT_DOUBLE_EQ(y, -c.baseline) << c.start;
  }
  EXPECT_EQ(cursor->GetNextLine(), nullptr);
  // The last line's runs: "gh" and "I", each with its own height and advance.
  const ILine* last = cursor->MoveTo(12, 0);
  ASSERT_TRUE(last);
  std::unique_ptr<IRunCursor> runs(last->NewRunCursor(0));
  std::vector<std::array<PMReal, 4>> got;  // count, height, offset, value
  for (const IRun* run = runs->GetFirstRun(); run; run = runs->GetNextRun()) {
    std::array<PMReal, 4> r{static_cast<PMReal>(run->GetCharCount()), -1, -1, -1};
    run->GetHeight(&r[1]);
    run->GetOffset(&r[2]);
    run->GetObjectValue(&r[3]);
    got.push_back(r);
  }
  EXPECT_EQ(got, (std::vector<std::array<PMReal, 4>>{{2, 12, 0, 10}, {1, 24, 10, 10}}));
  ExpectPositions(story, {{3, 15, 12, 0}, {4, 0, 36, 0}, {5, 10, 36, 0}, {12, 10, 72, 0}});
}

TEST_F(Composition, ObjectCharactersAreRunsOfTheirOwnAndLeadingIsTaken) {
  DocumentBuilder b;
  const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10)).Attr(RealAttr(u"cLeading", 15));
  const UID story = b.Story().Paragraph(body).Text(u"ab\uFFFCcd").End().Uid();
  b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(0, 0, 300, 100));
  Open(b);
  ExpectPositions(story, {{0, 0, 15, 0}, {2, 10, 15, 0}, {3, 15, 15, 0}});
  auto source = LineSource(story);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  const ILine* line = cursor->MoveTo(0, 0);
  ASSERT_TRUE(line);
  std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
  std::vector<std::pair<std::int32_t, PMReal>> got;  // count, offset; value 0 only for the object
  for (const IRun* run = runs->GetFirstRun(); run; run = runs->GetNextRun()) {
    PMReal offset = -1, value = -1;
    run->GetOffset(&offset);
    run->GetObjectValue(&value);
    EXPECT_EQ(value == 0, run->GetCharCount() == 1 && offset == 10);
    got.emplace_back(run->GetCharCount(), offset);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, PMReal>>{{2, 0}, {1, 10}, {3, 15}}));
}

// A drop cap of one unit and two lines at 12 points (advance 6, leading
// 14.4) in a frame 48 wide: the first line is "ab cd ef " (the space
// hangs); the second starts right of the drop cap's 6 points, 42 wide, and
// takes "gh ij "; the third is the paragraph's own width again.
TEST_F(Composition, TheLinesBesideADropCapStartRightOfIt) {
  DocumentBuilder b;
  auto drop = b.ParagraphStyle(u"Drop");
  drop.Composition().drop_cap_characters = 1;
  drop.Composition().drop_cap_lines = 2;
  const UID story = b.Story().Para(u"ab cd ef gh ij kl mn", drop).Para(u"op", drop).Uid();
  b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 200, 148, 400));
  Open(b);
  ExpectPositions(story, {
                             {0, 100, 214.4, 0},   // the drop cap
                             {8, 148, 214.4, 0},   // the hanging space
                             {9, 106, 228.8, 0},   // g: beside the drop cap
                             {12, 124, 228.8, 0},  // i
                             {15, 100, 243.2, 0},  // k: below it
                             {21, 100, 257.6, 0},  // o: a new paragraph, its own drop cap
                             {22, 106, 257.6, 0},
                         });
  auto source = LineSource(story);
  ASSERT_TRUE(source);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  const ILine* beside = cursor->MoveTo(9, 0);
  ASSERT_TRUE(beside);
  PMReal x = 0, width = 0;
  beside->GetOrigin(&x, 0);
  beside->GetWidth(&width, 0);
  EXPECT_EQ(beside->GetTextStart(), 9);
  EXPECT_EQ(beside->GetTextSpan(), 6);
  EXPECT_DOUBLE_EQ(x, 106);
  EXPECT_DOUBLE_EQ(width, 30);  // "gh ij", from the line's own start
}

TEST_F(Composition, ARotatedFramesPositionsAreRotated) {
  // The spread turned a quarter (x' = y + 1000, y' = 500 - x): the inner
  // positions of the small paragraph, mapped.
  SmallParagraph p(PMRect(0, 0, 30, 100),
                   PMMatrix::Rotation(std::numbers::pi / 2).Then(PMMatrix::Translation(1000, 500)));
  Open(p.b);
  ExpectPositions(p.story, {
                               {0, 1012, 500, 0},  // inner (0, 12)
                               {1, 1012, 495, 0},  // inner (5, 12)
                               {4, 1012, 480, 0},  // inner (20, 12)
                               {6, 1036, 500, 0},  // inner (0, 36)
                               {8, 1036, 480, 0},  // inner (20, 36)
                           });
  auto source = LineSource(p.story);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  const ILine* line = cursor->MoveTo(7, 0);
  ASSERT_TRUE(line);
  PMReal x = 0, y = 0;
  PMMatrix m;
  line->GetOrigin(&x, 0);
  line->GetOriginY(&y);
  line->GetTransform(&m);
  // The line's origin, mapped by its matrix, is its first unit's position.
  PMPoint origin(x, -y);
  m.Transform(&origin);
  EXPECT_NEAR(origin.x, 1036, 1e-9);
  EXPECT_NEAR(origin.y, 500, 1e-9);
}

TEST_F(Composition, OversetTextHasNoPositionAndThreadedFramesTakeTheRest) {
  // A frame 20 points high holds only the first line.
  {
    SmallParagraph p(PMRect(100, 200, 130, 220));
    Open(p.b);
    ExpectPositions(p.story, {{5, 125, 212, 0}, {6, -1, -1, -1}, {9, -1, -1, -1}});
    auto source = LineSource(p.story);
    std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
    EXPECT_TRUE(cursor->MoveTo(0, 0));
    EXPECT_EQ(cursor->MoveTo(7, 0), nullptr);
    EXPECT_EQ(cursor->GetNextLine(), nullptr);  // still on the first line, which is the last
    session.CloseDocument(*doc);
  }
  // A second frame takes the rest, from its own top.
  {
    SmallParagraph p(PMRect(100, 200, 130, 220));
    const UID second = p.b.Frame(p.story, p.page, PMRect(300, 0, 400, 50));
    Open(p.b);
    ExpectPositions(p.story, {{5, 125, 212, 0}, {6, 300, 24, 1}, {9, 330, 24, 1}});
    InterfacePtr<ITextModel> model(doc->GetDataBase(), p.story, kIID_TextModel);
    InterfacePtr<IFrameList> frames(model->QueryFrameList());
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->GetFrameCount(), 2);
    UID uid = kInvalidUID;
    frames->GetNthFrameUID(&uid, 1);
    EXPECT_EQ(uid, second);
    frames->GetNthFrameUID(&uid, 2);
    EXPECT_EQ(uid, kInvalidUID);
    InterfacePtr<ITextFrame> frame(frames->QueryNthFrame(0));
    ASSERT_TRUE(frame);
    frame->GetFrameUID(&uid);
    EXPECT_EQ(uid, p.frame);
    EXPECT_FALSE(InterfacePtr<ITextFrame>(frames->QueryNthFrame(2)));
    InterfacePtr<IParcelList> parcels(frames.get(), kIID_ParcelList);
    ASSERT_TRUE(parcels);
    EXPECT_EQ(parcels->GetParcelCount(), 2);
    PMRect r;
    EXPECT_TRUE(parcels->GetNthParcelBounds(1, &r));
    EXPECT_EQ(r, PMRect(300, 0, 400, 50));
    EXPECT_FALSE(parcels->GetNthParcelBounds(2, &r));
    // The line walk crosses into the second frame.
    auto source = LineSource(p.story);
    std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
    ASSERT_TRUE(cursor->MoveTo(0, 0));
    const ILine* next = cursor->GetNextLine();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetTextStart(), 6);
  }
}

// A thread that no footnote reference or table anchor claims.
TEST_F(Composition, ThreadTextAndStoriesWithoutFramesAreNotComposed) {
  DocumentBuilder b;
  const UID note = b.Object(kClass_Object);
  auto story = b.Story();
  story.Para(u"x", b.BasicParagraph()).Thread(note).Para(u"note", b.BasicParagraph());
  const UID frameless = b.Story().Para(u"y", b.BasicParagraph()).Uid();
  b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(0, 0, 300, 300));
  Open(b);
  ExpectPositions(story, {{0, 0, 14.4, 0}, {2, -1, -1, -1}});  // 12 points by default: leading 14.4
  ExpectPositions(frameless, {{0, -1, -1, -1}});
  InterfacePtr<ITextModel> model(doc->GetDataBase(), frameless, kIID_TextModel);
  InterfacePtr<IFrameList> frames(model->QueryFrameList());
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->GetFrameCount(), 0);
  EXPECT_FALSE(InterfacePtr<ITextFrame>(frames->QueryNthFrame(0)));
}

// A 2 x 2 table anchored on the first line of a frame with inner bounds
// (100, 200, 400, 500), 12-point text (advance 6, leading 14.4). The
// parcels' sizes give the grid, wherever the parcels were stored: column
// edges 0, 60 (cell (0,0)), 100 (cell (0,1), the first cell ending there);
// row edges 0, 30, 80 (the merged cell (1,0) ends at row edge 2). The
// anchor's line has its baseline at 214.4: the table's top-left corner is
// (100, 214.4), the text after the table starts 80 lower, at 294.4.
struct TableInAFrame {
  DocumentBuilder b;
  UID story{}, table{};
  TableInAFrame() {
    auto s = b.Story();
    s.Paragraph(b.BasicParagraph()).Text(u"ab");  // "ab", anchor, mark: 0..3
    table = hosttest::Table(b, s, 2, 2,
                            {{0, 0, 1, 1, {PMRect(500, 500, 560, 530)}},
                             {0, 1, 1, 1, {PMRect(0, 0, 40, 30)}},
                             {1, 0, 1, 2, {PMRect(7, 7, 107, 57)}}});
    s.End().Para(u"ef", b.BasicParagraph());  // 4..6
    hosttest::CellText(b, s, table, {0, 0}, u"A");               // 7
    hosttest::CellText(b, s, table, {0, 1}, u"ab\rcd\rx");        // 8..14
    hosttest::CellText(b, s, table, {1, 1}, u"wide cell");        // 15..23, the merged cell
    story = s.Uid();
    b.Frame(story, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 200, 400, 500));
  }
};

TEST_F(Composition, TableCellsAreComposedInTheirParcelsPlacedByTheGrid) {
  TableInAFrame t;
  Open(t.b);
  ExpectPositions(t.story, {
                               {0, 100, 214.4, 0},    // a
                               {4, 100, 308.8, 0},    // e: below the table, 294.4 + 14.4
                               {7, 100, 228.8, 0},    // A: cell (0,0) at (100, 214.4)
                               {8, 160, 228.8, 0},    // a: cell (0,1) at (160, 214.4), 40 x 30
                               {9, 166, 228.8, 0},
                               {11, 160, 243.2, 0},   // c: its second paragraph, 243.2 <= 244.4
                               {14, -1, -1, -1},      // x: 257.6 is below the parcel, overset
                               {15, 100, 258.8, 0},   // w: the merged cell at (100, 244.4)
                               {19, 124, 258.8, 0},   // the space
                               {23, 148, 258.8, 0},   // l: "wide cell" is 54 of the cell's 100
                           });
  // The lines in text order: the own text's, then the cells' after it.
  auto source = LineSource(t.story);
  ASSERT_TRUE(source);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  const ILine* own = cursor->MoveTo(4, 0);
  ASSERT_TRUE(own);
  std::vector<std::pair<TextIndex, std::int32_t>> order;  // start, span
  for (const ILine* line = cursor->GetNextLine(); line; line = cursor->GetNextLine())
    order.emplace_back(line->GetTextStart(), line->GetTextSpan());
  EXPECT_EQ(order, (std::vector<std::pair<TextIndex, std::int32_t>>{{7, 1}, {8, 3}, {11, 3}, {15, 9}}));
  const ILine* second = cursor->MoveTo(12, 0);
  ASSERT_TRUE(second);
  PMReal x = 0, y = 0, width = 0, height = 0;
  second->GetOrigin(&x, 0);
  second->GetOriginY(&y);
  second->GetWidth(&width, 0);
  second->GetLineHeight(&height);
  EXPECT_DOUBLE_EQ(x, 160);
  EXPECT_NEAR(y, -243.2, 1e-9);
  EXPECT_DOUBLE_EQ(width, 12);
  EXPECT_DOUBLE_EQ(height, 14.4);
  EXPECT_EQ(cursor->MoveTo(14, 0), nullptr);  // overset in its cell
}

TEST_F(Composition, TableCellsWithoutPlaceOrParcelsAreNotComposed) {
  // A cell without parcels, and a table whose anchor line is overset.
  {
    DocumentBuilder b;
    auto s = b.Story();
    s.Paragraph(b.BasicParagraph()).Text(u"a");
    const UID table = hosttest::Table(b, s, 1, 2, {{0, 0}, {0, 1, 1, 1, {PMRect(0, 0, 50, 20)}}});
    s.End();
    hosttest::CellText(b, s, table, {0, 0}, u"no");  // 3..4
    hosttest::CellText(b, s, table, {0, 1}, u"yes");  // 5..7
    b.Frame(s, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(0, 0, 300, 300));
    Open(b);
    // The column without a cell of its own that ends there: no edge, so
    // cell (0,1) starts at the table's left edge.
    ExpectPositions(s, {{3, -1, -1, -1}, {5, 0, 28.8, 0}});
    session.CloseDocument(*doc);
  }
  {
    DocumentBuilder b;
    auto s = b.Story();
    s.Paragraph(b.BasicParagraph()).Text(u"a");
    const UID table = hosttest::Table(b, s, 1, 1, {{0, 0, 1, 1, {PMRect(0, 0, 50, 20)}}});
    s.End();
    hosttest::CellText(b, s, table, {0, 0}, u"c");
    b.Frame(s, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(0, 0, 300, 10));
    Open(b);
    ExpectPositions(s, {{0, -1, -1, -1}, {3, -1, -1, -1}});
  }
}

// A frame 60 wide (ten units a line) and 50 high: without the footnote its
// three paragraphs would have the baselines 214.4, 228.8 and 243.2. The
// footnote referenced on the first line is one line (14.4) kept below the
// frame's text: the third line would need 228.8 + 14.4 + 14.4 = 257.6 > 250,
// so it goes on to the second frame, and the footnote takes its place.
TEST_F(Composition, AFootnoteGoesBelowItsFramesTextWhichEndsHigher) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"ab");
  const UID note = hosttest::FootnoteReference(b, s);  // 2
  s.Text(u"cd").End();                                   // 0..5
  s.Para(u"efgh", b.BasicParagraph()).Para(u"ijkl", b.BasicParagraph());  // 6..10, 11..15
  hosttest::FootnoteThread(s, note, u"Note");  // marker 16, tab 17, "Note" 18..21
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  b.Frame(s, page, PMRect(100, 200, 160, 250));
  b.Frame(s, page, PMRect(300, 0, 360, 100));
  Open(b);
  ExpectPositions(s, {
                         {0, 100, 214.4, 0},
                         {6, 100, 228.8, 0},
                         {11, 300, 14.4, 1},   // the second frame
                         {16, 100, 243.2, 0},  // the footnote's marker, below the frame's last line
                         {17, 106, 243.2, 0},
                         {18, 112, 243.2, 0},  // N
                     });
  auto source = LineSource(s);
  std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
  const ILine* line = cursor->MoveTo(21, 0);
  ASSERT_TRUE(line);
  PMReal width = 0;
  line->GetWidth(&width, 0);
  EXPECT_EQ(line->GetTextStart(), 16);
  EXPECT_EQ(line->GetTextSpan(), 6);
  EXPECT_DOUBLE_EQ(width, 36);

  // Each line gives its own runs, whole and in order, though the footnote's
  // line was placed before the second frame's and follows it in text order.
  std::vector<TextIndex> seen;  // line starts
  for (const ILine* l = cursor->MoveTo(0, 0); l; l = cursor->GetNextLine()) {
    std::unique_ptr<IRunCursor> runs(l->NewRunCursor(0));
    std::int32_t units = 0;
    for (const IRun* run = runs->GetFirstRun(); run; run = runs->GetNextRun()) {
      PMReal offset = -1;
      run->GetOffset(&offset);
      EXPECT_DOUBLE_EQ(offset, 6.0 * units) << l->GetTextStart();  // 12 points: advance 6
      units += run->GetCharCount();
    }
    EXPECT_EQ(units, l->GetTextSpan()) << l->GetTextStart();
    seen.push_back(l->GetTextStart());
  }
  EXPECT_EQ(seen, (std::vector<TextIndex>{0, 6, 11, 16}));
}

// The frame (100, 200, 160, 245) holds three lines without a footnote
// (243.2 <= 245); the third references one, and with it needs 257.6, so it
// and its footnote go to the second frame (300, 0, 360, 100): the line at
// 14.4, "mnop" at 28.8 (14.4 + 14.4 + the footnote's 14.4 = 43.2 fits), and
// the footnote below that frame's last line, at 43.2.
TEST_F(Composition, AFootnoteReferencedInTheSecondFrameGoesBelowThatFramesText) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Para(u"abcd", b.BasicParagraph()).Para(u"efgh", b.BasicParagraph());  // 0..4, 5..9
  s.Paragraph(b.BasicParagraph()).Text(u"ij");
  const UID note = hosttest::FootnoteReference(b, s);  // 12
  s.Text(u"kl").End();                                   // 10..15
  s.Para(u"mnop", b.BasicParagraph());                   // 16..20
  hosttest::FootnoteThread(s, note, u"N");               // 21..23
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  b.Frame(s, page, PMRect(100, 200, 160, 245));
  b.Frame(s, page, PMRect(300, 0, 360, 100));
  Open(b);
  ExpectPositions(s, {
                         {5, 100, 228.8, 0},
                         {10, 300, 14.4, 1},
                         {16, 300, 28.8, 1},
                         {21, 300, 43.2, 1},
                         {23, 312, 43.2, 1},
                     });
}

// A cell's text flows from its first parcel into the next one, which keeps
// its stored offset from the first (40 to the right): the cell at
// (100, 214.4) holds "ab cd " (30 wide, baseline 228.8 <= 229.4); "ef" goes
// to the second parcel at (140, 214.4). The table is 15 high, so "z" is at
// 214.4 + 15 + 14.4.
TEST_F(Composition, ACellsTextFlowsThroughItsParcels) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");  // "a", anchor, mark: 0..2
  const UID table =
      hosttest::Table(b, s, 1, 1, {{0, 0, 1, 1, {PMRect(0, 0, 30, 15), PMRect(40, 0, 70, 15)}}});
  s.End().Para(u"z", b.BasicParagraph());            // 3..4
  hosttest::CellText(b, s, table, {0, 0}, u"ab cd ef");  // 5..12
  b.Frame(s, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 200, 400, 500));
  Open(b);
  ExpectPositions(s, {
                         {3, 100, 243.8, 0},
                         {5, 100, 228.8, 0},
                         {10, 130, 228.8, 0},  // the hanging space
                         {11, 140, 228.8, 0},  // e: the second parcel
                         {12, 146, 228.8, 0},
                     });
}

// Two footnotes referenced on one line, their threads stored the other way
// round: they follow the frame's text in the order of their references.
// The first is two lines at the frame's width of 60 ("\u0004\tone two "
// and "three"), the second one line: baselines 228.8, 243.2 and 257.6.
TEST_F(Composition, FootnotesOfAFrameFollowInTheOrderOfTheirReferences) {
  DocumentBuilder b;
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  const UID first = hosttest::FootnoteReference(b, s);
  s.Text(u"b");
  const UID second = hosttest::FootnoteReference(b, s);
  s.End();                                             // 0..4
  hosttest::FootnoteThread(s, second, u"N");           // 5..7
  hosttest::FootnoteThread(s, first, u"one two three");  // 8..22
  b.Frame(s, b.Page(b.Spread(), PMRect(0, 0, 612, 792)), PMRect(100, 200, 160, 400));
  Open(b);
  ExpectPositions(s, {
                         {0, 100, 214.4, 0},
                         {8, 100, 228.8, 0},   // the first footnote's marker
                         {18, 100, 243.2, 0},  // "three"
                         {5, 100, 257.6, 0},   // the second footnote
                         {7, 112, 257.6, 0},
                     });
}

TEST_F(Composition, AnEditRecomposesAndOldCursorsStayValid) {
  SmallParagraph p;
  Open(p.b);
  auto source = LineSource(p.story);
  std::unique_ptr<ILineCursor> before(source->NewLineCursor(0));
  const ILine* oldLine = before->MoveTo(0, 0);
  ASSERT_TRUE(oldLine);
  ASSERT_TRUE(InsertText(doc->Edit(), p.story, 0, u"zz "));  // 10-point units: "zz ab " now fills line 1
  ExpectPositions(p.story, {{0, 100, 212, 0}, {3, 115, 212, 0}, {6, 100, 224, 0}});
  EXPECT_EQ(oldLine->GetTextSpan(), 6);  // the old composition lives with its cursor
  std::unique_ptr<ILineCursor> after(source->NewLineCursor(0));
  EXPECT_NE(after->MoveTo(0, 0), oldLine);
}

// The line a new cursor of the story finds holding `at` (the composition
// the document keeps; the cursor goes, the composition stays kept).
const ILine* KeptLine(ILineSource& source, TextIndex at) {
  std::unique_ptr<ILineCursor> cursor(source.NewLineCursor(0));
  return cursor->MoveTo(at, 0);
}

// Edits that write only records no composition reads (the document setting,
// condition states) keep the stories' compositions; every edit that can move
// text composes again, also when it writes a neutral record first.
TEST_F(Composition, OnlyEditsThatCanChangeTheLayoutComposeAgain) {
  SmallParagraph p;
  const UID condition = p.b.Condition(u"Print");
  Open(p.b);
  const UID body = doc->Data().Get<StoryRecord>(p.story)->paragraph_runs.at(0).style;
  auto source = LineSource(p.story);
  ASSERT_TRUE(source);
  // A cursor made before each edit holds the composition of then alive, so a
  // composition made anew cannot sit where the old one did.
  std::vector<std::unique_ptr<ILineCursor>> held;
  auto hold = [&] {
    held.emplace_back(source->NewLineCursor(0));
    return held.back()->MoveTo(6, 0);
  };

  const ILine* line = hold();
  ASSERT_TRUE(line);
  InterfacePtr<ICommand> setting(CmdUtils::CreateCommand(kClass_DocSettingCmd));
  InterfacePtr<ITargetData> target(setting, kIID_TargetData);
  InterfacePtr<IIntData> value(setting, kIID_IntData);
  target->Set(doc->RootRef());
  value->Set(1);
  ASSERT_EQ(CmdUtils::ProcessCommand(setting), kSuccess);
  doc->Edit().Get<ConditionRecord>(condition)->state = 0;
  EXPECT_EQ(KeptLine(*source, 6), line);
  ExpectPositions(p.story, {{6, 100, 236, 0}});

  struct LayoutEdit {
    const char* what;
    std::function<void(DocumentData&)> edit;
    Expected after;  // unit 6
  };
  const std::vector<LayoutEdit> edits = {
      {"the text", [&](DocumentData& d) { ASSERT_TRUE(InsertText(d, p.story, 0, u"zz ")); }, {9, 100, 248, 0}},
      {"a frame's bounds", [&](DocumentData& d) { d.Get<FrameRecord>(p.frame)->bounds = PMRect(100, 300, 130, 400); },
       {9, 100, 348, 0}},
      {"a style's size after a condition's state",
       [&](DocumentData& d) {
         d.Get<ConditionRecord>(condition)->state = 1;
         (*d.Get<ParagraphStyleRecord>(body)->attributes)[0].real = 20.0;  // three units a line
       },
       {9, 100, 396, 0}},
      {"every object", [](DocumentData& d) { (void)d.objects.begin(); }, {9, 100, 396, 0}},
  };
  for (const LayoutEdit& e : edits) {
    SCOPED_TRACE(e.what);
    line = hold();
    e.edit(doc->Edit());
    EXPECT_NE(KeptLine(*source, 6), line);
    ExpectPositions(p.story, {e.after});
  }
}

// A story asked again after many others gives the same answers, and a cursor
// keeps its own composition alive.
TEST_F(Composition, StoriesAskedAgainAfterManyOthersGiveTheSameAnswers) {
  DocumentBuilder b;
  const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
  const std::size_t count = 35;
  std::vector<UID> stories;
  for (std::size_t i = 0; i < count; ++i) {
    const UID story = b.Story().Paragraph(body).Text(u"ab cd ef").End().Uid();
    const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
    b.Frame(story, page, PMRect(100, 200 + static_cast<double>(i), 130, 300 + static_cast<double>(i)));
    stories.push_back(story);
  }
  Open(b);
  std::vector<std::pair<PMPoint, std::int32_t>> first;
  for (UID story : stories) first.push_back(Position(story, 6));
  auto source = LineSource(stories.front());
  std::unique_ptr<ILineCursor> held(source->NewLineCursor(0));
  const ILine* line = held->MoveTo(0, 0);
  ASSERT_TRUE(line);
  const std::int32_t span = line->GetTextSpan();
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = stories.size(); i-- > 0;) {
      const auto again = Position(stories[i], 6);
      EXPECT_EQ(again.first.x, first[i].first.x) << i;
      EXPECT_EQ(again.first.y, first[i].first.y) << i;
      EXPECT_EQ(again.second, first[i].second) << i;
    }
  }
  EXPECT_EQ(first[3].first.y, 200 + 3 + 24);  // the second line of the fourth frame
  EXPECT_EQ(line->GetTextSpan(), span);     // the held cursor's composition is still whole
}

// More composed lines than the document keeps: it keeps within its budget,
// a story composed again gives the same values, and a cursor held across
// keeps its composition, so a new cursor gives the same line object.
TEST_F(Composition, CompositionsPastTheBudgetAreMadeAgainWithTheSameValues) {
  DocumentBuilder b;
  const UID body = b.ParagraphStyle(u"Body").Attr(RealAttr(u"cSize", 10));
  // A frame narrower than one advance: a line a unit, baselines 12 apart.
  const std::size_t count = 12, units = 4000;
  std::vector<UID> stories;
  for (std::size_t i = 0; i < count; ++i) {
    const UID story = b.Story().Paragraph(body).Text(std::u16string(units, u'a')).End().Uid();
    const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
    b.Frame(story, page, PMRect(100 + static_cast<double>(i), 0, 101 + static_cast<double>(i), 1e6));
    stories.push_back(story);
  }
  Open(b);
  const std::vector<TextIndex> probes{0, 1, 1999, 3999, 4000};
  auto positions = [&](UID story) {
    std::vector<std::pair<PMPoint, std::int32_t>> out;
    for (TextIndex at : probes) out.push_back(Position(story, at));
    return out;
  };
  auto source = LineSource(stories.front());
  std::unique_ptr<ILineCursor> held(source->NewLineCursor(0));
  const ILine* heldLine = held->MoveTo(1999, 0);
  ASSERT_TRUE(heldLine);
  const std::size_t oneStory = doc->KeptCompositionBytes();
  ASSERT_GT(oneStory * count, Document::kKeptCompositionBytes * 3 / 2);  // the walk below goes well past the budget

  std::vector<std::vector<std::pair<PMPoint, std::int32_t>>> first;
  for (UID story : stories) {
    first.push_back(positions(story));
    EXPECT_LE(doc->KeptCompositionBytes(), Document::kKeptCompositionBytes);
  }
  EXPECT_EQ(first[0][2].first.x, 100);
  EXPECT_EQ(first[0][2].first.y, 12 * 2000);  // unit 1999 on line 2000
  EXPECT_EQ(first[3][3].first.x, 103);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = count; i-- > 0;) {
      const auto again = positions(stories[i]);
      for (std::size_t k = 0; k < probes.size(); ++k) {
        EXPECT_EQ(again[k].first.x, first[i][k].first.x) << i << " " << probes[k];
        EXPECT_EQ(again[k].first.y, first[i][k].first.y) << i << " " << probes[k];
        EXPECT_EQ(again[k].second, first[i][k].second) << i << " " << probes[k];
      }
      EXPECT_LE(doc->KeptCompositionBytes(), Document::kKeptCompositionBytes);
    }
  }
  std::unique_ptr<ILineCursor> fresh(LineSource(stories.front())->NewLineCursor(0));
  EXPECT_EQ(fresh->MoveTo(1999, 0), heldLine);
  EXPECT_EQ(heldLine->GetTextStart(), 1999);
  EXPECT_EQ(heldLine->GetTextSpan(), 1);
}

TEST_F(Composition, MissingInterfacesGiveNull) {
  SmallParagraph p;
  p.b.SwitchOff(p.story, kIID_FrameListComposition);
  Open(p.b);
  EXPECT_FALSE(LineSource(p.story));
  // Without the line source the utility still answers.
  session.Classes().SwitchOff(kClass_TextStory, kIID_LineSource);
  ExpectPositions(p.story, {{6, 100, 236, 0}});
  session.Classes().SwitchOff(kClass_TextStory, kIID_FrameList);
  InterfacePtr<ITextModel> model(doc->GetDataBase(), p.story, kIID_TextModel);
  EXPECT_FALSE(InterfacePtr<IFrameList>(model->QueryFrameList()));
  auto utils = UtilsBoss::Query<ICharPositionUtils>();
  PMPoint pt;
  std::int32_t frame = 0;
  EXPECT_EQ(utils->GetCharPosition(&pt, nullptr, RangeData(0, 1), &frame), kFalse);
  EXPECT_EQ(frame, -1);
}

// An explicit composition: one line placing units 0 and 2; unit 1 overset.
ComposedTextData ExplicitLayout() {
  ComposedTextData c;
  c.units = {{0, 10.5, 20.25, 0}, {2, 30, 40, 1}};
  ComposedLineData line;
  line.frame = 1;
  line.start = 0;
  line.length = 3;
  line.width = 17;
  line.text_height = 9;
  line.line_height = 11;
  line.origin_x = 3;
  line.origin_y = -4;
  line.transform = PMMatrix::Translation(5, 6);
  line.runs = {{1, 2, 0, 0}, {2, 8, 1.5, 3}};
  c.lines = {line};
  return c;
}

TEST_F(Composition, AnExplicitCompositionIsUsedSavedAndKeptInStepByEdits) {
  SmallParagraph p;
  p.b.Get<StoryRecord>(p.story).composed = ExplicitLayout();
  const DocumentData built = p.b.Build();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qdxhost-composition-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Document& original = session.NewDocument(built, u"Composed.indd");
  ASSERT_EQ(session.SaveDocumentAs(original, IDFile((dir / "a.indd").string())), kSuccess);
  session.CloseDocument(original);
  std::string error;
  doc = session.OpenDocument(IDFile((dir / "a.indd").string()), &error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->Data(), built);
  std::filesystem::remove_all(dir);

  ExpectPositions(p.story, {{0, 10.5, 20.25, 0}, {1, -1, -1, -1}, {2, 30, 40, 1}, {3, -1, -1, -1}});
  {
    auto source = LineSource(p.story);
    std::unique_ptr<ILineCursor> cursor(source->NewLineCursor(0));
    const ILine* line = cursor->MoveTo(2, 0);
    ASSERT_TRUE(line);
    PMReal width = 0, a = 0, b = 0, x = 0, y = 0;
    PMMatrix m;
    line->GetWidth(&width, 0);
    line->GetTextHeight(&a);
    line->GetLineHeight(&b);
    line->GetOrigin(&x, 0);
    line->GetOriginY(&y);
    line->GetTransform(&m);
    EXPECT_EQ((std::vector<PMReal>{width, a, b, x, y}), (std::vector<PMReal>{17, 9, 11, 3, -4}));
    EXPECT_EQ(m, PMMatrix::Translation(5, 6));
    std::unique_ptr<IRunCursor> runs(line->NewRunCursor(0));
    const IRun* second = runs->GetFirstRun() ? runs->GetNextRun() : nullptr;
    ASSERT_TRUE(second);
    PMReal height = 0, offset = 0, value = 0;
    second->GetHeight(&height);
    second->GetOffset(&offset);
    second->GetObjectValue(&value);
    EXPECT_EQ(second->GetCharCount(), 2);
    EXPECT_EQ((std::vector<PMReal>{height, offset, value}), (std::vector<PMReal>{8, 1.5, 3}));
    EXPECT_EQ(runs->GetNextRun(), nullptr);
    EXPECT_EQ(cursor->MoveTo(3, 0), nullptr);
  }
  // An edit keeps it in step: text added at the end is not placed; text added
  // inside the line moves the units after it and drops the line.
  ASSERT_TRUE(InsertText(doc->Edit(), p.story, 10, u"!"));
  ASSERT_TRUE(doc->Data().Get<StoryRecord>(p.story)->composed);
  EXPECT_EQ(doc->Data().Get<StoryRecord>(p.story)->composed->lines.size(), 1u);
  ExpectPositions(p.story, {{0, 10.5, 20.25, 0}, {2, 30, 40, 1}, {10, -1, -1, -1}});
  ASSERT_TRUE(InsertText(doc->Edit(), p.story, 1, u"+"));
  EXPECT_TRUE(doc->Data().Get<StoryRecord>(p.story)->composed->lines.empty());
  ExpectPositions(p.story, {{0, 10.5, 20.25, 0}, {1, -1, -1, -1}, {2, -1, -1, -1}, {3, 30, 40, 1}});
  ASSERT_TRUE(DeleteText(doc->Edit(), p.story, 0, 2));
  ExpectPositions(p.story, {{0, -1, -1, -1}, {1, 30, 40, 1}});
}

TEST(CompositionFile, AnUnsoundExplicitCompositionIsRefused) {
  struct Case {
    const char* what;
    void (*spoil)(ComposedTextData&);
  };
  const Case cases[] = {
      {"unit outside", [](ComposedTextData& c) { c.units[1].at = 10; }},
      {"unit before", [](ComposedTextData& c) { c.units[1].at = -1; }},
      {"units out of order", [](ComposedTextData& c) { std::swap(c.units[0], c.units[1]); }},
      {"unit twice", [](ComposedTextData& c) { c.units[1].at = 0; }},
      {"unit without frame", [](ComposedTextData& c) { c.units[0].frame = -1; }},
      {"line outside", [](ComposedTextData& c) { c.lines[0].length = 11; }},
      {"empty line", [](ComposedTextData& c) { c.lines[0].length = 0; }},
      {"lines overlapping", [](ComposedTextData& c) { c.lines.push_back(c.lines[0]); }},
      {"run without text", [](ComposedTextData& c) { c.lines[0].runs[0].length = 0; }},
      {"runs past the line", [](ComposedTextData& c) { c.lines[0].runs[1].length = 3; }},
  };
  for (const Case& c : cases) {
    SmallParagraph p;
    ComposedTextData layout = ExplicitLayout();
    c.spoil(layout);
    p.b.Get<StoryRecord>(p.story).composed = layout;
    EXPECT_THROW(ValidateDocument(p.b.Data(), "test"), DocumentError) << c.what;
  }
  SmallParagraph sound;
  sound.b.Get<StoryRecord>(sound.story).composed = ExplicitLayout();
  EXPECT_NO_THROW(ValidateDocument(sound.b.Data(), "test"));
}

}  // namespace
