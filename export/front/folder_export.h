#pragma once
// The folder-tree export that OK of the ExportFolder dialog starts: every
// document (".indd") of the source folder and of each of its immediate
// sub-folders is opened, exported to a container in the target folder
// (documents of a sub-folder S into the target's S) and closed again, under
// one progress bar per folder; the run ends with the closing alert, which
// names every document that could not be opened or exported.
#include "export/front/batch_run.h"
#include "host/ui/dialog_interfaces.h"

// The whole run over the dialog's boxes (source first box, target second).
BatchOutcome ExportFolderTree(IPanelControlData* panel);
// The documents of one folder; false when the user cancelled its progress.
// shownFolder names the folder in the outcome's lists (empty: the top).
bool ExportFolderFiles(const PMString& source, const PMString& target, OverwriteAnswer answer, BatchOutcome* outcome,
                       const PMString& shownFolder = PMString());
