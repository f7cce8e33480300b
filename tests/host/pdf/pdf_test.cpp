// The book PDF command: a two-page document becomes a PDF with each page's
// text on its page (read back with pdftotext), titled with the document's
// name; the preferences live in the session's store.
#include "host/pdf/pdf_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/books/books.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document_file.h"
#include "host/pdf/pdf_writer.h"
#include "host/session/session_interfaces.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives back what the command writes to standard output only: error output goes where the test's
// own goes, and the exit status is dropped. A pipe that can't be opened gives an empty string, so
// a caller can't tell that from a command that printed nothing.
std::string Shell(const std::string& command) {
  std::string out;
  // The deleter runs only for a non-null pointer, so pclose is not called after a failed popen.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  return out;
}

class Pdf : public hosttest::HostFixture {
 protected:
  // The process id keeps test processes running at once apart. The folder is emptied first because
  // an earlier process with the same id may have left files there.
  Pdf() : dir(fs::temp_directory_path() / ("qdx-pdf-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    // The export gets a folder of its own, so the tests can count what it leaves without meeting
    // the source document in dir.
    fs::create_directories(dir / "out");
    hosttest::DocumentBuilder b;
    const UID spread = b.Spread();
    const UID first = b.Page(spread, PMRect(0, 0, 300, 400));
    // The shift of 300 is the first page's width, so the pages lie side by side. The second frame
    // below carries the same shift: its 20..280 becomes 320..580, inside the second page.
    const UID second = b.Page(spread, PMRect(0, 0, 300, 400), PMMatrix(1, 0, 0, 1, 300, 0));
    const UID one = b.Story().Text(u"Alpha on the first page\r").Uid();
    b.Frame(one, first, PMRect(20, 20, 280, 200));
    const UID two = b.Story().Text(u"Omega on the second page\r").Uid();
    b.Frame(two, second, PMRect(20, 20, 280, 200), PMMatrix(1, 0, 0, 1, 300, 0));
    host::WriteDocumentFile(b.Build(), (dir / "Brochure.indd").string());
  }
  ~Pdf() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(Pdf, TheBookCommandWritesOnePagePerDocumentPageWithItsText) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  InterfacePtr<IBookManager> manager(GetExecutionContextSession(), kIID_BookManager);
  IBook* book = manager->NewBook(IDFile((dir / "Guide.indb").string()));
  ASSERT_TRUE(book);
  InterfacePtr<IBookContentMgr> contents(book, kIID_BookContentMgr);
  const UID content = contents->AddContent(IDFile((dir / "Brochure.indd").string()));
  const std::string target = (dir / "out" / "Brochure.pdf").string();
  {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_BookPDFExportCmd));
    InterfacePtr<IBookPDFExportCmdData> data(cmd, kIID_BookPDFExportCmdData);
    ASSERT_TRUE(data);
    data->SetBookFile(book->GetBookFileSpec());
    data->SetContents(UIDList(contents->GetDataBase(), content), 0);
    const std::uint32_t style = 0x25A8;
    data->SetStyle(style);
    data->SetOutputFile(IDFile(target), kTrue);
    data->SetFlags(0xFF);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  }
  ASSERT_TRUE(fs::exists(target));
  // The final "-" sends the text to standard output, where Shell reads it. Without it pdftotext
  // would write a text file beside the PDF and the count of files at the end would fail.
  const std::string page1 = Shell("pdftotext -f 1 -l 1 '" + target + "' -");
  const std::string page2 = Shell("pdftotext -f 2 -l 2 '" + target + "' -");
  EXPECT_NE(page1.find("Alpha on the first page"), std::string::npos) << page1;
  // Finding a page's own text is not enough: a PDF with both texts on both pages would pass that,
  // so the other page's word must be absent too.
  EXPECT_EQ(page1.find("Omega"), std::string::npos) << page1;
  EXPECT_NE(page2.find("Omega on the second page"), std::string::npos) << page2;
  EXPECT_EQ(page2.find("Alpha"), std::string::npos) << page2;
  std::string info = Shell("pdfinfo '" + target + "'");
  // pdfinfo pads its labels to line the values up. Runs of spaces shrink to one, so "Title:
  // Brochure.indd" becomes "Title: Brochure.indd" and the checks don't depend on the padding.
  info.erase(std::unique(info.begin(), info.end(), [](char a, char b) { return a == ' ' && b == ' '; }), info.end());
  EXPECT_NE(info.find("Title: Brochure.indd\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages: 2\n"), std::string::npos) << info;
  // Nothing but the PDF in the target folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}

TEST_F(Pdf, AFailedWriteLeavesNoFileAndTheCommandFails) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_BookPDFExportCmd));
  InterfacePtr<IBookPDFExportCmdData> data(cmd, kIID_BookPDFExportCmdData);
  data->SetOutputFile(IDFile((dir / "out" / "x.pdf").string()), kTrue);
  EXPECT_NE(CmdUtils::ProcessCommand(cmd), kSuccess);  // no book content
  std::string error;
  // This calls the writer directly, past the command. The folder "missing" is never created, so no
  // file can be opened there.
  EXPECT_FALSE(host::WritePdf(host::DocumentData(), u"x", (dir / "missing" / "x.pdf").string(), &error));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(Pdf, ThePreferencesLiveInTheSessionStore) {
  InterfacePtr<IIntPreference> pdf(GetExecutionContextSession(), kIID_PDFExportPrefs);
  InterfacePtr<IIntPreference> view(GetExecutionContextSession(), kIID_PDFViewPrefs);
  ASSERT_TRUE(pdf);
  ASSERT_TRUE(view);
  const std::int32_t before = pdf->Get();
  pdf->Set(2);
  // The value comes first and the index second: the second call sets index 1, which is read back
  // from the store below. A Set with one argument lands at index 0.
  view->Set(0, 0);
  view->Set(0, 1);
  auto& store = session.Part<host::PreferenceStore>();
  EXPECT_EQ(store.Get(kIID_PDFExportPrefs, 0), 2);
  EXPECT_EQ(store.Get(kIID_PDFViewPrefs, 1), 0);
  // The store is read through the same reference after each Set, so a value kept only in the
  // interface would show. Getting 1 back also proves that the export preference was 1 before the
  // test.
  pdf->Set(before);
  EXPECT_EQ(store.Get(kIID_PDFExportPrefs, 0), 1);
}

}  // namespace
