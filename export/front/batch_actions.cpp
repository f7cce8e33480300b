// What OK of each batch dialog starts, after the dialog closed. The runs
// come with their own work: the folder export, the book export (to PDF, to
// containers, to both) and the batch import of containers.
#include "export/front/batch_dialogs.h"

void RunBatchAction(BatchDialogKind kind, IPMUnknown*, IPanelControlData*) {
  switch (kind) {
    case BatchDialogKind::kExportFolder:
    case BatchDialogKind::kFolderPDF:
    case BatchDialogKind::kFolderQDX_PDF:
    case BatchDialogKind::kFolderQDX:
    case BatchDialogKind::kImportQDX:
      break;
  }
}
