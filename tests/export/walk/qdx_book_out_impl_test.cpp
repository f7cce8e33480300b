/*
 * Drives the book writer over small documents built in memory and checks the nodes it writes, the
 * private data it emits and the state it leaves the document in. Hidden conditions are made
 * visible for the walk and must get their old state back after it, even when the walk throws; an
 * ini setting can turn this off. A recording folder takes the place of the container, so the tests
 * compare plain text paths.
 */
#include "export/walk/qdx_book_out_impl.h"

#include <gtest/gtest.h>

#include <fstream>

#include "container/ini_options.h"
#include "container/test_streams.h"

#include "container/filter_exception.h"
#include "host/document/document.h"
#include "host/objects/conditional_text.h"
#include "tests/export/walk/recording_folder.h"
#include "tests/export/walk/walk_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

TEST(VersionText, SuffixesAndTheJapaneseFeatureSet) {
  // The first argument picks the product name and the flag puts a J directly before the bracket;
  // the bracketed part is the same for each input here. 125 gives no suffix, so the name is
  // followed by a space.
  EXPECT_EQ(VersionText(130, false), PMString("InDesign CC_2018[13.0.24.245]"));
  EXPECT_EQ(VersionText(130, true), PMString("InDesign CC_2018J[13.0.24.245]"));
  EXPECT_EQ(VersionText(125, false), PMString("InDesign [13.0.24.245]"));
  EXPECT_EQ(VersionText(75, false), PMString("InDesign CS55[13.0.24.245]"));
  EXPECT_EQ(VersionText(170, false), PMString("InDesign CC_2022[13.0.24.245]"));
}

// A folder whose "DocumentsSet/" fails as a full disk would.
class FailingFolder final : public QDX_OutFolder {
 public:
  void ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t) override {
    // Other sub folders run their processor on this same folder, so the objects pool goes through
    // and the error strikes when the walk is already under way.
    if (std::string(name) == "DocumentsSet/") ThrowFilterException("Write fault");
    processor.Process(*this);
  }
  void ProcessStream(QDX_OutStreamProcessor&, const std::type_info&, const char*, std::uint32_t) override {}
  void ProcessBundle(QDX_OutBundleProcessor&, const QDX_FieldsEnumerator&, const char*, std::uint32_t) override {}
  void Renumber(const std::uint32_t*, std::uint32_t) override {}
};

class BookWriterTest : public hosttest::HostFixture {
 protected:
  // The fixture keeps the reference, so the raw pointer handed to the book stays valid until
  // TearDown or the next call.
  IDocument* Document(host::Document& doc) {
    document = InterfacePtr<IDocument>(doc.GetDataBase(), doc.GetDataBase()->GetRootUID(), kIID_Document);
    return document.get();
  }
  std::vector<std::int16_t> States(host::Document& doc) {
    std::vector<std::int16_t> states;
    for (UID c : conditions) states.push_back(doc.Data().Get<host::ConditionRecord>(c)->state);
    return states;
  }
  void TearDown() override {
    document.reset();
    HostFixture::TearDown();
  }

  InterfacePtr<IDocument> document;
  std::vector<UID> conditions;
  std::vector<std::string> log;
  walktest::VectorOut privateData;
};

TEST_F(BookWriterTest, HiddenConditionsAreShownForTheWalkAndHiddenAgainAfterIt) {
  hosttest::DocumentBuilder b;
  // More conditions than a fixed table of 104 would hold.
  for (int i = 0; i < 110; ++i) {
    // Letter and digit together make each name unique: i = 0 gives CA0, i = 27 gives CB1 and i =
    // 109 gives CF4. Every third condition is hidden, 37 of 110, so setting them back to one
    // common state would not match the saved list.
    conditions.push_back(b.Condition(u"C" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                         static_cast<char16_t>(u'0' + i / 26),
                                     static_cast<std::int16_t>(i % 3 == 0 ? kConditionHidden : kConditionVisible)));
  }
  host::Document& doc = b.Open(session);
  const std::vector<std::int16_t> before = States(doc);

  QDX_Book_Out_Impl book(Document(doc), &privateData, 130);
  walktest::RecordingFolder folder(log, "Book/");
  book.ProcessFolder(folder);
  EXPECT_EQ(States(doc), before);
  // The objects pool opens the book and the strings map closes it. The book attributes are looked
  // up through that map, so they are written before it.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Book/ObjectsPool/#0", "Book/DocumentsSet/#0", "Book/DocumentsSet/#0Document[]/#0",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#0",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#0ThisStyleRef#0 = 32",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#0Attrs{}#0",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#1",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#1ThisStyleRef#0 = 37",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#1BaseStyleRef#0 = 32",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#1Attrs{}#0",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#2",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#2ThisStyleRef#0 = 38",
                     "Book/DocumentsSet/#0Document[]/#0StylesSet/#0StyleInfo[]/#2Attrs{}#0",
                     "Book/DocumentsSet/#0Document[]/#0TextVariablesSet/#0",
                     "Book/DocumentsSet/#0Document[]/#0StoriesSet/#0", "Book/DocumentsSet/#0Document[]/#1",
                     "Book/DocumentsSet/#0Document[]/#1Attrs{}#0", "Book/DocumentsSet/#0Document[]/#1StoriesSet/#0",
                     "Book/Attrs{}#0", "Book/StringsMap{}#0"}));
  EXPECT_EQ(privateData.bytes.size(), 44u);
  // Equal states before and after would also result if the conditions were never touched, so the
  // command log has to prove that they were shown in between.
  const auto shown = session.Events().Texts("command");
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [](const std::string& t) { return t.find("show the hidden conditional text") != t.npos; }),
            shown.end());
}

TEST_F(BookWriterTest, AFailedWalkStillRestoresTheConditions) {
  hosttest::DocumentBuilder b;
  conditions.push_back(b.Condition(u"Hidden", kConditionHidden));
  conditions.push_back(b.Condition(u"Shown", kConditionVisible));
  host::Document& doc = b.Open(session);

  QDX_Book_Out_Impl book(Document(doc), &privateData, 130);
  FailingFolder folder;
  // The exception must reach the caller as a FilterException, with the conditions already put
  // back. Private data stays empty, as the failure comes before it is written.
  EXPECT_THROW(book.ProcessFolder(folder), FilterException);
  EXPECT_EQ(States(doc), (std::vector<std::int16_t>{kConditionHidden, kConditionVisible}));
  EXPECT_TRUE(privateData.bytes.empty());
}

TEST_F(BookWriterTest, WithoutTheDocumentObjectNothingIsWritten) {
  hosttest::DocumentBuilder b;
  b.SwitchOff(b.Root(), kIID_DocumentObject);
  host::Document& doc = b.Open(session);
  QDX_Book_Out_Impl book(Document(doc), &privateData, 130);
  walktest::RecordingFolder folder(log, "Book/");
  book.ProcessFolder(folder);
  // Without that interface the documents set, the book attributes and the private data drop out
  // together; the objects pool and the strings map still appear.
  EXPECT_EQ(log, (std::vector<std::string>{"Book/ObjectsPool/#0", "Book/StringsMap{}#0"}));
  EXPECT_TRUE(privateData.bytes.empty());
}

TEST_F(BookWriterTest, BookmarksOfEveryLevelAreCollected) {
  hosttest::DocumentBuilder b;
  const UID d1 = b.HyperlinkDestination(u"one");
  const UID d2 = b.HyperlinkDestination(u"two");
  const UID top = b.Bookmark(u"Top", d1);
  b.Bookmark(u"Inner", d2, top);
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  std::map<std::uint32_t, QDX_BookmarkDest> map;
  // The map is keyed by destination, not by bookmark. An entry names the parent and the place
  // among its siblings, so Inner gets index 0 under Top although it is the second bookmark made.
  CollectBookmarks(map, db, db->GetRootRef());
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(d1).m_Parent, db->GetRootRef());
  EXPECT_EQ(map.at(d1).m_Index, 0u);
  EXPECT_EQ(map.at(d2).m_Parent, UIDRef(db, top));
  EXPECT_EQ(map.at(d2).m_Index, 0u);
}

}  // namespace

namespace {

class BookWriterSettingsTest : public hosttest::HostFixture {
 protected:
  void Settings(const std::string& options) {
    // Truncating drops the options of an earlier call. The temporary stream closes at the end of
    // the statement, so the file is complete before the plug-in path is set to the same folder.
    std::ofstream(settings.File("id.ini"), std::ios::trunc) << "[ID]\n[Options]\n" << options;
    session.SetPluginFile(PluginID(kSettingsPluginID), IDFile(settings.File("Dexport.pln")));
  }
  qdx_test::ScratchDir settings;
  std::vector<std::string> log;
  walktest::VectorOut privateData;
};

TEST_F(BookWriterSettingsTest, SkippedHiddenTextStaysHiddenAndIsNoted) {
  Settings("SkipHiddenConditionalText=1\n");
  hosttest::DocumentBuilder b;
  const UID hidden = b.Condition(u"Hidden", kConditionHidden);
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
  QDX_Book_Out_Impl book(document.get(), &privateData, 130);
  walktest::RecordingFolder folder(log, "Book/");
  book.ProcessFolder(folder);
  const char16_t* noted = book.Attrs().GetAttribute(u"skip_hidden_conditional_text", book.StringsMap());
  ASSERT_NE(noted, nullptr);
  EXPECT_EQ(std::u16string(noted), u"on");
  for (const std::string& t : session.Events().Texts("command")) {
    EXPECT_EQ(t.find("show the hidden conditional text"), std::string::npos) << t;
  }
  EXPECT_EQ(doc.Data().Get<host::ConditionRecord>(hidden)->state, kConditionHidden);
}

TEST_F(BookWriterSettingsTest, XMLTagsAreRemovedWhenAskedFor) {
  // The run without the key is the control: it shows that tags survive an export by default, so
  // their absence in the second run is due to the setting. Each pass rewrites the ini file and
  // opens a new document.
  for (const bool remove : {false, true}) {
    Settings(remove ? "DeleteXMLTags=1\n" : "");
    hosttest::DocumentBuilder b;
    const UID story = b.Story().Para(u"Tagged text", b.BasicParagraph());
    // The element covers Tagged, the first six characters, and gets a child of its own, so removal
    // must clear nested elements too.
    const UID element = b.XMLElement(u"title", story, 0, 6);
    b.XMLChild(element, u"word", 0, 3);
    host::Document& doc = b.Open(session);
    IDataBase* db = doc.GetDataBase();
    InterfacePtr<IDocument> document(db, db->GetRootUID(), kIID_Document);
    QDX_Book_Out_Impl book(document.get(), &privateData, 130);
    walktest::RecordingFolder folder(log, "Book/");
    book.ProcessFolder(folder);
    EXPECT_EQ(doc.Data().Root()->xml_elements.empty(), remove);
    EXPECT_EQ(book.Attrs().GetAttribute(u"skip_hidden_conditional_text", book.StringsMap()), nullptr);
  }
}

}  // namespace
