// The folder-tree export as a user runs it (action +0x04, dialog 760, OK) over
// a sandbox tree: sub-folders mirrored one level deep, the overwrite
// answers, 300 documents, a cancel through the progress bar, the closing
// alert with and without failures; every source stays byte for byte, no
// temporary file is left and nothing is written outside the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "host/core/class_ids.h"
#include "host/document/document_file.h"
#include "tests/export/front/batch_support.h"
#include "tests/support/document_builder.h"

namespace {

using namespace batchtest;

// Each test builds a source tree, queues the answers to the dialog and the alerts it expects, runs
// the action and then reads the result back from disk. Export fixes the order: everything is
// queued before Run, because the answers are used up while the action runs. Tree maps relative
// paths to bytes, so comparing two of its results finds added, lost and changed files at once. The
// session's alert list and event log show what the user would have seen.
const char* const kFinished = "The export has finished.";

// A missing file gives an empty string, which is neither "old" nor a container, so both kinds of
// check treat it as not there.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small document file, made once.
const std::string& DocumentBytes() {
  // Built on the first call and kept for the process, so even the test with 300 documents builds
  // it only once.
  static const std::string bytes = [] {
    hosttest::DocumentBuilder b;
    const UID body = b.ParagraphStyle(u"Body").Uid();
    b.Story().Para(u"Hello folder", body);
    return host::WriteDocument(b.Build());
  }();
  return bytes;
}

// Every file under root, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  // Iterating over a missing folder would throw. A target that was never made therefore counts as
  // an empty tree.
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Only regular files are entered. An empty folder leaves no trace in the map and has to be
    // checked with fs::exists.
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = Bytes(e.path());
  }
  return files;
}

// A search backwards from position 0 can match only at the start, so this is a prefix test. An
// empty or shorter string gives false.
bool IsContainer(const std::string& bytes) { return bytes.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0; }

class FolderExport : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    source = dir / "docs";
    target = dir / "out";
    // Only the source is made here. The target is left to the run, or to a test that wants old
    // containers in it.
    fs::create_directories(source);
  }
  // The temporary stream is closed at the end of its statement, so the bytes are on disk before
  // the run starts.
  void Doc(const std::string& relative) {
    fs::create_directories((source / relative).parent_path());
    std::ofstream(source / relative, std::ios::binary) << DocumentBytes();
  }
  // Action +0x04: the dialog with both folders typed and OK; then what follows.
  void Export(const std::function<void()>& then) {
    answers.ExpectDialog(760, {DialogAct::Type(kFirstBox, U16(source.string())),
                               DialogAct::Type(kSecondBox, U16(target.string())), DialogAct::Press(kOkButton)});
    // The callback queues the alerts after the dialog and before the run, in the order they will
    // appear. A failed ASSERT on Run leaves only this helper, and the test goes on.
    then();
    ASSERT_TRUE(Run(0x04));
  }
  // The text needs to be only a part of the alert: one test below expects the line on unopened
  // files while the same message also names a failed export.
  void ExpectFinished(const std::string& extra = "") {
    answers.ExpectAlert(host::AlertKind::kModal, U16(std::string(kFinished) + extra));
  }
  // What a run may change: the target, and the registry file.
  void ExpectOnlyTargetWritten(const std::map<std::string, std::string>& sourcesBefore) {
    EXPECT_EQ(Tree(source), sourcesBefore);
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "temporary files are left";
    // Looks at the top level of the sandbox only, where any name besides these four is a stray
    // file or folder.
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "docs" || name == "out" || name == "tmp" || name == "registry") << name;
    }
  }
  // The list must not be empty, so call this only after a run that has shown an alert.
  const host::ShownAlert& LastAlert() { return session.Alerts().back(); }
  fs::path source, target;
};

TEST_F(FolderExport, DocumentsOfTheFolderAndItsSubFoldersOneLevelDeepGoToTheMirroredTarget) {
  Doc("a.indd");
  // Only the last extension is replaced: issue.2.indd becomes issue.2.qdx, not issue.qdx.
  Doc("issue.2.indd");
  Doc("Chapter/c.indd");
  // Two levels down, so it must be missing from the target, and no error is reported for it.
  Doc("Chapter/Deep/d.indd");
  fs::create_directories(source / "Empty");
  std::ofstream(source / "notes.txt") << "not a document";
  fs::create_directories(source / "folder.indd");  // a folder is not a document
  const auto before = Tree(source);
  Export([&] { ExpectFinished(); });

  const auto out = Tree(target);
  std::set<std::string> names;
  for (const auto& [name, bytes] : out) {
    names.insert(name);
    EXPECT_TRUE(IsContainer(bytes)) << name;
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.qdx", "issue.2.qdx", "Chapter/c.qdx"}));
  EXPECT_FALSE(fs::exists(target / "Empty")) << "a target folder is made only for a folder with documents";
  EXPECT_EQ(LastAlert().request.message, PMString(kFinished));
  EXPECT_EQ(LastAlert().request.buttons, std::vector<PMString>{PMString("OK")});
  ExpectOnlyTargetWritten(before);
  // One progress bar per folder, the task texts as the user reads them.
  const auto progress = session.Events().Texts("progress");
  // Numbering starts again in each folder: the two documents at the top count to 2, and the one in
  // Chapter is 1/1. The document in Deep is in neither count.
  EXPECT_NE(std::find(progress.begin(), progress.end(), "task: Exporting file 1/2 a.indd"), progress.end());
  EXPECT_NE(std::find(progress.begin(), progress.end(), "task: Exporting file 1/1 c.indd"), progress.end());
}

TEST_F(FolderExport, TheOverwriteAnswersDecideWhatIsReplaced) {
  // runs tells whether the export goes on after the answer, and replaces whether existing
  // containers are overwritten. Answer 2 runs without replacing: b.qdx is new and gets written,
  // while a.qdx keeps its old bytes.
  struct Case {
    std::int16_t answer;
    bool runs;
    bool replaces;
  };
  for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{3, false, false}, Case{4, false, false}}) {
    fs::remove_all(source);
    fs::remove_all(target);
    Doc("a.indd");
    Doc("b.indd");
    Doc("Chapter/c.indd");
    fs::create_directories(target / "Chapter");
    std::ofstream(target / "a.qdx") << "old";
    std::ofstream(target / "Chapter" / "c.qdx") << "old";
    // All rounds share one session, so the list is emptied to make entry 0 this round's prompt.
    session.Alerts().clear();
    Export([&] {
      answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", c.answer);
      if (c.runs) ExpectFinished();
    });
    SCOPED_TRACE(c.answer);
    const host::AlertRequest& prompt = session.Alerts().at(0).request;
    EXPECT_EQ(prompt.buttons, (std::vector<PMString>{PMString("Yes"), PMString("No"), PMString("Cancel")}));
    // The prompt has three buttons but names 4 as its cancel value, which is why 4 is tried as an
    // answer too and must act like 3.
    EXPECT_EQ(prompt.cancelButton, 4);
    // Old containers lie in two folders, yet there is one prompt for the whole run. The second
    // alert, if the run goes on, is the closing one.
    EXPECT_EQ(session.Alerts().size(), c.runs ? 2u : 1u);
    EXPECT_EQ(Bytes(target / "a.qdx") == "old", !c.replaces);
    EXPECT_EQ(Bytes(target / "Chapter" / "c.qdx") == "old", !c.replaces);
    EXPECT_EQ(fs::exists(target / "b.qdx"), c.runs);
  }
}

TEST_F(FolderExport, ContainersOnlyInASubFolderTheRunWritesIntoAreAskedAbout) {
  Doc("Chapter/c.indd");
  fs::create_directories(target / "Chapter");
  fs::create_directories(target / "Other");
  // The source has no folder Other, so nothing will be written there.
  std::ofstream(target / "Other" / "x.qdx") << "not written into: no prompt for it";
  std::ofstream(target / "Chapter" / "c.qdx") << "old";
  Export([&] { answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", 2); ExpectFinished(); });
  EXPECT_EQ(Bytes(target / "Chapter" / "c.qdx"), "old");
}

TEST_F(FolderExport, AFolderNamedLikeAContainerDoesNotHideTheContainersBesideIt) {
  Doc("b.indd");
  fs::create_directories(target / "a.qdx");  // found first
  std::ofstream(target / "b.qdx") << "old";
  Export([&] { answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", 2); ExpectFinished(); });
  EXPECT_EQ(Bytes(target / "b.qdx"), "old");

  // Only such a folder: nothing to ask about.
  fs::remove(target / "b.qdx");
  session.Alerts().clear();
  Export([&] { ExpectFinished(); });
  // The single alert is the closing one. The folder a.qdx is still there, but it did not cause a
  // prompt.
  EXPECT_EQ(session.Alerts().size(), 1u);
  EXPECT_TRUE(IsContainer(Bytes(target / "b.qdx")));
}

TEST_F(FolderExport, ThreeHundredDocumentsAreAllExported) {
  // Counting from 1000 gives names of equal length, d1000 to d1299, so order by name is also order
  // by number.
  for (int n = 0; n < 300; ++n) Doc("d" + std::to_string(1000 + n) + ".indd");
  const auto before = Tree(source);
  Export([&] { ExpectFinished(); });
  EXPECT_EQ(Tree(target).size(), 300u);
  const auto progress = session.Events().Texts("progress");
  EXPECT_NE(std::find(progress.begin(), progress.end(), "position 300 of 300"), progress.end());
  ExpectOnlyTargetWritten(before);
}

TEST_F(FolderExport, CancellingTheProgressStopsItsFolderAndTheAlertSaysSo) {
  for (int n = 1; n <= 5; ++n) Doc("a" + std::to_string(n) + ".indd");
  Doc("Chapter/c.indd");
  // Asked once before the first document and after each: the fourth answer cancels, after three documents.
  answers.CancelProgressAfter(3);
  Export([&] { ExpectFinished("\nThe run was cancelled"); });
  EXPECT_EQ(Tree(target).size(), 3u);
  EXPECT_TRUE(fs::exists(target / "a3.qdx"));
  EXPECT_FALSE(fs::exists(target / "a4.qdx"));
  // Chapter comes after the top folder, and the cancel keeps it from being exported as well.
  EXPECT_FALSE(fs::exists(target / "Chapter" / "c.qdx"));
}

TEST_F(FolderExport, TheClosingAlertNamesEveryDocumentThatCouldNotBeOpenedOrExported) {
  Doc("a.indd");
  Doc("b.indd");
  Doc("Chapter/c.indd");
  // The text breaks off where a value should follow, so the file has a document's name but cannot
  // be opened.
  std::ofstream(source / "broken.indd") << "{\"format\": \"qdxhost-document\", \"version\": 1, \"root\": ";
  // The second save of a document copy fails: b.indd (a.indd, b.indd, broken.indd, then Chapter).
  session.Faults().FailCommand(kClass_SaveACopyCmd, 1, 1);
  const auto before = Tree(source);
  // Only the line on unopened files is matched here. The line on the failed export stands in the
  // same alert and is searched for below.
  Export([&] { ExpectFinished("\n1 file could not be opened: broken.indd."); });
  const std::string text = LastAlert().request.message.GetPlatformString();
  EXPECT_NE(text.find("1 document could not be exported: b.indd: The document could not be saved for the container."),
            std::string::npos)
      << text;
  EXPECT_TRUE(fs::exists(target / "a.qdx"));
  EXPECT_FALSE(fs::exists(target / "b.qdx"));
  // Chapter comes after both failures, so its container shows that neither of them ended the run.
  EXPECT_TRUE(fs::exists(target / "Chapter" / "c.qdx"));
  ExpectOnlyTargetWritten(before);
  EXPECT_TRUE(session.Documents().empty()) << "every document opened is closed";
}

// With SilentMode set the run shows no closing alert, also with a failure.
class SilentFolderExport : public FolderExport {
 protected:
  // Set in the constructor because gtest runs it before SetUp. The test then loads its own copy of
  // the plug-in.
  SilentFolderExport() { loadInstalled = false; }
};

TEST_F(SilentFolderExport, ShowsNoClosingAlert) {
  const fs::path plugins = dir / "plugins";
  fs::create_directories(plugins);
  for (const char* f : {"Dexport.pln", "Dexport.pln.rsrc", "idSpecFonts.map"})
    fs::copy_file(fs::path(QDX_PLUGINS_DIR) / f, plugins / f);
  // Settings have to be in place before LoadFolder. They are written into a copy of the folder so
  // that the installed id.ini stays untouched.
  std::ofstream(plugins / "id.ini") << "[ID]\nSetUniqueID=0\n[Options]\nextendedInterface=0\nSilentMode=1\n";
  ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(plugins.string()).empty());
  Doc("a.indd");
  // One document fails to open, so the silence is shown for a run with a failure and not just for
  // a smooth one.
  std::ofstream(source / "broken.indd") << "{";
  Export([] {});
  EXPECT_TRUE(session.Alerts().empty());
  EXPECT_TRUE(IsContainer(Bytes(target / "a.qdx")));
}

TEST_F(FolderExport, AnEmptyOrMissingSourceFolderGivesAnEmptyRun) {
  fs::remove_all(source);
  // A source that does not exist is no error: the usual closing text appears and no target folder
  // is made.
  Export([&] { ExpectFinished(); });
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
