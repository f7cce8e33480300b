/*
 * Exports the documents of the current book to containers or PDF files in a folder named after the
 * book. Both public exports take the same path: FindBook fills a BookRun with the folder and the
 * entries, the overwrite prompt follows if that folder holds files of the format, and RunOverBook
 * walks the entries and calls the format's own export function. Failures, skips and renames
 * collect in m_Outcome, which the two halves share when one object runs both. In such a run the
 * container half goes first and leaves its refusal and renames for the PDF half to see.
 */
#include "export/front/book_export.h"

#include <filesystem>
#include <string>

#include "container/ini_options.h"
#include "export/front/batch_folders.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/pdf/pdf_command.h"
#include "host/plugins/signals.h"
#include "host/session/alerts.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/values/afile.h"
#include "host/values/file_utils.h"

namespace {

constexpr ServiceID kBookExportService{0xb4f00};
constexpr std::uint32_t kPdfStyle = 0x25A8;
constexpr std::uint32_t kPdfFlags = 0xFF;

PMString Lower(const PMString& text) {
  std::u16string s = text.GetUTF16();
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return PMString(std::move(s));
}

bool Contains(const std::vector<PMString>& names, const PMString& name) {
  for (const PMString& n : names) {
    if (n == name) return true;
  }
  return false;
}

void WarnNoBook() {
  PMString warning("Please open the book.");
  warning.SetTranslatable(kFalse);
  CAlert::WarningAlert(warning);
}

// One book document as the run sees it.
struct Entry {
  UID content = kInvalidUID;
  PMString name;  // the content's file name ("ch.indd"); empty when it cannot be read
  PMString shown;  // as the user tells it from the book's other documents
  IDFile file;
  PMString stem;   // the target's name without extension
};

// The open book, its contents and its folder, as both halves need them.
struct BookRun {
  IBook* book = nullptr;             // the manager's, no reference
  InterfacePtr<IBookContentMgr> contents;
  PMString folder;                   // the book folder under the target
  std::vector<Entry> entries;
};

// The open book with its contents, or false (having said why when a user
// must hear it: no book, or no folder name left of the book's name).
bool FindBook(const PMString& target, BookRun* run, BookOutcome* outcome) {
  InterfacePtr<IBookManager> books(GetExecutionContextSession(), kIID_BookManager);
  if (!books) return false;
  if (books->GetBookCount() < 1) {
    WarnNoBook();
    return false;
  }
  run->book = books->GetCurrentBook();
  if (!run->book) return false;
  const PMString name = BookFolderName(run->book);
  if (name.IsEmpty()) {
    PMString text("The book's name \"");
    text.Append(run->book->GetBookFileSpec().GetFileName());
    text.Append("\" leaves no name for its folder: rename the book.");
    ShowFixedAlert(text);
    // Lets ExportBookToPDF return at once on the same object instead of showing this alert again.
    outcome->refused = true;
    return false;
  }
  run->folder = Joined(target, name);
  run->contents = InterfacePtr<IBookContentMgr>(run->book, kIID_BookContentMgr);
  if (!run->contents) return false;
  InterfacePtr<IBookUtils> utils = UtilsBoss::Query<IBookUtils>();
  std::vector<PMString> names;
  for (std::int32_t i = 0; i < run->contents->GetContentCount(); ++i) {
    Entry e;
    e.content = run->contents->GetNthContent(i);
    InterfacePtr<IBookContent> content(run->contents->GetDataBase(), e.content, kIID_BookContent);
    if (content) {
      e.name = content->GetShortName();
      if (utils) e.file = utils->GetContentFile(run->contents->GetDataBase(), e.content);
    }
    // Pushed even when the content could not be read, with an empty name, so that names, stems and
    // entries share one index.
    names.push_back(e.name);
    run->entries.push_back(e);
  }
  const std::vector<PMString> stems = BookTargetStems(names);
  for (std::size_t i = 0; i < run->entries.size(); ++i) {
    Entry& e = run->entries[i];
    e.stem = stems[i];
    e.shown = e.name;
    // A stem unlike the name's own means BookTargetStems added a number. With A/ch.indd before
    // B/ch.indd, the second gets the stem "ch (2)" and is shown as "B/ch.indd".
    if (e.stem != StripExtension(e.name) && !e.file.IsEmpty()) {
      // Renamed: its folder tells it from the document that keeps the name.
      const std::string folder = std::filesystem::path(e.file.GetPath()).parent_path().filename().string();
      if (!folder.empty()) {
        e.shown = PMString(folder.c_str());
        e.shown.Append("/");
        e.shown.Append(e.name);
      }
    }
  }
  return true;
}

void NoteRenames(const BookRun& run, BookOutcome* outcome) {
  for (const Entry& e : run.entries) {
    // Two documents with unreadable names both have an empty one, so the second gets the stem "
    // (2)". Nothing is written for it, so it is not listed as renamed.
    if (e.name.IsEmpty() || e.stem == StripExtension(e.name)) continue;
    PMString line = e.shown;
    line.Append(" as ");
    line.Append(e.stem);
    outcome->renamed.push_back(line);
  }
}

PMString TargetName(const Entry& e, const char* extension) {
  PMString name = e.stem;
  name.Append(extension);
  return name;
}

bool MakeFolder(const PMString& folder) {
  const adobe::afl::AFile f{IDFile(folder)};
  // An existing folder counts as made; without the first test a second document's call would
  // depend on what MakeDirectory returns for a folder already there.
  return FileUtils::IsDirectory(IDFile(folder)) || f.MakeDirectory(true);
}

// Tells the import plug-in that a book document is about to be opened.
void SignalBookExport() {
  auto signal = InterfacePtr<ISignalObject>::Adopt(CreateObject(kClass_SignalObject, kIID_SignalObject));
  if (!signal) return;
  signal->SetService(kBookExportService);
  (void)signal->Signal(kBookExportService, 0);
}

// One document to its container: the user's open document as it is (left
// open), else the book's file opened for the export and closed again.
void ExportDocument(const Entry& e, const PMString& targetFile, BookOutcome* outcome) {
  UIDRef ref;
  bool opened = false;
  {
    InterfacePtr<IOpenDocuments> open = UtilsBoss::Query<IOpenDocuments>();
    if (open) ref = open->FindByFile(e.file);
  }
  if (!ref.IsSet()) {
    SignalBookExport();
    SDKLayoutHelper helper;
    ref = e.file.IsEmpty() ? UIDRef() : helper.OpenDocument(e.file, 0);
    if (!ref.IsSet()) {
      outcome->notOpened.push_back(e.shown);
      return;
    }
    opened = true;
  }
  // Records success or failure itself and returns nothing, so the close below happens in both
  // cases.
  ExportToContainer(ref, targetFile, e.shown, outcome);
  if (opened) CloseDocument(ref);
}

// The preferences a book's PDF export runs with, put back as they were when
// the run ends, on every path.
class PdfPreferences {
 public:
  PdfPreferences() {
    ISession* session = GetExecutionContextSession();
    m_Export = InterfacePtr<IIntPreference>(session, kIID_PDFExportPrefs);
    m_Print = InterfacePtr<IIntPreference>(session, kIID_PDFPrintPrefs);
    m_View = InterfacePtr<IIntPreference>(session, kIID_PDFViewPrefs);
    // Set takes the value first, then the index: Set(2, 0) stores 2 at index 0. Each interface may
    // be missing; its old value is read before the change, and the destructor restores it under
    // the same test.
    if (m_Export) {
      m_ExportWas = m_Export->Get(0);
      m_Export->Set(2, 0);
    }
    if (m_Print) {
      m_PrintWas = m_Print->Get(0);
      m_Print->Set(0, 0);
    }
    if (m_View) {
      m_ViewWas[0] = m_View->Get(0);
      m_ViewWas[1] = m_View->Get(1);
      m_View->Set(0, 0);
      m_View->Set(0, 1);
    }
  }
  ~PdfPreferences() {
    if (m_Export) m_Export->Set(m_ExportWas, 0);
    if (m_Print) m_Print->Set(m_PrintWas, 0);
    if (m_View) {
      m_View->Set(m_ViewWas[0], 0);
      m_View->Set(m_ViewWas[1], 1);
    }
  }
  PdfPreferences(const PdfPreferences&) = delete;
  PdfPreferences& operator=(const PdfPreferences&) = delete;

 private:
  InterfacePtr<IIntPreference> m_Export, m_Print, m_View;
  std::int32_t m_ExportWas = 0, m_PrintWas = 0;
  std::int32_t m_ViewWas[2] = {0, 0};
};

// One document to its PDF through the host's book PDF command.
void ExportPdf(const BookRun& run, const Entry& e, const PMString& targetFile, BookOutcome* outcome) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_BookPDFExportCmd));
  InterfacePtr<IBookPDFExportCmdData> data(cmd, kIID_BookPDFExportCmdData);
  if (!cmd || !data) {
    outcome->notExported.push_back(WithWhy(e.shown, "the host's PDF export cannot be made"));
    return;
  }
  UIDList list(run.contents->GetDataBase());
  // The list holds this one document, so that each call makes one file at targetFile rather than
  // one for the whole book.
  list.Append(e.content);
  data->SetBookFile(run.book->GetBookFileSpec());
  data->SetContents(list, 0);
  const std::uint32_t style = kPdfStyle;
  data->SetStyle(style);
  data->SetOutputFile(IDFile(targetFile), kTrue);
  data->SetFlags(kPdfFlags);
  if (CmdUtils::ProcessCommand(cmd) == kSuccess) {
    ++outcome->done;
  } else {
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);  // this document's failure, not the next one's
    outcome->notExported.push_back(WithWhy(e.shown, "the PDF could not be written"));
  }
}

// One format's pass over the book's documents: the progress, the documents
// that cannot be reached, the files kept at "No"; exportOne writes the rest.
// True when the user cancelled.
template <typename ExportOne>
bool RunOverBook(const BookRun& run, OverwriteAnswer answer, const char* title, const char* extension,
                 BookOutcome* outcome, ExportOne exportOne) {
  const auto count = static_cast<std::uint32_t>(run.entries.size());
  BatchProgress progress(title, count, "Exporting file ");
  // Asked before the first document and again after each one, so a document under way is finished
  // before the loop stops.
  bool cancelled = progress.Cancelled();
  for (std::uint32_t i = 0; i < count && !cancelled; ++i) {
    const Entry& e = run.entries[i];
    const PMString name = TargetName(e, extension);
    const PMString targetFile = Joined(run.folder, name);
    // Counts from 1 for the user and names the target, as in "Exporting file 2/5 ch (2).qdx".
    progress.Before(i + 1, name);
    // The order of the tests matters: an unreadable name has no target worth checking, and the
    // folder is made before a file in it is looked for. Each case goes on to progress.After, so
    // one failure does not stop the run.
    if (e.name.IsEmpty()) {
      PMString which("book document ");
      PMString n;
      n.AsNumber(static_cast<std::int32_t>(i + 1));
      which.Append(n);
      outcome->notOpened.push_back(which);
    } else if (!MakeFolder(run.folder)) {
      outcome->notExported.push_back(WithWhy(e.shown, "the book's folder could not be made"));
    } else if (answer == kSkipExisting && FileUtils::DoesFileExist(IDFile(targetFile))) {
      outcome->skipped.push_back(name);
    } else {
      exportOne(e, targetFile);
    }
    progress.After(i + 1);
    cancelled = progress.Cancelled();
  }
  return cancelled;
}

}  // namespace

// Spaces go one at a time from the end: "Notes" with two spaces after it, length 7, ends up 5
// long. A text of three spaces stops at one, so a caller must still test for a blank result.
void TrimTrailingSpaces(PMString& text) {
  while (text.Length() > 1 && text[text.Length() - 1] == u' ') text.Truncate(1);
}

std::vector<PMString> BookTargetStems(const std::vector<PMString>& fileNames) {
  // Worked through for "ch.indd", "CH.indd" and "ch (2).indd": the first keeps "ch". The second
  // matches it, and "CH (2)" is the third's own name, so it becomes "CH (3)". The third then keeps
  // "ch (2)". Without this list the second would take that name first.
  std::vector<PMString> own;  // every document's own name, lower case
  for (const PMString& n : fileNames) own.push_back(Lower(StripExtension(n)));
  std::vector<PMString> given;  // lower case
  std::vector<PMString> stems;
  for (const PMString& n : fileNames) {
    PMString stem = StripExtension(n);
    if (Contains(given, Lower(stem))) {
      for (std::int32_t k = 2;; ++k) {
        PMString candidate = StripExtension(n);
        PMString number;
        number.AsNumber(k);
        candidate.Append(" (");
        candidate.Append(number);
        candidate.Append(")");
        if (!Contains(own, Lower(candidate)) && !Contains(given, Lower(candidate))) {
          stem = candidate;
          break;
        }
      }
    }
    given.push_back(Lower(stem));
    stems.push_back(stem);
  }
  return stems;
}

PMString BookFolderName(IBook* book) {
  if (!book) return PMString();
  const IDFile file = book->GetBookFileSpec();
  PMString name = file.GetFileName();
  const PMString extension = file.GetExtension();
  // The extension comes without its dot, hence the 1: "Report .indb" drops 5 characters to "Report
  // ", and the trim then gives "Report".
  if (!extension.IsEmpty()) name.Truncate(extension.Length() + 1);
  TrimTrailingSpaces(name);
  // A name of spaces alone is no folder name either.
  bool blank = true;
  // An empty name skips the loop and leaves blank true, so it is refused along with names of
  // spaces.
  for (std::int32_t i = 0; i < name.Length(); ++i) blank = blank && name[i] == u' ';
  return blank ? PMString() : name;
}

PMString BookClosingText(const BookOutcome& outcome) {
  PMString text = ClosingText(kExportFinishKey, outcome);
  // A rename is no failure, so ClosingText may have returned just the key's text; the lines below
  // are added either way.
  if (outcome.renamed.empty()) return text;
  text.Append("\n");
  if (outcome.renamed.size() == 1) {
    text.Append("1 document has the file name of another and was written under another name: ");
  } else {
    PMString count;
    count.AsNumber(static_cast<std::int32_t>(outcome.renamed.size()));
    text.Append(count);
    text.Append(" documents have the file names of others and were written under other names: ");
  }
  for (std::size_t i = 0; i < outcome.renamed.size(); ++i) {
    if (i > 0) text.Append(i + 1 == outcome.renamed.size() ? " and " : ", ");
    text.Append(outcome.renamed[i]);
  }
  text.Append(".");
  text.SetTranslatable(kFalse);
  return text;
}

void ClassExportBook::CloseRun(bool cancelled) {
  // Failed also counts what an earlier half put into m_Outcome, so a PDF run cancelled without
  // failures of its own can still end in an alert.
  if (cancelled && !m_Outcome.Failed()) return;
  // Stored before the SilentMode test, so that Outcome tells of the cancel even when no alert is
  // shown.
  m_Outcome.cancelled = cancelled;
  const IniOptions options;
  if (options.SilentMode) return;
  CAlert::ModalAlert(BookClosingText(m_Outcome), PMString("OK"), PMString(), PMString(), 1, 1);
}

bool ClassExportBook::ExportBookToQDX(IPanelControlData* panel, bool showFinalAlert) {
  if (!panel || !panel->FindWidget(kSecondFolderBox)) return false;
  const PMString target = BoxText(panel, kSecondFolderBox);
  BookRun run;
  if (!FindBook(target, &run, &m_Outcome)) return false;
  OverwriteAnswer answer = kNoPrompt;
  // The folder is known only after FindBook. One file of the format there is enough to ask,
  // whether or not a document of this book would replace it.
  if (TargetHasFiles(IDFile(run.folder), "/*.qdx")) answer = AskOverwrite(kOverwriteQDXKey);
  if (answer == kCancelRun) return false;
  const auto count = static_cast<std::uint32_t>(run.entries.size());
  if (count < 1) return false;
  // Both halves read the current book and name its documents by the same rule, so the flag keeps a
  // combined run from listing a rename twice.
  if (!m_RenamesNoted) NoteRenames(run, &m_Outcome);
  m_RenamesNoted = true;

  const bool cancelled = RunOverBook(run, answer, "Export to QDX", ".qdx", &m_Outcome,
                                     [&](const Entry& e, const PMString& file) { ExportDocument(e, file, &m_Outcome); });
  if (showFinalAlert) CloseRun(cancelled);
  return cancelled;
}

void ClassExportBook::ExportBookToPDF(IPanelControlData* panel, bool skip) {
  // A book name the container half refused is said once.
  if (skip || m_Outcome.refused) return;
  if (!panel || !panel->FindWidget(kFirstFolderBox)) return;
  const PMString target = BoxText(panel, kFirstFolderBox);
  BookRun run;
  if (!FindBook(target, &run, &m_Outcome)) return;
  OverwriteAnswer answer = kNoPrompt;
  if (TargetHasFiles(IDFile(run.folder), "/*.pdf")) answer = AskOverwrite(kOverwritePDFKey);
  if (answer == kCancelRun) return;
  const auto count = static_cast<std::uint32_t>(run.entries.size());
  if (count < 1) return;
  if (!m_RenamesNoted) NoteRenames(run, &m_Outcome);
  m_RenamesNoted = true;

  // Made only once the run is sure to start, and must stay a named local: a temporary would
  // restore the settings before the first export. The destructor runs as the function returns,
  // after the closing alert.
  const PdfPreferences preferences;
  const bool cancelled = RunOverBook(run, answer, "Export to PDF", ".pdf", &m_Outcome,
                                     [&](const Entry& e, const PMString& file) { ExportPdf(run, e, file, &m_Outcome); });
  CloseRun(cancelled);
}
