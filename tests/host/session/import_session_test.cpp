// What the import and the compare tool rely on in the session and of a
// document: a saved copy opened again (twice) gives new documents, the
// rename command, alert suppression, and the calls that change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/session/alerts.h"
#include "host/session/session.h"
#include "host/text/track_changes.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Gives each test a directory of its own and a builder already holding one story and one note, so
// saved copies have more than an empty document to carry.
class ImportSession : public hosttest::HostFixture {
 protected:
  // The process id keeps test programs that run at the same time out of each other's directory.
  ImportSession() : dir(std::filesystem::temp_directory_path() / ("qdxhost-import-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    auto s = b.Story();
    s.Para(u"text", b.BasicParagraph());
    // The story converts to its UID, which the tests use later to find the same story in an opened
    // document.
    story = s;
    b.Object(kClass_Note, NoteRecord{u"n", u"Ann", 1, 2});
  }
  ~ImportSession() override { std::filesystem::remove_all(dir); }
  InterfacePtr<IDocument> DocumentOf(Document& doc) {
    // The interface is asked of the root object, which is reached through the database and the
    // root's UID rather than through the Document itself.
    return InterfacePtr<IDocument>(doc.GetDataBase(), doc.Data().root, kIID_Document);
  }

  std::filesystem::path dir;
  hosttest::DocumentBuilder b;
  UID story = 0;
};

TEST_F(ImportSession, ASavedCopyOpenedTwiceGivesTwoNewDocumentsWithEqualUIDs) {
  Document& doc = session.NewDocument(b.Build(), u"A.indd");
  const IDFile file((dir / "a.indd").string());
  EXPECT_EQ(DocumentOf(doc)->SaveACopy(file), kSuccess);
  // The document keeps its own (no) file and stays open.
  EXPECT_TRUE(doc.File().IsEmpty());
  EXPECT_TRUE(session.IsOpen(&doc));

  Document* first = session.OpenDocument(file);
  Document* second = session.OpenDocument(file);
  ASSERT_TRUE(first && second);
  // Opening a file gives a new document each time, even while the one it was saved from, or an
  // earlier opening of it, is still open.
  EXPECT_NE(first, &doc);
  EXPECT_NE(first, second);
  EXPECT_NE(first->GetDataBase(), second->GetDataBase());
  // Compares the whole data, UIDs included, so an opened copy can be addressed with the UIDs of
  // the original.
  EXPECT_EQ(first->Data(), doc.Data());
  EXPECT_EQ(second->Data(), doc.Data());
  // A change in one is not in the other.
  InterfacePtr<IDocument>(DocumentOf(*first))->SetName(PMString(u"B.indd"));
  // The builder's UID finds the story here because opening keeps UIDs.
  first->Edit().Get<StoryRecord>(story)->text += u"x";
  EXPECT_NE(first->Data(), second->Data());
  // Closing never saves.
  EXPECT_EQ(session.CloseDocument(*first), kSuccess);
  // The first copy was renamed and its text changed before it was closed. A third opening that
  // equals the original shows that none of this reached the file.
  Document* third = session.OpenDocument(file);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Data(), doc.Data());
}

TEST_F(ImportSession, RenamingIsACommandThatCanFail) {
  Document& doc = session.NewDocument(b.Build(), u"A.indd");
  InterfacePtr<IDocument> document = DocumentOf(doc);
  document->SetName(PMString(u"Container.indd"));
  PMString name;
  document->GetName(name);
  EXPECT_EQ(name, PMString(u"Container.indd"));
  EXPECT_EQ(session.Events().Texts("command").back(), "rename A.indd to Container.indd");

  // Fails one rename, lets none through before it, and reports error 4.
  session.Faults().FailCommand(kClass_SetDocumentNameCmd, 1, 0, 4);
  document->SetName(PMString(u"Other.indd"));
  document->GetName(name);
  EXPECT_EQ(name, PMString(u"Container.indd"));
  // The failure is read from the global error code; the name left at "Container.indd" shows that
  // the edit did not happen.
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 4);
}

TEST_F(ImportSession, SuppressedAlertsAreLoggedAndAnsweredWithTheirDefault) {
  session.SetAlertsSuppressed(true);
  // Button 2 is the default and 0 stands where a cancel button would be given, so the answer is 2
  // and not simply the first button.
  EXPECT_EQ(CAlert::ModalAlert(PMString("Go on?"), PMString("Yes"), PMString("No"), PMString(), 2, 0), 2);
  EXPECT_EQ(CAlert::InformationAlert(PMString("Done")), 1);
  EXPECT_TRUE(session.Alerts().empty());  // neither shown nor asked
  EXPECT_EQ(session.Events().Texts("alert"),
            (std::vector<std::string>{"suppressed modal: Go on? [answer 2]", "suppressed information: Done [answer 1]"}));
  session.SetAlertsSuppressed(false);
  answers.ExpectAlert(AlertKind::kInformation, u"Shown");
  EXPECT_EQ(CAlert::InformationAlert(PMString("Shown")), 1);
  // With suppression lifted the script is asked again. The count is 1, not 3, because the two
  // suppressed alerts were logged as events but not recorded here.
  EXPECT_EQ(session.Alerts().size(), 1u);
}

TEST_F(ImportSession, TheCallsWhoseEffectIsUnknownChangeNothingAndAreLogged) {
  Document& doc = b.Open(session);
  // A copy taken before the calls, so the comparison below covers the whole document and not just
  // the story.
  const DocumentData kept = doc.Data();
  InterfacePtr<ITrackChangesSwitch> placed(doc.GetDataBase(), story, kIID_TrackChangesSwitch);
  placed->SetTrackChanges(0);  // tracking is off already
  placed->SetSecondValue(0);
  doc.GetDataBase()->TouchUID(story);
  EXPECT_EQ(doc.Data(), kept);
  EXPECT_FALSE(doc.IsModified());
  // The two setter calls leave one entry of this kind between them; the list is compared whole, so
  // a second entry would fail the test.
  EXPECT_EQ(session.Events().Texts("text"),
            std::vector<std::string>{"story " + std::to_string(story) + ": 0xA41D value 0 changes nothing"});
  EXPECT_EQ(session.Events().Texts("database"),
            std::vector<std::string>{"UID " + std::to_string(story) + " touched: nothing changes"});
}

}  // namespace
