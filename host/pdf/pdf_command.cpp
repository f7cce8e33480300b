/*
 * Exports a book's content to PDF through a command, and keeps integer preferences for the
 * session. The caller fills the command's data view through its setters, and RunPdf then reads
 * those fields, finds the book, loads the chosen document from its file and passes it to WritePdf.
 * The output file and contents must therefore be set before the command is processed. Progress and
 * most failures go to the session's event log. The preference views hold no values themselves;
 * they read and write one PreferenceStore shared by the session.
 */
#include "host/pdf/pdf_command.h"

#include "host/books/books.h"
#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/document/document_file.h"
#include "host/pdf/pdf_writer.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

class PdfDataView final : public View<IBookPDFExportCmdData, CommandBoss> {
 public:
  using View::View;
  void SetBookFile(const IDFile& book) override { bookFile = book; }
  void SetContents(const UIDList& list, std::int32_t) override { contents = list; }
  void SetStyle(const std::uint32_t& value) override { style = value; }
  void SetOutputFile(const IDFile& file, bool16) override { output = file; }
  void SetFlags(std::uint32_t value) override { flags = value; }

  IDFile bookFile;
  UIDList contents;
  std::uint32_t style = 0;
  IDFile output;
  std::uint32_t flags = 0;
};

ErrorCode RunPdf(CommandBoss& cmd) {
  Session& session = cmd.GetSession();
  InterfacePtr<IBookPDFExportCmdData> data(cmd.Self(), kIID_BookPDFExportCmdData);
  // The stored values are fields of the concrete view, not part of the interface, so the cast is
  // needed to read them.
  auto* d = dynamic_cast<PdfDataView*>(data.get());
  if (!d || d->output.IsEmpty()) return kFailure;
  session.Events().Add("pdf", "book " + d->bookFile.GetPath() + ", " + std::to_string(d->contents.Length()) +
                                  " content(s), style " + FormatHostId(d->style) + ", flags " + FormatHostId(d->flags) +
                                  " to " + d->output.GetPath());
  // The database of the contents decides first; the book file is used only when that finds no
  // book.
  BookBoss* book = session.Part<BookManager>().OfDataBase(d->contents.GetDataBase());
  if (!book) book = session.Part<BookManager>().Find(d->bookFile);
  if (!book || d->contents.IsEmpty()) {
    session.Events().Add("error", "PDF: no book content to draw");
    return kFailure;
  }
  // The first entry of the contents picks the document to draw. It is read from its file below,
  // not taken from an open document.
  const auto it = book->Files().find(d->contents.At(0));
  if (it == book->Files().end()) return kFailure;
  const IDFile document = it->second;
  DocumentData content;
  // Only DocumentError becomes a logged failure; any other exception leaves this function.
  try {
    content = ReadDocumentFile(document.GetPath());
  } catch (const DocumentError& e) {
    session.Events().Add("error", std::string("PDF: cannot open ") + e.what());
    return kFailure;
  }
  std::string error;
  if (!WritePdf(content, document.GetFileName().GetUTF16(), d->output.GetPath(), &error)) {
    session.Events().Add("error", "PDF: " + error);
    return kFailure;
  }
  session.Events().Add("pdf", "wrote " + d->output.GetPath());
  return kSuccess;
}

// kIID is the key under which the store keeps this group's values, so the same setting number in
// two groups stays separate. It must match the interface the view is registered for.
template <std::uint32_t kIID>
class PreferenceView final : public View<IIntPreference> {
 public:
  using View::View;
  std::int32_t Get(std::int32_t setting) const override {
    return Owner().GetSession().template Part<PreferenceStore>().Get(PMIID(kIID), setting);
  }
  // The value comes first here but last in the store's Set. Both are integers, so a swap would
  // compile unnoticed.
  void Set(std::int32_t value, std::int32_t setting) override {
    Owner().GetSession().template Part<PreferenceStore>().Set(PMIID(kIID), setting, value);
  }
};

}  // namespace

std::int32_t PreferenceStore::Get(PMIID iid, std::int32_t setting) const {
  const auto it = m_Values.find({iid, setting});
  // A setting that was never set reads as 1, not 0, and reading it adds no entry.
  return it == m_Values.end() ? 1 : it->second;
}

void PreferenceStore::Set(PMIID iid, std::int32_t setting, std::int32_t value) { m_Values[{iid, setting}] = value; }

void RegisterPdfViews(ClassRegistry& classes) {
  classes.Inherit(kClass_BookPDFExportCmd, kClass_GenericCommand);
  classes.Define<PdfDataView>(kClass_BookPDFExportCmd, kIID_BookPDFExportCmdData);
  // RunPdf depends on PdfDataView being defined for this same class; with another view its cast
  // fails and the command returns kFailure.
  RegisterCommandClass(kClass_BookPDFExportCmd, "BookPDFExport", &RunPdf);
  classes.Define<PreferenceView<0x2507>>(kClass_Session, kIID_PDFExportPrefs);
  classes.Define<PreferenceView<0x25B4>>(kClass_Session, kIID_PDFPrintPrefs);
  classes.Define<PreferenceView<0x25D4>>(kClass_Session, kIID_PDFViewPrefs);
}

}  // namespace host
