// Where the document copy is saved relative to the walk, and the export's
// paths around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "container/ole_storage.h"
#include "container/ole_stream.h"
#include "export/walk/qdx_book_out_impl.h"
#include "export/walk/quillon_text_export.h"
#include "tests/export/walk/export_test_support.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using walktest::ExportDocument;

// "Hello world" with the deletion of "Hello " tracked and not accepted.
hosttest::DocumentBuilder WithTrackedChanges() {
  // Ends up as one page and one story with a single tracked change; nothing is opened here, so
  // each test calls Open on the returned builder and gets a document of its own.
  hosttest::DocumentBuilder b;
  b.Page(b.Spread(), PMRect(0, 0, 600, 800));
  // The range from 0 to 6 takes in the five letters and the space, so accepting the deletion
  // leaves "world", which reads "world\r" in the embedded story.
  b.Story().Para(u"Hello world", b.BasicParagraph()).Change(host::ChangeKind::kDelete, 0, 6);
  return b;
}

// Gives the position of the first event whose text contains part, so two results can be compared
// to see which happened earlier.
std::ptrdiff_t IndexOf(const std::vector<host::HostEvent>& events, const std::string& part) {
  const auto it = std::find_if(events.begin(), events.end(),
                               [&](const host::HostEvent& e) { return e.text.find(part) != std::string::npos; });
  // A missing event gives -1, which is smaller than every real position. A less-than check alone
  // therefore does not show that its left event happened, and a test that depends on that checks
  // for >= 0 first.
  return it == events.end() ? -1 : it - events.begin();
}

// The story text of the document embedded in the container.
std::u16string EmbeddedStoryText(host::Session& session, const walktest::TempFolder& temp, const std::string& qdx) {
  // The text is reached in three steps: the compressed stream is read out of the container,
  // inflated into a file of its own, and that file is opened as a document in the same session.
  std::vector<unsigned char> deflated;
  {
    // The inner scope closes the stream, the storage and the file, in that order, before the bytes
    // are used further.
    OLEStorage file(qdx.c_str(), kOleReadMode, nullptr);
    OLEStorage priv(file, u"QuillonPluginPrivateData", kOleReadMode);
    OLEStream stream(priv, u"InDesignDocument", kOleReadMode);
    deflated.resize(stream.GetSize());
    stream.Read(deflated.data(), static_cast<std::uint32_t>(deflated.size()));
  }
  walktest::PutFile(temp.File("deflated"), std::string(deflated.begin(), deflated.end()));
  // The paths travel as program arguments, so they need no quoting inside the script: sys.argv[1]
  // is the compressed input and sys.argv[2] the document to write.
  const auto py = cfbtest::RunProgram({"/usr/bin/python3", "-c",
                                       "import sys, zlib\n"
                                       "open(sys.argv[2], 'wb').write(zlib.decompress(open(sys.argv[1], 'rb').read()))\n",
                                       temp.File("deflated"), temp.File("embedded.indd")});
  EXPECT_EQ(py.status, 0) << py.err;
  // A failed inflation is only an EXPECT, so control still arrives here. Failures to open or to
  // find the story come back as marker texts, which then show up in the caller's comparison.
  host::Document* copy = session.OpenDocument(IDFile(temp.File("embedded.indd")));
  if (!copy) return u"<cannot open>";
  const host::StoryRecord* story = copy->Data().Get<host::StoryRecord>(copy->Data().Root()->stories.at(0));
  return story ? story->text.ToUtf16() : u"<no story>";
}

class ExportOrderTest : public hosttest::HostFixture {
 protected:
  // Writes the given lines below an [Options] heading and names a plug-in path in the same folder.
  // Dexport.pln itself is not created; each call replaces the earlier id.ini.
  void Settings(const std::string& options) {
    walktest::PutFile(settings.File("id.ini"), "[Options]\n" + options);
    session.SetPluginFile(PluginID(kSettingsPluginID), IDFile(settings.File("Dexport.pln")));
  }
  qdx_test::ScratchDir settings;  // before temp, outside the temporary folder
  walktest::TempFolder temp;
};

TEST_F(ExportOrderTest, WithoutTrackedChangesTheCopyIsSavedBeforeTheWalk) {
  hosttest::DocumentBuilder b;
  b.Page(b.Spread(), PMRect(0, 0, 600, 800));
  b.Story().Para(u"Hello world", b.BasicParagraph());
  host::Document& doc = b.Open(session);
  ASSERT_TRUE(ExportDocument(doc, temp.File("out.qdx")).ok);
  const auto& events = session.Events().Events();
  const auto saved = IndexOf(events, "saved a copy of");
  const auto walked = IndexOf(events, "show the hidden conditional text");
  // Both events must exist before their order means anything, because -1 for the saved copy would
  // pass the comparison below.
  ASSERT_GE(saved, 0);
  ASSERT_GE(walked, 0);
  EXPECT_LT(saved, walked);
}

TEST_F(ExportOrderTest, TrackedChangesWithoutEitherSettingWarnAfterTheWalk) {
  host::Document& doc = WithTrackedChanges().Open(session);
  // The alert has to be announced before the export runs, since it is raised during it.
  answers.ExpectAlert(host::AlertKind::kWarning,
                      u"Warning. QDX might not be correct.\nThere are track changes that are not yet accepted.\n"
                      u"Please accept all changes before creating QDX.\n\nFile:  Test.indd");
  const std::string qdx = temp.File("out.qdx");
  ASSERT_TRUE(ExportDocument(doc, qdx).ok);
  const auto& events = session.Events().Events();
  EXPECT_LT(IndexOf(events, "saved a copy of"), IndexOf(events, "show the hidden conditional text"));
  // Together with the line above this fixes the sequence: copy saved, text walked, warning shown.
  // The embedded story therefore still has the deleted words.
  EXPECT_GT(IndexOf(events, "Please accept all changes"), IndexOf(events, "show the hidden conditional text"));
  if (!cfbtest::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  EXPECT_EQ(EmbeddedStoryText(session, temp, qdx), u"Hello world\r");
}

TEST_F(ExportOrderTest, AcceptedChangesAreInTheCopySavedAfterTheWalk) {
  for (const std::string setting : {"SilentMode=1\n", "AcceptAllTrackChanges=1\n"}) {
    SCOPED_TRACE(setting);
    Settings(setting);
    // Accepting the changes alters the document, so each setting gets a newly built one.
    host::Document& doc = WithTrackedChanges().Open(session);
    // IndexOf finds the first match, so events left from the previous setting would otherwise be
    // taken for those of this export.
    session.Events().Clear();
    const std::string qdx = temp.File("out.qdx");
    ASSERT_TRUE(ExportDocument(doc, qdx).ok);
    const auto& events = session.Events().Events();
    EXPECT_LT(IndexOf(events, "accept the tracked deletion"), IndexOf(events, "saved a copy of"));
    EXPECT_LT(IndexOf(events, "show the hidden conditional text"), IndexOf(events, "saved a copy of"));
    EXPECT_EQ(IndexOf(events, "Please accept all changes"), -1);
    if (!cfbtest::HaveProgram("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    EXPECT_EQ(EmbeddedStoryText(session, temp, qdx), u"world\r");
  }
}

// An answer provider that breaks the walk with a foreign exception.
struct ThrowingAnswers final : host::AnswerProvider {
  // The tracked changes raise a warning when neither setting is given, and asking for its answer
  // is what throws.
  std::int16_t AnswerAlert(const host::AlertRequest&) override { throw std::runtime_error("no answer"); }
};

TEST_F(ExportOrderTest, AForeignExceptionPassesAndLeavesNoTemporaryFile) {
  // No settings are written here, so the export gets as far as the warning, which comes after the
  // copy was saved. The exception thus arrives when there is temporary work to clear up.
  host::Document& doc = WithTrackedChanges().Open(session);
  ThrowingAnswers throwing;
  session.SetAnswerProvider(&throwing);
  const std::string qdx = temp.File("out.qdx");
  EXPECT_THROW(ExportDocument(doc, qdx), std::runtime_error);
  // The provider is a local of this test while the session belongs to the fixture, so the session
  // must stop pointing at it before it goes.
  session.SetAnswerProvider(&answers);
  EXPECT_EQ(temp.TempFiles(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(qdx));
}

// A temporary folder whose path is long and not ASCII.
class LongTempPathTest : public hosttest::HostFixture {
 protected:
  // The three folder names take 60, 116 and 106 bytes in UTF-8, each below the usual limit of 255
  // for one name, while together with their separators they come to 284 bytes before the scratch
  // folder's own path is added.
  walktest::TempFolder temp{std::string(60, 'x') + "/\u00e9\u00e8\u00ea\u00eb\u00e9\u00e8\u00ea\u00eb" +
                            std::string(100, 'y') + "/\u6587\u66f8" + std::string(100, 'z')};
};

TEST_F(LongTempPathTest, TheExportWorksInIt) {
  hosttest::DocumentBuilder b;
  b.Page(b.Spread(), PMRect(0, 0, 600, 800));
  host::Document& doc = b.Open(session);
  const auto r = ExportDocument(doc, temp.File("out.qdx"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(temp.TempFileCount(), 0u);
  // The export delivers its result twice, to the memory stream and to the target file, and both
  // must hold the same bytes.
  EXPECT_EQ(*r.stream, walktest::FileBytes(temp.File("out.qdx")));
}

}  // namespace
