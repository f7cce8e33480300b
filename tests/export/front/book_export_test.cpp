// The book export as a user runs it: action +0x03, the select-type dialog
// (720), the book-target dialogs (730 containers, 740 PDF, 750 both), the
// overwrite prompts, the progress and the closing alert; over a book of
// three documents, one damaged and two of the same file name in different
// folders. Containers are read back by the container reader, PDFs by
// pdftotext; the PDF preferences are as before, every source byte for byte,
// no temporary file is left, no document is left open and no reference held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "export/front/book_export.h"
#include "host/books/book_file.h"
#include "host/books/books.h"
#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/pdf/pdf_command.h"
#include "host/text/text_edit.h"
#include "tests/export/front/batch_support.h"
#include "tests/support/document_builder.h"
#include "tools/qdxhost/container_summary.h"

namespace {

using namespace batchtest;

// The closing alert starts with this sentence and the failures follow it. FinishAlerts relies on
// that position to tell closing alerts from prompts.
const char* const kFinished = "The export has finished.";
constexpr std::uint32_t kQDXBox = P + 0x04;
constexpr std::uint32_t kPDFBox = P + 0x05;
constexpr std::uint32_t kAbout = P + 0x01;

// Read in binary, so comparisons are byte for byte. A file that is missing gives an empty string,
// which a check against "old" then reports as a difference.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One page with one frame of one paragraph: the export and the PDF both see its text.
std::string DocumentBytes(const std::u16string& text) {
  // The frame stands 72 in from each edge of the page: 612 - 72 = 540 and 792 - 72 = 720.
  hosttest::DocumentBuilder b;
  const UID page = b.Page(b.Spread(), PMRect(0, 0, 612, 792));
  const UID body = b.ParagraphStyle(u"Body").Uid();
  const UID story = b.Story().Para(text, body).Uid();
  b.Frame(story, page, PMRect(72, 72, 540, 720), {}, b.Layer(u"Text"));
  return host::WriteDocument(b.Build());
}

// Maps each regular file's path relative to root to its contents, so comparing two trees finds
// added, removed, renamed and changed files at once. A root that does not exist gives an empty
// map, and empty folders do not show.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = Bytes(e.path());
  }
  return files;
}

// The path is quoted for the shell because of names like "ch (2).pdf"; it must hold no single
// quote itself. The tool's messages are dropped, so if it fails the text is empty and the caller's
// search for words fails.
std::string PdfText(const fs::path& pdf) {
  const std::string command = "pdftotext '" + pdf.string() + "' - 2>/dev/null";
  std::string text;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    ::pclose(p);
  }
  return text;
}

// The container's text runs hold the document's text as UTF-16.
bool ContainerHolds(const fs::path& qdx, const std::string& ascii) {
  // Builds the little-endian UTF-16 bytes by hand: "Al" becomes 41 00 6C 00. This holds for ASCII
  // text, which is what the callers pass.
  std::string utf16;
  for (char c : ascii) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  return Bytes(qdx).find(utf16) != std::string::npos;
}

// A snapshot of the stored preferences a PDF export could disturb. The two view fields are indexes
// 0 and 1 of the same preference. The defaulted comparison lets EXPECT_EQ check them together.
struct Preferences {
  std::int32_t exportPrefs, printPrefs, view0, view1;
  bool operator==(const Preferences&) const = default;
};

class BookExport : public BatchFixture {
 protected:
  void SetUp() override {
    // The base comes first: it makes the sandbox folder and points the registry at a file inside
    // it. SetValue before that would write elsewhere, and the paths below would have no root.
    BatchFixture::SetUp();
    source = dir / "src";
    target = dir / "out";
    pdfTarget = dir / "pdf";
    // Both folders have to exist, since the target dialogs check them on OK. With the two values
    // stored below, a test can press OK without typing a folder.
    fs::create_directories(target);
    fs::create_directories(pdfTarget);
    SetValue(u"TargetQDXPath", U16(target.string()));
    SetValue(u"TargetPDFPath", U16(pdfTarget.string()));
  }
  void TearDown() override {
    EXPECT_TRUE(session.Documents().empty()) << "a document is left open";
    BatchFixture::TearDown();
  }
  void Doc(const std::string& relative, const std::string& bytes) {
    fs::create_directories((source / relative).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the document is
    // complete on disk before a book refers to it.
    std::ofstream(source / relative, std::ios::binary) << bytes;
  }
  // The three documents: Alpha/ch.indd, Beta/ch.indd (same file name) and a damaged one between them.
  void ThreeDocuments(const std::string& bookName = "Manual.indb") {
    Doc("Alpha/ch.indd", DocumentBytes(u"Alpha chapter text"));
    // The text breaks off after "root", so it begins like a document but cannot be read as one.
    // Its place between the two good ones shows that the run goes on after a failure.
    Doc("broken.indd", "{\"format\": \"qdxhost-document\", \"version\": 1, \"root\": ");
    Doc("Beta/ch.indd", DocumentBytes(u"Beta chapter text"));
    OpenBook(bookName, {"Alpha/ch.indd", "broken.indd", "Beta/ch.indd"});
  }
  void OpenBook(const std::string& name, const std::vector<std::string>& documents) {
    std::vector<std::string> paths;
    for (const std::string& d : documents) paths.push_back((source / d).string());
    // A book opened with an empty list has had no Doc call before it, so the source folder may not
    // exist yet.
    fs::create_directories(source);
    book = source / name;
    host::WriteBookFile(book.string(), paths);
    ASSERT_TRUE(session.Part<host::BookManager>().Open(IDFile(book.string())));
  }
  Preferences Prefs() {
    auto& p = session.Part<host::PreferenceStore>();
    return {p.Get(kIID_PDFExportPrefs, 0), p.Get(kIID_PDFPrintPrefs, 0), p.Get(kIID_PDFViewPrefs, 0),
            p.Get(kIID_PDFViewPrefs, 1)};
  }
  void SetPrefs(const Preferences& v) {
    auto& p = session.Part<host::PreferenceStore>();
    p.Set(kIID_PDFExportPrefs, 0, v.exportPrefs);
    p.Set(kIID_PDFPrintPrefs, 0, v.printPrefs);
    p.Set(kIID_PDFViewPrefs, 0, v.view0);
    p.Set(kIID_PDFViewPrefs, 1, v.view1);
  }
  // Action +0x03: 720 with the ticks, then the target dialog with OK; then what follows.
  void ExportBook(bool qdx, bool pdf, const std::function<void()>& then) {
    // The ticks are set explicitly because both boxes come up ticked each time; a half that is not
    // wanted has to be unticked.
    answers.ExpectDialog(720, {DialogAct::Check(kQDXBox, qdx), DialogAct::Check(kPDFBox, pdf), DialogAct::Press(kOkButton)});
    // At least one of qdx and pdf must be true. With neither, this would pick 740 although dialog
    // 720 then opens no target dialog, and the script would wait for a dialog that does not come.
    const std::int32_t next = qdx && pdf ? 750 : qdx ? 730 : 740;
    answers.ExpectDialog(next, {DialogAct::Press(kOkButton)});
    // The prompts and alerts have to be queued before the action starts, because the run uses them
    // up while Run is still on the stack.
    then();
    ASSERT_TRUE(Run(0x03));
  }
  // The text need only occur within the alert. A test passing a failure sentence thus checks that
  // sentence, not the opening one.
  void ExpectFinished(const std::string& containing = kFinished) {
    answers.ExpectAlert(host::AlertKind::kModal, U16(containing));
  }
  // Counts over the session's whole event log, which is not emptied between runs. A test with
  // several runs takes the count before and subtracts it.
  std::size_t Signals() {
    const auto texts = session.Events().Texts("signal");
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), "raise 0xB4F00"));
  }
  std::size_t FinishAlerts() {
    std::size_t n = 0;
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the alert begins with the sentence.
    for (const std::string& t : AlertTexts()) n += t.rfind(kFinished, 0) == 0 ? 1u : 0u;
    return n;
  }
  const std::string LastAlertText() { return session.Alerts().back().request.message.GetPlatformString(); }
  // Checks that a run wrote nothing besides its targets. The temporary folder is watched because
  // TMPDIR points there during a test. A test that puts further folders into the sandbox, such as
  // "other" or "plugins", cannot use this without adding them to the list below.
  void ExpectOnlyTargetsWritten(const std::map<std::string, std::string>& sourcesBefore) {
    EXPECT_EQ(Tree(source), sourcesBefore);
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "temporary files are left";
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "src" || name == "out" || name == "pdf" || name == "tmp" || name == "registry") << name;
    }
  }
  fs::path source, target, pdfTarget, book;
};

// --- The select-type dialog ---

TEST_F(BookExport, TheTicksOpenTheirTargetDialogAndBothBoxesAreTickedEachTime) {
  // An empty book will do, since each target dialog here is cancelled before an export could
  // start.
  OpenBook("Manual.indb", {});
  struct Case {
    bool qdx, pdf;
    std::int32_t opens;  // 0: none
  };
  // The order of the rows also shows that ticks are not carried over: the third run follows one
  // that left PDF unticked, the fourth one that left QDX unticked, and both must open with the two
  // boxes ticked.
  for (const Case c : {Case{true, true, 750}, Case{true, false, 730}, Case{false, true, 740}, Case{false, false, 0}}) {
    SCOPED_TRACE(c.opens);
    answers.seen.clear();
    answers.ExpectDialog(720, {DialogAct::Check(kQDXBox, c.qdx), DialogAct::Check(kPDFBox, c.pdf),
                               DialogAct::Press(kOkButton)});
    // Cancel at the target dialog: nothing runs.
    if (c.opens != 0) answers.ExpectDialog(c.opens, {DialogAct::Press(kCancelButton)});
    ASSERT_TRUE(Run(0x03));
    // Three acts in 720 record three states, and the Cancel in the target dialog adds a fourth.
    ASSERT_EQ(answers.seen.size(), c.opens != 0 ? 4u : 3u);
    // State 2 is a ticked box. The first state was recorded before the Check acts, so it shows
    // what the dialog itself set.
    EXPECT_EQ(Widget(answers.seen[0], kQDXBox).state, 2);
    EXPECT_EQ(Widget(answers.seen[0], kPDFBox).state, 2);
    if (c.opens != 0) {
      EXPECT_EQ(answers.seen.back().id, c.opens);
    }
  }
  EXPECT_TRUE(session.Alerts().empty());
  // Every OK of 720 beeps: the host applies the dialog before it closes.
  EXPECT_EQ(session.Events().Texts("beep").size(), 4u);
}

TEST_F(BookExport, TheSelectTypeDialogsAboutButtonAndCancel) {
  OpenBook("Manual.indb", {});
  // The About alert does not end the dialog: it must still be there to take the Cancel.
  answers.ExpectDialog(720, {DialogAct::Press(kAbout), DialogAct::Press(kCancelButton)});
  answers.ExpectAlert(host::AlertKind::kModal, u"Dexport carries");
  ASSERT_TRUE(Run(0x03));
  ASSERT_EQ(session.Alerts().size(), 1u);
  EXPECT_EQ(session.Alerts()[0].request.buttons, std::vector<PMString>{PMString("OK")});
}

// --- The book-target dialogs ---

TEST_F(BookExport, TheTargetDialogsShowTheRememberedFoldersCheckThemAndStoreThemOnOK) {
  OpenBook("Manual.indb", {});
  struct Case {
    std::int32_t dialog;
    std::vector<std::uint32_t> boxes;  // in check order
  };
  const fs::path missing = dir / "missing";
  for (const Case& c : {Case{730, {kSecondBox}}, Case{740, {kFirstBox}}, Case{750, {kFirstBox, kSecondBox}}}) {
    SCOPED_TRACE(c.dialog);
    // Works back from the target dialog to the ticks that lead to it: 730 needs QDX alone, 740 PDF
    // alone and 750 both.
    const bool qdx = c.dialog != 740;
    const bool pdf = c.dialog != 730;
    // Remembered, shown, OK enabled; a missing folder typed: refused, the dialog stays; then cancelled.
    answers.seen.clear();
    session.Alerts().clear();
    std::vector<DialogAct> acts;
    for (std::uint32_t box : c.boxes) acts.push_back(DialogAct::Type(box, U16(missing.string())));
    acts.push_back(DialogAct::Press(kOkButton));
    acts.push_back(DialogAct::Press(kCancelButton));
    answers.ExpectDialog(720, {DialogAct::Check(kQDXBox, qdx), DialogAct::Check(kPDFBox, pdf), DialogAct::Press(kOkButton)});
    answers.ExpectDialog(c.dialog, acts);
    answers.ExpectAlert(host::AlertKind::kInformation, u"Folder not found");
    ASSERT_TRUE(Run(0x03));
    // States 0 to 2 belong to the three acts in 720, so index 3 is the target dialog as it opened,
    // before anything was typed.
    const host::DialogState& shown = answers.seen.at(3);
    ASSERT_EQ(shown.id, c.dialog);
    for (std::uint32_t box : c.boxes)
      EXPECT_EQ(Widget(shown, box).text, U16((box == kSecondBox ? target : pdfTarget).string()));
    EXPECT_TRUE(Widget(shown, kOkButton).enabled);
    EXPECT_EQ(session.Alerts().size(), 1u) << "one alert, for the first box";
    EXPECT_EQ(GetValue(u"TargetQDXPath"), U16(target.string())) << "nothing stored";
    EXPECT_EQ(GetValue(u"TargetPDFPath"), U16(pdfTarget.string()));

    // Emptied: OK disabled.
    answers.seen.clear();
    acts.clear();
    // Clearing one box is enough. In 750 the first still holds its remembered folder, so OK goes
    // off because of the last one.
    acts.push_back(DialogAct::Type(c.boxes.back(), u""));
    acts.push_back(DialogAct::Press(kCancelButton));
    answers.ExpectDialog(720, {DialogAct::Check(kQDXBox, qdx), DialogAct::Check(kPDFBox, pdf), DialogAct::Press(kOkButton)});
    answers.ExpectDialog(c.dialog, acts);
    ASSERT_TRUE(Run(0x03));
    EXPECT_FALSE(Widget(answers.seen.back(), kOkButton).enabled);
  }
  // A new folder passes and is stored; the empty book then ends silently.
  const fs::path other = Folder("other");
  // No Check acts are needed here: both boxes start ticked, so OK leads straight to 750.
  answers.ExpectDialog(720, {DialogAct::Press(kOkButton)});
  answers.ExpectDialog(750, {DialogAct::Type(kFirstBox, U16(other.string())), DialogAct::Type(kSecondBox, U16(other.string())),
                             DialogAct::Press(kOkButton)});
  session.Alerts().clear();
  ASSERT_TRUE(Run(0x03));
  EXPECT_EQ(GetValue(u"TargetQDXPath"), U16(other.string()));
  EXPECT_EQ(GetValue(u"TargetPDFPath"), U16(other.string()));
  EXPECT_TRUE(session.Alerts().empty()) << "an empty book ends without an alert";
}

// --- The export ---

TEST_F(BookExport, ABookOfThreeDocumentsToQDXPDFAndBoth) {
  ThreeDocuments();
  const auto before = Tree(source);
  // The four numbers differ from one another, so putting a value back into the wrong place would
  // show as well as not putting it back.
  const Preferences prefs{7, 5, 3, 4};
  SetPrefs(prefs);
  struct Case {
    bool qdx, pdf;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.qdx) + std::to_string(c.pdf));
    // The folders of the round before would bring up the overwrite prompts, which the script of
    // this test does not expect.
    fs::remove_all(target / "Manual");
    fs::remove_all(pdfTarget / "Manual");
    session.Alerts().clear();
    const std::size_t signalsBefore = Signals();
    ExportBook(c.qdx, c.pdf, [&] { ExpectFinished(); });

    const std::string text = LastAlertText();
    EXPECT_EQ(FinishAlerts(), 1u) << "one closing alert for the run";
    // The halves report the damaged document differently. The container half opens it and says
    // that this failed; the PDF half opens no document itself and reports a PDF that could not be
    // written. A run of both has to carry both sentences.
    if (c.qdx) {
      EXPECT_NE(text.find("1 file could not be opened: broken.indd."), std::string::npos) << text;
    }
    if (c.pdf) {
      EXPECT_NE(text.find("broken.indd: the PDF could not be written"), std::string::npos) << text;
    }
    // The message gives the document with its folder, since the bare name ch.indd would fit two
    // documents of the book.
    EXPECT_NE(text.find("under another name: Beta/ch.indd as ch (2)."), std::string::npos) << text;
    // The book-export signal before each document the export opens; the PDF export opens none.
    EXPECT_EQ(Signals() - signalsBefore, c.qdx ? 3u : 0u);

    // A half that was not ticked must not even make its folder for the book.
    EXPECT_EQ(fs::exists(target / "Manual"), c.qdx);
    if (c.qdx) {
      std::set<std::string> names;
      for (const auto& [name, bytes] : Tree(target / "Manual")) names.insert(name);
      // Two files for three documents: the damaged one leaves no file behind, and the two of the
      // same name do not overwrite each other.
      EXPECT_EQ(names, (std::set<std::string>{"ch.qdx", "ch (2).qdx"}));
      for (const auto& [file, words] : {std::pair{"ch.qdx", "Alpha chapter text"}, {"ch (2).qdx", "Beta chapter text"}}) {
        const ContainerSummary summary = SummarizeContainer((target / "Manual" / file).string());
        // One story with one paragraph is what DocumentBytes put into the document.
        EXPECT_EQ(summary.stories, 1u) << file;
        EXPECT_EQ(summary.paragraphs, 1u) << file;
        EXPECT_TRUE(ContainerHolds(target / "Manual" / file, words)) << file;
      }
    }
    EXPECT_EQ(fs::exists(pdfTarget / "Manual"), c.pdf);
    if (c.pdf) {
      std::set<std::string> names;
      for (const auto& [name, bytes] : Tree(pdfTarget / "Manual")) names.insert(name);
      EXPECT_EQ(names, (std::set<std::string>{"ch.pdf", "ch (2).pdf"}));
      EXPECT_NE(PdfText(pdfTarget / "Manual" / "ch.pdf").find("Alpha chapter text"), std::string::npos);
      EXPECT_NE(PdfText(pdfTarget / "Manual" / "ch (2).pdf").find("Beta chapter text"), std::string::npos);
    }
    EXPECT_EQ(Prefs(), prefs) << "the PDF preferences are put back";
    ExpectOnlyTargetsWritten(before);
  }
  // The PDF export ran with its preferences.
  const auto pdfEvents = session.Events().Texts("pdf");
  EXPECT_NE(std::find_if(pdfEvents.begin(), pdfEvents.end(),
                         [](const std::string& e) { return e.find("style 0x25A8, flags 0xFF") != std::string::npos; }),
            pdfEvents.end());
}

TEST_F(BookExport, TheCombinedDialogsCancelsAsEachHalfHasThem) {
  Doc("a.indd", DocumentBytes(u"First"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  fs::create_directories(target / "Manual");
  fs::create_directories(pdfTarget / "Manual");
  // One old file in each target is what makes each half ask; b exists in neither, so it shows
  // whether the half ran.
  std::ofstream(target / "Manual" / "a.qdx") << "old";
  std::ofstream(pdfTarget / "Manual" / "a.pdf") << "old";

  // "Cancel" at the container prompt: no containers; the PDF half runs with its own prompt ("No": a.pdf kept).
  ExportBook(true, true, [&] {
    // The numbers are the buttons of the prompt: 1 replaces, 2 keeps the existing files and writes
    // the others, 3 cancels. The 3 here ends the container half alone, so the PDF prompt still
    // follows.
    answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", 3);
    answers.ExpectAlert(host::AlertKind::kModal, u"already holds PDF files", 2);
    ExpectFinished();
  });
  EXPECT_EQ(Bytes(target / "Manual" / "a.qdx"), "old");
  EXPECT_FALSE(fs::exists(target / "Manual" / "b.qdx"));
  EXPECT_EQ(Bytes(pdfTarget / "Manual" / "a.pdf"), "old");
  // A file that begins with %PDF was really written, not just created.
  EXPECT_EQ(Bytes(pdfTarget / "Manual" / "b.pdf").rfind("%PDF", 0), 0u);
  EXPECT_EQ(FinishAlerts(), 1u);

  // The container half's progress cancelled after the first document: no PDF half, no alert.
  session.Alerts().clear();
  // With the folder gone, its absence at the end proves that the PDF half did not start. It also
  // means that no PDF prompt is due.
  fs::remove_all(pdfTarget / "Manual");
  answers.CancelProgressAfter(1);
  // Answer 1 allows a.qdx to be replaced, so the first document is written before the cancel takes
  // effect and the second is not begun.
  ExportBook(true, true, [&] { answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", 1); });
  EXPECT_EQ(Bytes(target / "Manual" / "a.qdx").rfind("\xD0\xCF\x11\xE0", 0), 0u) << "the document in hand is finished";
  EXPECT_FALSE(fs::exists(target / "Manual" / "b.qdx"));
  EXPECT_FALSE(fs::exists(pdfTarget / "Manual"));
  EXPECT_EQ(FinishAlerts(), 0u);
}

TEST_F(BookExport, TheOverwriteAnswersOfTheContainerExport) {
  // The button pressed at the prompt, whether the export then runs, and whether it may replace
  // files that are already there.
  struct Case {
    std::int16_t answer;
    bool runs, replaces;
  };
  Doc("a.indd", DocumentBytes(u"First"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{3, false, false}}) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(target / "Manual");
    fs::create_directories(target / "Manual");
    std::ofstream(target / "Manual" / "a.qdx") << "old";
    session.Alerts().clear();
    ExportBook(true, false, [&] {
      answers.ExpectAlert(host::AlertKind::kModal, u"already holds QDX containers", c.answer);
      if (c.runs) ExpectFinished();
    });
    // The two sides are opposites: a.qdx still reads "old" exactly when the answer does not
    // replace.
    EXPECT_EQ(Bytes(target / "Manual" / "a.qdx") == "old", !c.replaces);
    EXPECT_EQ(fs::exists(target / "Manual" / "b.qdx"), c.runs);
    // The prompt and the closing alert make two. After Cancel there is no closing alert, which
    // leaves the prompt.
    EXPECT_EQ(session.Alerts().size(), c.runs ? 2u : 1u);
  }
}

TEST_F(BookExport, AFailedPDFCommandIsNamedAndTheRunGoesOn) {
  Doc("a.indd", DocumentBytes(u"First"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  const Preferences prefs{9, 8, 6, 5};
  SetPrefs(prefs);
  // The fault strikes the first PDF command of the run and spares the second, so a.pdf is missing
  // while b.pdf is written.
  session.Faults().FailCommand(kClass_BookPDFExportCmd, 1, 0);
  ExportBook(false, true, [&] { ExpectFinished("1 document could not be exported: a.indd: the PDF could not be written."); });
  EXPECT_FALSE(fs::exists(pdfTarget / "Manual" / "a.pdf"));
  EXPECT_NE(PdfText(pdfTarget / "Manual" / "b.pdf").find("Second"), std::string::npos);
  // The preferences have to be put back on the path with a failed command too.
  EXPECT_EQ(Prefs(), prefs);
}

TEST_F(BookExport, AFailedContainerExportIsNamedAndItsDocumentClosed) {
  Doc("a.indd", DocumentBytes(u"First"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  // The container export of a document depends on this command. With the first one failing, a.indd
  // has no container and b.indd gets one; the fixture's TearDown then finds out if a.indd was left
  // open.
  session.Faults().FailCommand(kClass_SaveACopyCmd, 1, 0);
  ExportBook(true, false, [&] { ExpectFinished("1 document could not be exported: a.indd: "); });
  EXPECT_FALSE(fs::exists(target / "Manual" / "a.qdx"));
  EXPECT_TRUE(fs::exists(target / "Manual" / "b.qdx"));
}

TEST_F(BookExport, WithoutAStreamForTheContainerEachDocumentIsNamedAndClosed) {
  Doc("a.indd", DocumentBytes(u"First"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  // With this interface switched off no stream can be made for a container, so both documents fail
  // in the same way and the run still reaches its closing alert.
  session.Classes().SwitchOff(kClass_Stream, kIID_PMStream);
  ExportBook(true, false, [&] {
    ExpectFinished("2 documents could not be exported: a.indd: the container file could not be made and b.indd: the "
                   "container file could not be made.");
  });
  // The book's folder is made before the containers, so it exists and is empty. No half-written
  // file may stay in it.
  EXPECT_TRUE(fs::is_empty(target / "Manual"));
  // The fixture checks that both documents were closed.
}

TEST_F(BookExport, ADocumentTheUserHasOpenIsExportedAsItIsAndLeftOpen) {
  Doc("a.indd", DocumentBytes(u"Saved text"));
  Doc("b.indd", DocumentBytes(u"Second"));
  OpenBook("Manual.indb", {"a.indd", "b.indd"});
  const auto before = Tree(source);
  host::Document* open = session.OpenDocument(IDFile((source / "a.indd").string()));
  ASSERT_TRUE(open);
  const UID story = open->Data().Get<host::DocumentRecord>(open->Data().root)->stories.at(0);
  // Replaces the five characters of "Saved", which gives "Unsaved text" in memory while the file
  // still says "Saved text".
  ASSERT_TRUE(host::ReplaceText(open->Edit(), story, 0, 5, u"Unsaved"));
  ExportBook(true, false, [&] { ExpectFinished(); });
  // These words exist only in the open document, so finding them shows that the export did not
  // read the file from disk.
  EXPECT_TRUE(ContainerHolds(target / "Manual" / "a.qdx", "Unsaved text"));
  ASSERT_EQ(session.Documents().size(), 1u) << "the user's document stays open, the other is closed";
  EXPECT_EQ(session.Documents()[0], open);
  EXPECT_TRUE(open->IsModified());
  // The unsaved change must not reach the source file on the way.
  EXPECT_EQ(Tree(source), before);
  EXPECT_EQ(Signals(), 1u) << "only the document the export opens is signalled";
  // The test opened this document and has to close it, as TearDown fails on one that is left open.
  ASSERT_EQ(session.CloseDocument(*open), kSuccess);
}

TEST_F(BookExport, TheBookFolderIsTheBooksNameWithoutItsExtensionAndEndingSpaces) {
  struct Case {
    std::string book;
    std::string folder;  // empty: refused
  };
  // The extension goes first, then the ending spaces: "Annual Report .indb" becomes "Annual Report
  // " and then "Annual Report". "a.b.indb" loses its last part alone. For "   .indb" three spaces
  // remain and trimming leaves one, since it keeps the first character; that single space has to
  // be refused as a name.
  for (const Case& c : {Case{"Annual Report .indb", "Annual Report"}, Case{"Notes", "Notes"}, Case{"Book", "Book"},
                        Case{"a.b.indb", "a.b"}, Case{"Book.indb", "Book"}, Case{" .indb", ""}, Case{"   .indb", ""}}) {
    SCOPED_TRACE(c.book);
    // Each row begins with empty folders, so neither an earlier book nor its output can affect the
    // result or bring up a prompt.
    fs::remove_all(source);
    fs::remove_all(target);
    fs::remove_all(pdfTarget);
    fs::create_directories(target);
    fs::create_directories(pdfTarget);
    session.Alerts().clear();
    Doc("a.indd", DocumentBytes(u"First"));
    OpenBook(c.book, {"a.indd"});
    ExportBook(true, true, [&] {
      if (c.folder.empty()) {
        // Both halves are ticked, yet the script holds a single alert: the name is refused for the
        // run as a whole, not once per half.
        answers.ExpectAlert(host::AlertKind::kInformation, u"leaves no name for its folder");  // once
      } else {
        ExpectFinished();
      }
    });
    if (c.folder.empty()) {
      EXPECT_TRUE(fs::is_empty(target) && fs::is_empty(pdfTarget)) << "nothing written";
    } else {
      EXPECT_TRUE(fs::exists(target / c.folder / "a.qdx"));
      EXPECT_TRUE(fs::exists(pdfTarget / c.folder / "a.pdf"));
    }
    // The book is closed so that the next row's book is the current one.
    session.Part<host::BookManager>().Close(session.Part<host::BookManager>().Current());
  }
}

TEST_F(BookExport, WithoutABookEachHalfSaysSo) {
  // Opens 750 directly instead of going through the action. The remembered folders pass the check
  // on OK, and then each half finds no book and warns in turn.
  RunDialog(750, {DialogAct::Press(kOkButton)}, [&] {
    answers.ExpectAlert(host::AlertKind::kWarning, u"Please open the book.");
    answers.ExpectAlert(host::AlertKind::kWarning, u"Please open the book.");
  });
  EXPECT_EQ(session.Alerts().size(), 2u);
}

// With SilentMode set no closing alert is shown, also with a failure; the
// overwrite question and the missing book are still said.
class SilentBookExport : public BookExport {
 protected:
  // Has to happen in the constructor: the base SetUp reads the flag, and would otherwise load the
  // installed plug-ins with their own settings.
  SilentBookExport() { loadInstalled = false; }
  void SetUp() override {
    BookExport::SetUp();
    const fs::path plugins = dir / "plugins";
    fs::create_directories(plugins);
    // The plug-in is copied with the files it needs, so that it can stand next to an id.ini of the
    // test's own without touching the installed folder.
    for (const char* f : {"Dexport.pln", "Dexport.pln.rsrc", "idSpecFonts.map"})
      fs::copy_file(fs::path(QDX_PLUGINS_DIR) / f, plugins / f);
    // The settings are written before LoadFolder, so they are in place when the plug-in is loaded.
    std::ofstream(plugins / "id.ini") << "[ID]\nSetUniqueID=0\n[Options]\nextendedInterface=0\nSilentMode=1\n";
    ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(plugins.string()).empty());
  }
};

TEST_F(SilentBookExport, ShowsNoClosingAlertButStillAsksAndWarns) {
  // This book includes the damaged document, so there is a failure to report and the silence is
  // tested in the harder case.
  ThreeDocuments();
  fs::create_directories(pdfTarget / "Manual");
  std::ofstream(pdfTarget / "Manual" / "ch.pdf") << "old";
  // The PDF half asks because ch.pdf exists. The container half has no folder for this book yet
  // and therefore asks nothing.
  ExportBook(true, true, [&] { answers.ExpectAlert(host::AlertKind::kModal, u"already holds PDF files", 1); });
  EXPECT_EQ(session.Alerts().size(), 1u);
  EXPECT_TRUE(fs::exists(target / "Manual" / "ch (2).qdx"));
  EXPECT_TRUE(fs::exists(pdfTarget / "Manual" / "ch (2).pdf"));
  // With the book closed, the next run shows that the warning about a missing book is not
  // silenced.
  session.Part<host::BookManager>().Close(session.Part<host::BookManager>().Current());
  RunDialog(730, {DialogAct::Press(kOkButton)},
            [&] { answers.ExpectAlert(host::AlertKind::kWarning, u"Please open the book."); });
}

TEST(BookNames, TrimTrailingSpacesKeepsTheFirstCharacter) {
  // Spaces at the front stay, and a text made up of spaces shrinks to one instead of becoming
  // empty. An empty text must pass through unharmed.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"Annual Report ", "Annual Report"}, {"a  ", "a"}, {" ", " "}, {"   ", " "}, {"  a", "  a"}, {"", ""}}) {
    PMString s(in.c_str());
    TrimTrailingSpaces(s);
    EXPECT_EQ(s, PMString(out.c_str())) << '"' << in << '"';
  }
}

TEST(BookNames, EqualFileNamesGetASuffixNoOtherDocumentHas) {
  using V = std::vector<std::string>;
  // The results stand in the order of the input. In the third row the second ch cannot become "ch
  // (2)", because a later document has that name, so it gets "ch (3)". In the fourth, Ch and ch
  // count as equal despite their case, and each keeps its own spelling.
  for (const auto& [in, out] : std::vector<std::pair<V, V>>{
           {{"a.indd", "b.indd"}, {"a", "b"}},
           {{"ch.indd", "ch.indd"}, {"ch", "ch (2)"}},
           {{"ch.indd", "ch.indd", "ch (2).indd"}, {"ch", "ch (3)", "ch (2)"}},
           {{"Ch.indd", "ch.INDD"}, {"Ch", "ch (2)"}},
           {{"x.indd", "x.indd", "x.indd"}, {"x", "x (2)", "x (3)"}}}) {
    std::vector<PMString> names;
    for (const std::string& n : in) names.emplace_back(n.c_str());
    const std::vector<PMString> stems = BookTargetStems(names);
    ASSERT_EQ(stems.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(stems[i], PMString(out[i].c_str())) << in[i];
  }
}

}  // namespace
