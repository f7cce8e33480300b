// What OK of each batch dialog starts, after the dialog closed.
#include "export/front/batch_dialogs.h"
#include "export/front/folder_export.h"

void RunBatchAction(BatchDialogKind kind, IPMUnknown*, IPanelControlData* panel) {
  switch (kind) {
    case BatchDialogKind::kExportFolder:
      (void)ExportFolderTree(panel);
      break;
    case BatchDialogKind::kFolderPDF:      // the book export to PDF
    case BatchDialogKind::kFolderQDX_PDF:  // the book export to containers, then to PDF
    case BatchDialogKind::kFolderQDX:      // the book export to containers
    case BatchDialogKind::kImportQDX:      // the batch import of containers
      break;
  }
}
