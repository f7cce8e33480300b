/*
 * Starts the book export that fits the dialog's kind and returns what it recorded.
 */
#include "export/front/book_dialogs.h"

#include <memory>

#include "host/core/interface_ptr.h"

BookOutcome RunBookExport(BatchDialogKind kind, IPMUnknown* observer) {
  InterfacePtr<IPanelControlData> panel(observer, kIID_PanelControlData);
  auto book = std::make_unique<ClassExportBook>();
  switch (kind) {
    case BatchDialogKind::kFolderQDX:
      (void)book->ExportBookToQDX(panel.get(), true);
      break;
    case BatchDialogKind::kFolderPDF:
      book->ExportBookToPDF(panel.get(), false);
      break;
    case BatchDialogKind::kFolderQDX_PDF: {
      // The same ClassExportBook does both halves, so failures add up in one outcome; only the
      // second half is asked to close the run.
      const bool cancelled = book->ExportBookToQDX(panel.get(), false);
      book->ExportBookToPDF(panel.get(), cancelled);
      break;
    }
    default:
      break;
  }
  return book->Outcome();
}
