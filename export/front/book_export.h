#pragma once
// The export of the open book: one container (ExportBookToQDX) or one PDF
// (ExportBookToPDF) per book document, into a folder named after the book
// under the folder of the dialog's box, with the overwrite prompt, one
// progress bar per half and the closing alert of the batch runs. A document
// that fails is named and the run goes on; documents with the same file name
// from different folders keep apart under a suffixed name; a document the
// user has open is exported as it is and left open; the PDF preferences are
// put back as they were.
#include <cstdint>
#include <vector>

#include "export/front/batch_run.h"
#include "host/books/books.h"
#include "host/ui/dialog_interfaces.h"

// Removes the spaces that end text, but never its first character: a text
// of spaces only, or whose spaces lead it, keeps them.
void TrimTrailingSpaces(PMString& text);

// The target names (without extension) of the book's documents, given their
// file names in book order: each name less its extension; a name equal
// (ignoring case, as the target's file system does) to an earlier one's gets
// " (n)" with the least n from 2 that makes it equal to no other document's
// name and no name given before.
std::vector<PMString> BookTargetStems(const std::vector<PMString>& fileNames);

// The folder the book's files go into: the book file's name less the
// extension the host reports for it (none for "Notes" or ".indb"), its
// ending spaces trimmed; empty when nothing but spaces is left.
PMString BookFolderName(IBook* book);

// What both halves of one export did, for the one closing alert.
struct BookOutcome : BatchOutcome {
  std::vector<PMString> renamed;  // "Folder/name.indd as name (2)"
  bool refused = false;           // no usable book folder name
};

// The closing text: the batch runs' text, then the documents given another name.
PMString BookClosingText(const BookOutcome& outcome);

class ClassExportBook {
 public:
  ClassExportBook() = default;
  virtual ~ClassExportBook() = default;
  ClassExportBook(const ClassExportBook&) = delete;
  ClassExportBook& operator=(const ClassExportBook&) = delete;

  // Containers into the folder of the second box (0xb4f00 + 0x08). The
  // closing alert only when showFinalAlert; true when the user cancelled its
  // progress bar (not at the overwrite prompt, nor without a book).
  bool ExportBookToQDX(IPanelControlData* panel, bool showFinalAlert);
  // PDF files into the folder of the first box (0xb4f00 + 0x0d); nothing at
  // all when skip.
  void ExportBookToPDF(IPanelControlData* panel, bool skip);

  const BookOutcome& Outcome() const { return m_Outcome; }

 private:
  // The run's closing alert, unless SilentMode is set; when the user cancelled
  // the progress only if something failed.
  void CloseRun(bool cancelled);
  BookOutcome m_Outcome;
  bool m_RenamesNoted = false;
};
