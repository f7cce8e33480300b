/*
 * Runs the documents set over in-memory documents and checks the two results it leaves: the nodes
 * logged by a recording folder, and the page and master page tables filled in the shared context.
 * Master pages come ahead of document pages in the page table, and coordinates are stored after
 * the spread's translation. Run opens the interfaces, builds the context on them and processes the
 * set; the fixture keeps these alive so that a test can look into the context afterwards.
 */
#include "export/walk/qdx_documents_set_impl.h"

#include <gtest/gtest.h>

#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "tests/export/walk/recording_folder.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

class DocumentsSetTest : public hosttest::HostFixture {
 protected:
  // Runs the documents set over doc; the nodes it wrote go to log.
  void Run(host::Document& doc) {
    IDataBase* db = doc.GetDataBase();
    document = InterfacePtr<IDocument>(db, db->GetRootUID(), kIID_Document);
    docObject = InterfacePtr<IDocumentObject>(db, db->GetRootUID(), kIID_DocumentObject);
    // The context gets raw pointers to the document interfaces and to strings, so they must live
    // as long as it does; hence they are fixture members rather than locals.
    context = std::make_unique<QDX_DocumentInfo>(document.get(), docObject.get(), nullptr, &strings);
    walktest::RecordingFolder folder(log, "DocumentsSet/");
    QDX_DocumentsSet_Impl set(context.get(), document.get());
    set.Process(folder);
  }
  void TearDown() override {
    // The context goes first because it was built on the two interfaces, and these go before the
    // base fixture shuts down.
    context.reset();
    document.reset();
    docObject.reset();
    HostFixture::TearDown();
  }

  QDX_StringsMap_Out strings;
  InterfacePtr<IDocument> document;
  InterfacePtr<IDocumentObject> docObject;
  std::unique_ptr<QDX_DocumentInfo> context;
  std::vector<std::string> log;
};

// Expected record of a page that could be read: numbers count from 1, edges are in translated
// coordinates and the fifth value is 0.
PageRecord Page(std::int32_t number, double l, double t, double r, double b) {
  PageRecord p;
  p.m_Valid = 1;
  p.m_PageNumber = number;
  p.m_Values = {l, t, r, b, 0};
  return p;
}

TEST_F(DocumentsSetTest, TwoSpreadsAndAMasterSpread) {
  hosttest::DocumentBuilder b;
  // Pages are given in spread coordinates, and the spread's matrix moves them: a top of 0 and a
  // bottom of 200 become -2000 and -1800 here, and 1000 and 1200 in the second document spread.
  const UID master = b.MasterSpread(u"A-Master", PMMatrix::Translation(0, -2000));
  b.Page(master, PMRect(0, 0, 100, 200));
  b.Page(master, PMRect(100, 0, 200, 200));
  const UID first = b.Spread();
  b.Page(first, PMRect(0, 0, 100, 200), {}, master);
  const UID second = b.Spread(PMMatrix::Translation(0, 1000));
  b.Page(second, PMRect(0, 0, 100, 200));
  b.Page(second, PMRect(100, 0, 200, 200), {}, master, 1);
  Run(b.Open(session));

  EXPECT_EQ(context->m_Pages,
            (std::vector<PageRecord>{Page(1, 0, -2000, 100, -1800), Page(2, 100, -2000, 200, -1800),
                                     Page(3, 0, 0, 100, 200), Page(4, 0, 1000, 100, 1200),
                                     Page(5, 100, 1000, 200, 1200)}));
  const std::uint32_t name = strings.FindString(u"A-Master");
  ASSERT_EQ(context->m_MasterPages.size(), 2u);
  // Both master pages are filed under the one name. Pages 3 and 5 apply the master and page 4 does
  // not; a use marks the master pages of that name together.
  for (const auto& [ref, entry] : context->m_MasterPages) {
    EXPECT_EQ(ref, name);
    EXPECT_EQ(entry.m_Applied, 1);
  }
  // The style references 1, 9 and 10 each lie one above those of the last test, which has no
  // master: the master name takes a number in the strings map before the styles do.
  EXPECT_EQ(log, (std::vector<std::string>{"DocumentsSet/Document[]/#0", "DocumentsSet/Document[]/#0StylesSet/#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0ThisStyleRef#0 = 1",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0Attrs{}#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1ThisStyleRef#0 = 9",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1BaseStyleRef#0 = 1",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1Attrs{}#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2ThisStyleRef#0 = 10",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2Attrs{}#0",
                                           "DocumentsSet/Document[]/#0TextVariablesSet/#0",
                                           "DocumentsSet/Document[]/#0StoriesSet/#0", "DocumentsSet/Document[]/#1",
                                           "DocumentsSet/Document[]/#1Attrs{}#0",
                                           "DocumentsSet/Document[]/#1StoriesSet/#0"}));
}

TEST_F(DocumentsSetTest, AnUnappliedMasterStaysUnapplied) {
  hosttest::DocumentBuilder b;
  const UID used = b.MasterSpread(u"A-Master");
  b.Page(used, PMRect(0, 0, 100, 200));
  const UID unused = b.MasterSpread(u"B-Master");
  b.Page(unused, PMRect(0, 0, 100, 200));
  b.Page(b.Spread(), PMRect(0, 0, 100, 200), {}, used);
  Run(b.Open(session));
  // 9 is neither result, so the first check passes when the call has really written the flag. True
  // means that the number belongs to a master page; whether that page is applied comes back in the
  // flag.
  std::uint8_t applied = 9;
  EXPECT_TRUE(context->IsMasterPageUsed(1, applied));
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(context->IsMasterPageUsed(2, applied));
  EXPECT_EQ(applied, 0);
}

TEST_F(DocumentsSetTest, APageWithoutGeometryKeepsLaterPagesAligned) {
  hosttest::DocumentBuilder b;
  const UID spread = b.Spread();
  b.Page(spread, PMRect(0, 0, 100, 200));
  const UID broken = b.Page(spread, PMRect(100, 0, 200, 200));
  b.Page(b.Spread(PMMatrix::Translation(0, 1000)), PMRect(0, 0, 100, 200));
  // The spread still lists this page, but its edges can no longer be read.
  b.SwitchOff(broken, kIID_Geometry);
  Run(b.Open(session));

  ASSERT_EQ(context->m_Pages.size(), 3u);
  // The unreadable page keeps its place as an invalid record. If it were left out, the page of the
  // second spread would move from number 3 to 2, and numbers would no longer match the pages of
  // the document.
  for (std::size_t i = 0; i < context->m_Pages.size(); ++i) {
    EXPECT_EQ(context->m_Pages[i].m_PageNumber, static_cast<std::int32_t>(i + 1));
  }
  EXPECT_EQ(context->m_Pages[1].m_Valid, 0);
  EXPECT_EQ(context->m_Pages[2], Page(3, 0, 1000, 100, 1200));
}

TEST_F(DocumentsSetTest, WithoutAStoryListTheDocumentHasNoStoriesSet) {
  hosttest::DocumentBuilder b;
  b.SwitchOff(b.Root(), kIID_StoryList);
  Run(b.Open(session));
  // The main document loses its stories set, while document 1 writes its own regardless of the
  // missing story list. With no master name in the strings map, the style references start at 0.
  EXPECT_EQ(log, (std::vector<std::string>{"DocumentsSet/Document[]/#0", "DocumentsSet/Document[]/#0StylesSet/#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0ThisStyleRef#0 = 0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#0Attrs{}#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1ThisStyleRef#0 = 8",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1BaseStyleRef#0 = 0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#1Attrs{}#0",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2ThisStyleRef#0 = 9",
                                           "DocumentsSet/Document[]/#0StylesSet/#0StyleInfo[]/#2Attrs{}#0",
                                           "DocumentsSet/Document[]/#0TextVariablesSet/#0",
                                           "DocumentsSet/Document[]/#1", "DocumentsSet/Document[]/#1Attrs{}#0",
                                           "DocumentsSet/Document[]/#1StoriesSet/#0"}));
}

}  // namespace
