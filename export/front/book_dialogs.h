#pragma once
// What OK of the three book-target dialogs starts, once their folders passed
// the check, were stored and the dialog closed: the book export of the
// dialog (FolderQDX: containers; FolderPDF: PDF files; FolderQDX_PDF:
// containers, then PDF files unless the container half was cancelled
// through its progress bar, with one closing alert for both).
#include "export/front/batch_folders.h"
#include "export/front/book_export.h"

// The outcome of both halves (empty for a dialog that is no book dialog).
BookOutcome RunBookExport(BatchDialogKind kind, IPMUnknown* observer);
