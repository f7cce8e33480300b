#pragma once
// The five batch dialogs' controllers and observers. A controller fills the
// folder boxes with the remembered folders and sets OK; an observer keeps OK
// in step with the boxes (typed or chosen), runs the folder chooser, and on
// OK checks the folders and starts the dialog's run. The rows of
// BatchDialogOf (batch_folders.h) say which boxes each dialog has.
#include "export/front/batch_folders.h"
#include "host/ui/dialog_sdk.h"

class BatchDialogController : public CDialogController {
 public:
  BatchDialogController(IPMUnknown* boss, BatchDialogKind kind) : CDialogController(boss), m_Kind(kind) {}
  ~BatchDialogController() override = default;
  void InitializeDialogFields(IActiveContext* context) override;
  // Every field valid: the observer checks the folders.
  WidgetID ValidateDialogFields(IActiveContext* context) override;
  void ApplyDialogFields(IActiveContext* context, const WidgetID& widget) override;

 private:
  BatchDialogKind m_Kind;
};

class BatchDialogObserver : public CDialogObserver {
 public:
  BatchDialogObserver(IPMUnknown* boss, BatchDialogKind kind) : CDialogObserver(boss), m_Kind(kind) {}
  ~BatchDialogObserver() override = default;
  void AutoAttach() override;
  void AutoDetach() override;
  void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) override;

 private:
  void Browse(IPanelControlData* panel, const BatchBox& box);
  // ExportFolder: the folders' texts are usable for a run (else says why).
  bool CheckRunFolders(IPanelControlData* panel);
  // The four others: every box names an existing folder (else says so).
  bool CheckFoldersExist(IPanelControlData* panel);
  BatchDialogKind m_Kind;
};

#define QDX_BATCH_DIALOG(name)                                                                       \
  class name##DialogController final : public BatchDialogController {                                \
   public:                                                                                           \
    explicit name##DialogController(IPMUnknown* boss) : BatchDialogController(boss, BatchDialogKind::k##name) {} \
  };                                                                                                 \
  class name##DialogObserver final : public BatchDialogObserver {                                    \
   public:                                                                                           \
    explicit name##DialogObserver(IPMUnknown* boss) : BatchDialogObserver(boss, BatchDialogKind::k##name) {} \
  };

QDX_BATCH_DIALOG(ExportFolder)
QDX_BATCH_DIALOG(FolderPDF)
QDX_BATCH_DIALOG(FolderQDX_PDF)
QDX_BATCH_DIALOG(FolderQDX)
QDX_BATCH_DIALOG(ImportQDX)

#undef QDX_BATCH_DIALOG

// What OK starts once the dialog has closed (batch_actions.cpp): the folder
// export for ExportFolder; the book export and the batch import for the
// others. panel is the closed dialog's, whose widgets still stand.
void RunBatchAction(BatchDialogKind kind, IPMUnknown* observer, IPanelControlData* panel);

constexpr const char* kFolderNotFoundText = "Folder not found. Check the name folder and try again.";
