/*
 * Dispatches the plug-in's menu actions to an alert, a dialog or the opening of a book. DoAction
 * takes the prefix off the action number and branches on the rest. OpenBooks serves both the
 * enabling of the book export and its start, so the two judge by the same count. The component
 * adds no state of its own: the session is asked for the host's services at each call, and a
 * missing one mostly means that nothing happens.
 */
#include "export/front/txt_exp_action_component.h"

#include "host/books/books.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/service_registry.h"
#include "host/session/alerts.h"
#include "host/session/locale_setting.h"
#include "host/session/session_interfaces.h"
#include "host/ui/choosers.h"
#include "host/ui/dialog_interfaces.h"
#include "host/ui/menu_manager.h"
#include "host/core/create_object.h"

namespace {

// The number of open books; -1 without a book manager.
std::int32_t OpenBooks() {
  // The -1 differs from 0 on purpose: callers do nothing when the count is unknown, but disable or
  // warn when no book is open.
  InterfacePtr<IBookManager> books(GetExecutionContextSession(), kIID_BookManager);
  return books ? books->GetBookCount() : -1;
}

}  // namespace

void TxtExpActionComponent::UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown*) {
  if (!list) return;
  // Goes on after a match, so every entry of the book export in the list gets its state; other
  // actions are left alone.
  for (std::int32_t n = list->Length() - 1; n >= 0; --n) {
    if (list->GetNthAction(n) != kExportBookAction) continue;
    const std::int32_t open = OpenBooks();
    // With 2 open books the action is enabled, with 0 disabled; with -1 the state stays as the
    // host had it.
    if (open >= 0) list->SetNthActionState(n, open > 0 ? kEnabledAction : kDisabled_Unselected);
  }
}

void TxtExpActionComponent::DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) {
  const std::uint32_t id = action.Get();
  // The subtraction below is unsigned and would wrap for a smaller number, so such actions are
  // turned away first. 0xb4f04 passes and gives 0x04, which opens dialog 760.
  if (id < kTxtExpPrefix) return;
  switch (id - kTxtExpPrefix) {
    case 0x00:
      ShowAboutBox();
      break;
    case 0x01:
      OpenPluginDialog(710);
      break;
    case 0x02:
      OpenBookFile();
      break;
    case 0x03: {
      // Counted again at the moment of use, because the menu state may be older than the last book
      // closed.
      const std::int32_t open = OpenBooks();
      if (open < 0) break;
      if (open < 1) {
        PMString warning("Please open the book.");
        warning.SetTranslatable(kFalse);
        CAlert::WarningAlert(warning);
        break;
      }
      OpenPluginDialog(720);
      break;
    }
    case 0x04:
      OpenPluginDialog(760);
      break;
    case 0x05:
      OpenPluginDialog(770);
      break;
    case 0x06:
      OpenPluginDialog(780);
      break;
    default:
      break;
  }
}

void ShowAboutBox() {
  PMString message("0xb4f00kTxtExpAboutBoxStringKey");
  // The text is a string-table key, so it is translated here; the book warning above is plain text
  // and is marked untranslatable instead.
  message.Translate();
  CAlert::ModalAlert(message, PMString("OK"), PMString(), PMString(), 1, 1);
}

void OpenPluginDialog(std::int32_t id) {
  InterfacePtr<IApplication> application(GetExecutionContextSession(), kIID_Application);
  if (!application) return;
  InterfacePtr<IDialogMgr> dialogs(application->QueryDialogMgr());
  if (!dialogs) return;
  // Names the dialog by locale, plug-in and resource number; the plug-in's ID is the same 0xb4f00
  // the action numbers start from.
  const RsrcSpec resource(WLocaleSetting::GetLocale(), PluginID(kTxtExpPrefix), kViewRsrcType, id, kTrue);
  InterfacePtr<IDialog> dialog(dialogs->CreateNewDialog(resource, IDialogMgr::kMovableModal, kTrue, kTrue, kFalse));
  if (!dialog) return;
  dialog->Open(nullptr, kTrue);
}

void OpenBookFile() {
  // The open service is optional: if the registry or the service is missing, the chooser still
  // runs and the mode falls back to 2.
  InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), kIID_ServiceRegistry);
  InterfacePtr<IPMUnknown> service(registry ? registry->QueryServiceProviderByService(kService_OpenFile) : nullptr);
  InterfacePtr<IOpenFileService> openFile(service, kIID_OpenFileService);
  // Adopt takes over the reference that CreateObject made, so the chooser is released when this
  // function ends.
  auto chooser = InterfacePtr<IFileChooser>::Adopt(CreateObject(kClass_OpenFileChooser, kIID_FileChooser));
  if (!chooser) return;
  chooser->AddFilter(PMString("Book (*.indb)"), PMString("indb"));
  chooser->SetOptions(0x4800);
  SysFileList files;
  const PMString title("Select a Book file");
  if (!chooser->DoDialog(nullptr, files, kFalse, &title, nullptr)) return;
  const IDFile* chosen = files.GetNthFile(0);
  // An empty path counts as no choice, just like a cancelled dialog.
  if (!chosen || chosen->GetPath().empty()) return;

  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
  InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
  if (!cmd || !data) return;
  std::int32_t mode = 2;
  InterfacePtr<IOpenMode> openMode(openFile, kIID_OpenMode);
  // Read after the chooser has closed. "Original" wins over "copy": 0 for the original, 1 for a
  // copy, 2 when neither is set or no mode is available.
  if (openMode) mode = openMode->OpenOriginal() ? 0 : openMode->OpenCopy() ? 1 : 2;
  data->Set(*chosen, 2, mode, 0, 0);
  (void)CmdUtils::ProcessCommand(cmd);  // its error code is not looked at
}
