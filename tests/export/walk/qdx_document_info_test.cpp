#include "export/walk/qdx_document_info.h"

#include <gtest/gtest.h>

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
