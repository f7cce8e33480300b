/*
 * Fills a batch dialog's folder boxes when it opens, then reacts to its widgets until it closes.
 * The boxes come from the dialog's BatchDialogOf row, so the same code serves dialogs with one box
 * or two. AutoAttach subscribes to the browse buttons and boxes, and Update sorts what they
 * report: browsing and typing refresh OK, while OK checks the folders, closes the dialog and then
 * calls RunBatchAction.
 */
#include "export/front/batch_dialogs.h"

#include "host/core/interface_ptr.h"
#include "host/session/alerts.h"

void BatchDialogController::InitializeDialogFields(IActiveContext*) {
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  if (!panel) return;
  const BatchDialog& dialog = BatchDialogOf(m_Kind);
  // The boxes are filled before OK is set, because UpdateOkButton reads their text back from the
  // panel.
  for (const BatchBox& b : dialog.boxes) ReadFolderSetting(panel.get(), b.box, b.valueName);
  UpdateOkButton(panel.get(), dialog);
}

WidgetID BatchDialogController::ValidateDialogFields(IActiveContext*) { return WidgetID(); }

// No folder is stored here; Browse and the OK branch of Update write the settings.
void BatchDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&) { SystemBeep(); }

void BatchDialogObserver::AutoAttach() {
  CDialogObserver::AutoAttach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  if (!panel) return;
  for (const BatchBox& b : BatchDialogOf(m_Kind).boxes) {
    AttachToWidget(b.browse, kIID_BooleanControlData, panel.get());
    // The box tells of typing, so OK follows what the user types.
    AttachToWidget(b.box, kIID_TextControlData, panel.get());
  }
}

void BatchDialogObserver::AutoDetach() {
  CDialogObserver::AutoDetach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  if (!panel) return;
  // Mirrors AutoAttach: the same widgets with the same protocols, so a subscription added there
  // needs its counterpart here.
  for (const BatchBox& b : BatchDialogOf(m_Kind).boxes) {
    DetachFromWidget(b.browse, kIID_BooleanControlData, panel.get());
    DetachFromWidget(b.box, kIID_TextControlData, panel.get());
  }
}

void BatchDialogObserver::Browse(IPanelControlData* panel, const BatchBox& box) {
  PMString chosen;
  // A cancelled chooser leaves the box, the stored setting and OK as they were.
  if (!ChooseFolder(box, &chosen)) return;
  SetBoxText(panel, box.box, chosen);
  // ExportFolder remembers a chosen folder at once; the others on OK.
  if (m_Kind == BatchDialogKind::kExportFolder) (void)WriteFolderSetting(chosen, box.valueName);
  UpdateOkButton(panel, BatchDialogOf(m_Kind));
}

bool BatchDialogObserver::CheckRunFolders(IPanelControlData* panel) {
  const BatchDialog& dialog = BatchDialogOf(m_Kind);
  for (const BatchBox& b : dialog.boxes) {
    // The first unusable box ends the check, so the user sees one alert at a time.
    const PMString problem = FolderTextProblem(BoxText(panel, b.box));
    if (!problem.IsEmpty()) {
      ShowFixedAlert(problem);
      return false;
    }
  }
  // Only ExportFolder gets here, and its row has both boxes: the second is the target, the first
  // the source. With source "/docs", the target "/docs/out" is refused.
  if (FolderInsideTree(BoxText(panel, kSecondFolderBox), BoxText(panel, kFirstFolderBox))) {
    ShowFixedAlert("The folder for the QDX containers lies inside the folder with the documents, which the export "
                   "reads: choose a folder outside it.");
    return false;
  }
  return true;
}

bool BatchDialogObserver::CheckFoldersExist(IPanelControlData* panel) {
  for (const BatchBox& b : BatchDialogOf(m_Kind).boxes) {
    if (!FolderExists(BoxText(panel, b.box))) {
      SetDialogValidationStatusFailed(kTrue);
      CAlert::InformationAlert(kFolderNotFoundText);
      return false;
    }
  }
  return true;
}

void BatchDialogObserver::Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) {
  InterfacePtr<IControlView> view(subject, kIID_ControlView);
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  const bool exportFolder = m_Kind == BatchDialogKind::kExportFolder;
  if (!view || !panel) {
    // Without a view or panel the widget cannot be identified; ExportFolder still lets the base
    // handle the message, while the other kinds drop it.
    if (exportFolder) CDialogObserver::Update(change, subject, protocol, changedBy);
    return;
  }
  const WidgetID widget = view->GetWidgetID();
  const BatchDialog& dialog = BatchDialogOf(m_Kind);

  if (exportFolder) {
    // Refused folders keep the dialog open: the base then neither applies nor closes.
    const bool ok = widget == kOKButtonWidgetID;
    if (ok && !CheckRunFolders(panel.get())) SetDialogValidationStatusFailed(kTrue);
    CDialogObserver::Update(change, subject, protocol, changedBy);
    if (ok) {
      // The outcome of the base call is read from the dialog itself: still open means refused. If
      // no IDialog is found, the dialog counts as closed and the run starts.
      InterfacePtr<IDialog> shown(this, kIID_Dialog);
      if (shown && shown->IsOpen()) return;  // refused
      CloseDialog(kFalse);
      RunBatchAction(m_Kind, this, panel.get());
      return;
    }
  }

  for (const BatchBox& b : dialog.boxes) {
    if (widget == b.browse && change == kChange_Pressed) {
      Browse(panel.get(), b);
      return;
    }
    if (widget == b.box && change == kChange_TextTyped) {
      UpdateOkButton(panel.get(), dialog);
      return;
    }
  }
  // For ExportFolder the base call above has already handled the remaining messages, Cancel among
  // them.
  if (exportFolder) return;
  if (widget == kOKButtonWidgetID && change == kChange_OKCancel) {
    if (!CheckFoldersExist(panel.get())) return;
    // Written only after every box has passed, so a refused OK stores nothing. A failed write is
    // ignored and does not stop the run.
    for (const BatchBox& b : dialog.boxes) (void)WriteFolderSetting(BoxText(panel.get(), b.box), b.valueName);
    CloseDialog(kFalse);
    RunBatchAction(m_Kind, this, panel.get());
  } else if (widget == kCancelButtonWidgetID) {
    CloseDialog(kFalse);
  }
}
