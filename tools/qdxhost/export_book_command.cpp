/*
 * Exports a book by scripting the dialogs a user would fill in, and judges the outcome by the
 * files and alerts that appear. RunExportBookCommand settles the folders, loads the plug-ins and
 * gives AnswerScript a generated script before it runs the open action and then the export action.
 * Right before the export it records the state of both folders and the number of alerts, so that
 * the later comparison sees only what the export caused. It returns 2 when no folder is known, 1
 * for a failure, 3 for a cancelled run and 0 otherwise.
 */
#include "tools/qdxhost/export_book_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "host/books/books.h"
#include "host/ui/action_component.h"
#include "platform/win/unicode.h"
#include "tools/qdxhost/dialog_script_text.h"

namespace {

using qdxhost::Quoted;
using qdxhost::RememberedFolder;
namespace fs = std::filesystem;
// The script text in RunExportBookCommand spells this number out again, so the two have to change
// together.
constexpr std::uint32_t kPrefix = 0xb4f00;

// Every file under a folder with what tells a rewritten file from the one before.
struct FileState {
  // Inode and device reveal a file renamed over the old one; the modification time reveals one
  // rewritten in place.
  ino_t inode = 0;
  dev_t device = 0;
  long long mtime = 0;
};
std::map<std::string, FileState> FilesUnder(const std::string& folder) {
  std::map<std::string, FileState> files;
  std::error_code ec;
  // A missing folder gives an empty map, so every file found there later counts as new.
  if (folder.empty() || !fs::is_directory(folder, ec)) return files;
  // The error code form does not throw: a folder that cannot be read ends the walk, and the files
  // found so far are returned.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Seconds and nanoseconds become one number, so two writes within the same second can still be
    // told apart.
    files[it->path().string()] = {st.st_ino, st.st_dev, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

// The files written since before (new, or replaced), with the extension.
std::vector<fs::path> Written(const std::map<std::string, FileState>& before, const std::string& folder,
                              const std::string& extension) {
  std::vector<fs::path> written;
  for (const auto& [path, now] : FilesUnder(folder)) {
    // The extension includes the dot and is compared exactly, so ".QDX" does not match ".qdx".
    if (fs::path(path).extension() != extension) continue;
    const auto was = before.find(path);
    if (was == before.end() || was->second.inode != now.inode || was->second.device != now.device ||
        was->second.mtime != now.mtime)
      written.push_back(path);
  }
  return written;
}

std::string Names(const std::vector<fs::path>& files) {
  std::string text;
  for (const fs::path& f : files) text += (text.empty() ? "" : ", ") + f.filename().string();
  return text;
}

}  // namespace

bool ParseExportBookArguments(const std::vector<std::string>& args, BookExportRequest* request) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--qdx" || args[i] == "--pdf") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      // A folder given relative to here is meant from here.
      (args[i] == "--qdx" ? request->qdx : request->pdf) = fs::absolute(args[i + 1]).lexically_normal().string();
      ++i;
    } else if (request->book.empty() && !args[i].empty() && args[i][0] != '-') {
      request->book = fs::absolute(args[i]).lexically_normal().string();
    } else {
      // Reached by an unknown option, an empty argument or a second book. The request may be
      // partly filled by then.
      return false;
    }
  }
  return !request->book.empty();
}

int RunExportBookCommand(host::Session& session, qdxhost::AnswerScript& answers, const BookExportRequest& request,
                         const std::string& plugins, std::ostream& out, std::ostream& err) {
  // With no folder given, both formats are exported. With --qdx alone, pdf is false and pdfFolder
  // stays empty, so the check below does not ask for it.
  const bool neither = request.qdx.empty() && request.pdf.empty();
  const bool qdx = neither || !request.qdx.empty();
  const bool pdf = neither || !request.pdf.empty();
  const std::string qdxFolder = request.qdx.empty() && qdx ? RememberedFolder(u"TargetQDXPath") : request.qdx;
  const std::string pdfFolder = request.pdf.empty() && pdf ? RememberedFolder(u"TargetPDFPath") : request.pdf;
  if ((qdx && qdxFolder.empty()) || (pdf && pdfFolder.empty())) {
    err << "qdxhost: no folder is remembered for the " << (qdx && qdxFolder.empty() ? "containers" : "PDF files")
        << ": give --qdx DIR or --pdf DIR\n";
    return 2;
  }
  // Folders named on the command line are made, as a user makes them in the chooser.
  for (const std::string& folder : {request.qdx, request.pdf}) {
    // Only folders from the command line are made here; remembered ones are left as they are.
    std::error_code ec;
    if (!folder.empty() && !fs::exists(folder, ec) && !fs::create_directories(folder, ec)) {
      err << "qdxhost: cannot make the folder " << folder << ": " << ec.message() << "\n";
      return 1;
    }
  }
  if (!host::StartPlugins(session, plugins).empty()) return 1;

  // The book chooser, then the two dialogs as a user fills them.
  std::ostringstream script;
  script << "files \"Select a Book file\" " << Quoted(request.book) << "\n";
  script << "dialog 720\n";
  // Both boxes are set explicitly, so the result does not depend on the state in which the dialog
  // opens.
  script << (qdx ? "tick" : "clear") << " 0xb4f00+0x04\n" << (pdf ? "tick" : "clear") << " 0xb4f00+0x05\n";
  script << "press 0x602\nend\n";
  // The target dialog depends on the formats: 750 for both, 730 for containers alone, 740 for PDF
  // files alone.
  script << "dialog " << (qdx && pdf ? 750 : qdx ? 730 : 740) << "\n";
  // Only given folders are typed; for remembered ones the dialog's own contents stand.
  if (!request.pdf.empty()) script << "type 0xb4f00+0x0d " << Quoted(request.pdf) << "\n";
  if (!request.qdx.empty()) script << "type 0xb4f00+0x08 " << Quoted(request.qdx) << "\n";
  script << "press 0x602\nend\n";
  std::istringstream in(script.str());
  std::string why;
  if (!answers.Load(in, &why)) {
    err << "qdxhost: " << why << "\n";
    return 1;
  }

  if (!host::RunAction(session, ActionID(kPrefix + 0x02))) {
    err << "qdxhost: the book could not be opened\n";
    return 1;
  }
  host::BookBoss* book = session.Part<host::BookManager>().Current();
  if (!book) return 1;  // the host said why
  // Taken before the export as the number of files expected for each wanted format.
  const std::size_t documents = book->Order().size();
  const auto qdxBefore = FilesUnder(qdxFolder);
  const auto pdfBefore = FilesUnder(pdfFolder);
  const std::size_t alertsBefore = session.Alerts().size();
  if (!host::RunAction(session, ActionID(kPrefix + 0x03))) {
    err << "qdxhost: the book export action did not run\n";
    return 1;
  }

  bool refused = false;
  std::vector<std::string> failures;  // the closing alert's lines after its first
  std::size_t skippedAnswers = 0;
  for (std::size_t n = alertsBefore; n < session.Alerts().size(); ++n) {
    const host::ShownAlert& a = session.Alerts()[n];
    const std::string text = a.request.message.GetPlatformString();
    // Button 2 is No, which keeps the existing file; the count later excuses missing files.
    if (qdxhost::IsOverwriteQuestion(a.request) && a.answer == 2) ++skippedAnswers;
    // An information or warning alert during the export counts as a refusal and makes the command
    // return 1, even if files were written.
    if (a.request.kind == host::AlertKind::kInformation || a.request.kind == host::AlertKind::kWarning) {
      refused = true;
      err << "qdxhost: refused: " << text << "\n";
    }
    if (a.request.kind == host::AlertKind::kModal && !qdxhost::IsOverwriteQuestion(a.request)) {
      std::istringstream lines(text);
      std::string line;
      // The first line is the headline and is dropped; a message of three lines leaves two entries
      // in failures.
      std::getline(lines, line);
      while (std::getline(lines, line)) failures.push_back(line);
    }
  }
  const std::vector<fs::path> containers = qdx ? Written(qdxBefore, qdxFolder, ".qdx") : std::vector<fs::path>{};
  const std::vector<fs::path> pdfs = pdf ? Written(pdfBefore, pdfFolder, ".pdf") : std::vector<fs::path>{};
  out << "qdxhost: book: " << request.book << ", " << documents << " documents\n";
  // The folder named is that of the first file written, which may lie below the target folder;
  // with nothing written it is the target itself.
  if (qdx)
    out << "qdxhost: containers written: " << containers.size() << " in "
        << (containers.empty() ? qdxFolder : containers.front().parent_path().string())
        << (containers.empty() ? "" : ": " + Names(containers)) << "\n";
  if (pdf)
    out << "qdxhost: PDFs written: " << pdfs.size() << " in "
        << (pdfs.empty() ? pdfFolder : pdfs.front().parent_path().string()) << (pdfs.empty() ? "" : ": " + Names(pdfs))
        << "\n";
  bool failed = refused;
  for (const std::string& line : failures) {
    out << "qdxhost: " << line << "\n";
    // Other lines, such as those about renamed documents, are printed without making the run a
    // failure.
    if (line.find("could not be") != std::string::npos) failed = true;
  }
  if (skippedAnswers > 0) out << "qdxhost: files that exist were kept (answer No)\n";
  // Without a closing alert (SilentMode) a document written nowhere is a failure all the same.
  const bool cancelled = answers.Cancelled();
  // Five documents with four containers is a failure, unless the run was cancelled or an existing
  // file was kept, since fewer files are then expected.
  if (!cancelled && skippedAnswers == 0 && ((qdx && containers.size() < documents) || (pdf && pdfs.size() < documents)))
    failed = true;
  out << "qdxhost: cancelled: " << (cancelled ? "yes" : "no") << "\n";
  // Failure goes before cancellation: a run with both returns 1.
  if (failed) return 1;
  return cancelled ? 3 : 0;
}
