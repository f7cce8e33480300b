/*
 * Keeps the File submenu in step with the setting in id.ini. Startup reads the options, copies the
 * setting to gExtendedInterface and builds the submenu. The options dialog fills its box from that
 * global; its OK stores the new value, reads the file again and updates the global and the submenu
 * from what it read. Both paths end in BuildFileSubmenu, which can be called repeatedly with
 * either value.
 */
#include "export/front/startup_options.h"

#include <new>

#include "export/front/txt_exp_action_component.h"
#include "host/core/interface_ptr.h"
#include "host/session/alerts.h"
#include "host/session/session_interfaces.h"

// Stays false until Startup has read the options, and also when they could not be allocated.
bool gExtendedInterface = false;

namespace {

constexpr std::uint32_t kPrefix = 0xb4f00;

// Gives an empty pointer when the session has no application; both callers test for that.
InterfacePtr<IMenuManager> MenuManager() {
  InterfacePtr<IApplication> application(GetExecutionContextSession(), kIID_Application);
  return InterfacePtr<IMenuManager>(application ? application->QueryMenuManager() : nullptr);
}

}  // namespace

void BuildFileSubmenu(IMenuManager* menus, bool on) {
  if (!menus) return;
  // Removing first makes the call repeatable: two calls with on set leave one submenu, not two.
  // With on false this is the whole job.
  menus->RemoveMenu(kNewExportSubmenuPath);
  if (!on) return;
  // The submenu entry, at the path ending in a colon, has to exist before the three items are
  // added below it. The items' numbers are those DoAction takes apart again: kPrefix + 0x03 is
  // 0xb4f03, the book export.
  menus->AddMenuItem(ActionID(0), kNewExportSubmenuPath, 1401.0, kFalse, kFalse);
  menus->AddMenuItem(ActionID(kPrefix + 0x02), kNewExportMenuPath, 1.0, kFalse, kFalse);
  menus->AddMenuItem(ActionID(kPrefix + 0x03), kNewExportMenuPath, 2.0, kFalse, kFalse);
  menus->AddMenuItem(ActionID(kPrefix + 0x04), kNewExportMenuPath, 3.0, kFalse, kFalse);
}

void IniFileStartupShutdown::Startup() {
  // The nothrow form yields null instead of an exception, so a failed allocation leaves the flag
  // and the menus untouched.
  m_Options.reset(new (std::nothrow) IniOptions());
  if (!m_Options) return;
  // Set before the menu manager is looked for, so the options dialog shows the stored setting even
  // if no menu could be built.
  gExtendedInterface = m_Options->extendedInterface;
  InterfacePtr<IMenuManager> menus = MenuManager();
  if (!menus) return;
  // The submenu needs both: options that were really read and the setting on. Otherwise this call
  // removes it.
  BuildFileSubmenu(menus.get(), m_Options->m_OptionsRead && m_Options->extendedInterface);
}

void OptionsDialogController::InitializeDialogFields(IActiveContext*) {
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  InterfacePtr<ITriStateControlData> box(panel ? panel->FindWidget(kExtendedInterfaceBox) : nullptr,
                                         kIID_TriStateControlData);
  if (box) box->SetState(gExtendedInterface ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected, kTrue, kTrue);
}

void OptionsDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&) { SystemBeep(); }

void OptionsDialogObserver::AutoAttach() {
  CDialogObserver::AutoAttach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  AttachToWidget(kAboutButton, kIID_TriStateControlData, panel.get());
}

void OptionsDialogObserver::AutoDetach() {
  CDialogObserver::AutoDetach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  DetachFromWidget(kAboutButton, kIID_TriStateControlData, panel.get());
}

void OptionsDialogObserver::Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) {
  CDialogObserver::Update(change, subject, protocol, changedBy);
  InterfacePtr<IControlView> view(subject, kIID_ControlView);
  if (!view) return;
  const WidgetID widget = view->GetWidgetID();
  if (widget == kAboutButton && change == kChange_Pressed) {
    ShowAboutBox();
    return;
  }
  if (widget != kOKButtonWidgetID) return;
  // Fetched before anything is stored, so without a menu manager OK leaves id.ini as it was.
  InterfacePtr<IMenuManager> menus = MenuManager();
  if (!menus) return;
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  InterfacePtr<ITriStateControlData> box(panel ? panel->FindWidget(kExtendedInterfaceBox) : nullptr,
                                         kIID_TriStateControlData);
  const bool on = box && box->IsSelected();
  // Constructing with two arguments stores the setting; the object is kept just to ask whether
  // that worked.
  const IniOptions stored(on, true);
  if (!stored.WrittenBack()) {
    PMString message(
        "The setting could not be stored in id.ini (the file is missing, has no [Options] section, or cannot be "
        "written). The menus stay as id.ini has them.");
    message.SetTranslatable(kFalse);
    CAlert::WarningAlert(message);
  }
  // What id.ini says now decides, as at the next start-up.
  const IniOptions now;
  // The tick itself is not trusted: if the box is ticked but the file cannot be written and still
  // says off, the flag and the submenu stay off.
  gExtendedInterface = now.extendedInterface;
  BuildFileSubmenu(menus.get(), now.m_OptionsRead && now.extendedInterface);
}
