#include "export/walk/qdx_document_info.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/host_fixture.h"

namespace {

class DocumentInfoTest : public hosttest::HostFixture {
 protected:
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
  QDX_WalkPosition at;
};

TEST_F(DocumentInfoTest, FirstNumbersOfTheRegistries) {
  EXPECT_EQ(context.GetStringsMap(), &strings);
  EXPECT_EQ(context.InsertTable(at, 3, 77), 0);
  EXPECT_EQ(context.InsertBookmark(at, 501), 79999u);
  EXPECT_EQ(context.InsertBookmark(at, 502), 79998u);
  EXPECT_EQ(context.InsertObject(at), 1);
  EXPECT_EQ(context.InsertHyperLink(at), 2);
  EXPECT_EQ(context.InsertObject(at), 3);
  EXPECT_EQ(context.InsertTable(at, 1, 78), 1);

  EXPECT_EQ(context.m_TableIdxs, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(context.m_Tables.at(0), (QDX_TableEntry{3, 77}));
  EXPECT_EQ(context.m_Tables.at(1), (QDX_TableEntry{1, 78}));
  EXPECT_EQ(context.m_Bookmarks.at(79999), 501u);
  EXPECT_EQ(context.m_Bookmarks.at(79998), 502u);
  EXPECT_EQ(context.m_FirstRun, 1);
  EXPECT_EQ(context.m_UniqueID, -1);
}

TEST_F(DocumentInfoTest, MarkersGoToTheirOwnLists) {
  context.InsertMarker(at, 5, 10, 2);
  context.InsertMarker(at, 6, 11, 4);
  context.InsertMarker(at, 7, 12, 8);
  context.InsertMarker(at, 8, 13, 1);
  context.InsertMarker(at, 9, 14, 4);
  EXPECT_EQ(context.m_IndexMarks, (std::vector<std::uint32_t>{10}));
  EXPECT_EQ(context.m_Footnotes, (std::vector<std::uint32_t>{11, 14}));
  EXPECT_EQ(context.m_Endnotes, (std::vector<std::uint32_t>{12}));
}

TEST_F(DocumentInfoTest, MasterPagesOfTheSameNameAreAppliedTogether) {
  const std::uint32_t a = strings.AddString(u"A-Master");
  const std::uint32_t b = strings.AddString(u"B-Master");
  context.InsertMasterPage(a, 1);
  context.InsertMasterPage(b, 2);
  context.InsertMasterPage(a, 3);
  context.SetMasterPageUsed(a);

  std::uint8_t applied = 9;
  EXPECT_TRUE(context.IsMasterPageUsed(1, applied));
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(context.IsMasterPageUsed(3, applied));
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(context.IsMasterPageUsed(2, applied));
  EXPECT_EQ(applied, 0);
  // A document page lies past the master pages.
  applied = 9;
  EXPECT_FALSE(context.IsMasterPageUsed(4, applied));
  EXPECT_EQ(applied, 0);
  // Page 0 stands for the last page whose coordinates were computed.
  context.m_LastCoordPage = 3;
  EXPECT_TRUE(context.IsMasterPageUsed(0, applied));
  EXPECT_EQ(applied, 1);
}

// The forward search over the page records, as the page search is to answer.
std::int32_t ScanPages(const QDX_DocumentInfo& c, double x, double y) {
  const auto n = static_cast<std::int64_t>(c.m_Pages.size());
  std::int64_t p = static_cast<std::int64_t>(c.m_MasterPages.size()) + 1;
  while (p - 1 < n) {
    const PageRecord* record = c.FindPageRecord(static_cast<std::int32_t>(p));
    if (record) {
      if (record->m_Values[2] - 1e-8 > x && record->m_Values[3] - 1e-8 > y) break;
      const PageRecord* next = p < n ? c.FindPageRecord(static_cast<std::int32_t>(p + 1)) : nullptr;
      if (next && next->m_Values[1] - 1e-8 > y) break;
    }
    ++p;
  }
  return static_cast<std::int32_t>(p <= n ? p : n);
}

PageRecord PageAt(std::int32_t number, double left, double top, double right, double bottom, bool valid = true) {
  PageRecord r;
  r.m_Valid = valid ? 1 : 0;
  r.m_PageNumber = number;
  r.m_Values = {left, top, right, bottom, 0};
  return r;
}

// Pages in a column, spreads side by side, pages out of order, overlapping,
// unreadable, with NaN edges, behind master pages; points inside, between,
// on the edges, beyond every page, and NaN: the page search answers as the
// forward search does, also after pages are added.
TEST_F(DocumentInfoTest, PageByPositionAnswersAsTheForwardSearch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  context.InsertMasterPage(strings.AddString(u"A-Master"), 1);
  context.InsertMasterPage(strings.AddString(u"A-Master"), 2);
  std::int32_t number = 0;
  auto add = [&](double l, double t, double r, double b, bool valid = true) {
    ++number;
    context.m_Pages.push_back(PageAt(number, l, t, r, b, valid));
  };
  add(0, 0, 600, 800);     // master pages
  add(600, 0, 1200, 800);
  for (int i = 0; i < 9; ++i) add(0, 1000.0 * i, 600, 1000.0 * i + 800, i != 4);
  add(0, 9000, 600, 9800);  // a spread: left and right page
  add(600, 9000, 1200, 9800);
  add(0, 500, 600, 1300);   // out of order, overlapping earlier pages
  add(0, nan, nan, 12000);
  add(-600, 11000, 0, 11800);
  std::vector<double> xs = {-700, -600, -1e-9, 0, 300, 599.99999999, 600, 900, 1200, 5000, nan};
  std::vector<double> ys = {-1, 0, 400, 799.99999999, 800, 900, 4500, 9100, 11500, 12500, nan};
  for (int round = 0; round < 2; ++round) {
    for (double x : xs)
      for (double y : ys) EXPECT_EQ(context.FindPageByPosition(x, y), ScanPages(context, x, y)) << x << ", " << y;
    add(0, 13000, 600, 13800);
    add(0, 14000, 600, 14800, false);
    ys.push_back(13500);
    ys.push_back(14500);
  }
  // No document page: the number of pages, as the search gives it.
  QDX_DocumentInfo empty{nullptr, nullptr, nullptr, &strings};
  EXPECT_EQ(empty.FindPageByPosition(0, 0), 0);
}

TEST_F(DocumentInfoTest, ItemNumberAndNesting) {
  context.NextItemNumber();
  context.NextItemNumber();
  context.EnterNested();
  EXPECT_EQ(context.m_ItemNumber, 2u);
  EXPECT_EQ(context.m_NestingLevel, 1);
  context.LeaveNested();
  EXPECT_EQ(context.m_NestingLevel, 0);
}

}  // namespace
