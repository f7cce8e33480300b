/*
 * Turns two ticks into the number of the dialog that follows. The controller ticks both boxes when
 * the fields are initialised; on OK the observer reads them back, lets BookTargetDialogFor choose
 * and passes the number to OpenPluginDialog. Ticking and reading both go through FindBox, so a
 * missing panel or box is handled in one place.
 */
#include "export/front/select_type_dialog.h"

#include "export/front/txt_exp_action_component.h"
#include "host/core/interface_ptr.h"
#include "host/session/alerts.h"

namespace {

// Hands the panel back through the third argument so that it stays held while the caller uses the
// box. The box comes with a reference of its own, which the caller's InterfacePtr must take over.
// Callers declare the panel first, so the box is released before it.
ITriStateControlData* FindBox(IPMUnknown* owner, const WidgetID& widget, InterfacePtr<IPanelControlData>* panel) {
  *panel = InterfacePtr<IPanelControlData>(owner, kIID_PanelControlData);
  IControlView* view = *panel ? (*panel)->FindWidget(widget, 9999) : nullptr;
  return view ? static_cast<ITriStateControlData*>(view->QueryInterface(kIID_TriStateControlData)) : nullptr;
}

}  // namespace

void SelectCheckBox(IPMUnknown* owner, const WidgetID& widget) {
  InterfacePtr<IPanelControlData> panel;
  InterfacePtr<ITriStateControlData> box(FindBox(owner, widget, &panel));
  if (box) box->SetState(ITriStateControlData::kSelected, kTrue, kTrue);
}

bool IsCheckBoxSelected(IPMUnknown* owner, const WidgetID& widget) {
  InterfacePtr<IPanelControlData> panel;
  InterfacePtr<ITriStateControlData> box(FindBox(owner, widget, &panel));
  return box && box->IsSelected() != kFalse;
}

std::int32_t BookTargetDialogFor(bool qdx, bool pdf) {
  // Both must be tested first, since either single test would match too: (true, true) has to give
  // 750, not 730.
  if (qdx && pdf) return 750;
  if (qdx) return 730;
  if (pdf) return 740;
  return 0;
}

void SelectTypeDialogController::InitializeDialogFields(IActiveContext*) {
  SelectCheckBox(this, kQDXFormatBox);
  SelectCheckBox(this, kPDFFormatBox);
}

void SelectTypeDialogController::ApplyDialogFields(IActiveContext*, const WidgetID&) { SystemBeep(); }

void SelectTypeDialogObserver::AutoAttach() {
  CDialogObserver::AutoAttach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  if (panel) AttachToWidget(kSelectTypeAboutButton, kIID_TriStateControlData, panel.get());
}

// Mirrors AutoAttach: the widget and the interface must be the same pair, or the button's subject
// would keep this observer.
void SelectTypeDialogObserver::AutoDetach() {
  CDialogObserver::AutoDetach();
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  if (panel) DetachFromWidget(kSelectTypeAboutButton, kIID_TriStateControlData, panel.get());
}

void SelectTypeDialogObserver::Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) {
  CDialogObserver::Update(change, subject, protocol, changedBy);
  InterfacePtr<IControlView> view(subject, kIID_ControlView);
  // Changes from a subject that is no widget end here, after the base has seen them.
  if (!view) return;
  const WidgetID widget = view->GetWidgetID();
  if (widget == kSelectTypeAboutButton && change == kChange_Pressed) {
    ShowAboutBox();
  } else if (widget == kOKButtonWidgetID) {
    // The boxes still stand after the base closed the dialog.
    const std::int32_t next = BookTargetDialogFor(IsCheckBoxSelected(this, kQDXFormatBox),
                                                  IsCheckBoxSelected(this, kPDFFormatBox));
    // With neither box ticked next is 0, and OK opens nothing further.
    if (next != 0) OpenPluginDialog(next);
  }
}
