#pragma once
// The bases of a plug-in's dialog controller and observer. The controller's
// defaults: every field valid, apply does nothing. The observer's base
// attaches to the dialog's OK and Cancel buttons; on OK it validates,
// applies and closes, on Cancel it closes.
#include "host/plugins/plugin_sdk.h"
#include "host/ui/dialog_interfaces.h"

class CDialogController : public CPMUnknown<IDialogController> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~CDialogController() = default;
  void InitializeDialogFields(IActiveContext*) override {}
  WidgetID ValidateDialogFields(IActiveContext*) override { return WidgetID(); }
  void ApplyDialogFields(IActiveContext*, const WidgetID&) override {}

  // Helpers on the dialog's widgets; a missing widget or interface does nothing.
  void SetTextControlData(const WidgetID& widget, const PMString& text, bool16 invalidate = kTrue,
                          bool16 notify = kFalse);
  PMString GetTextControlData(const WidgetID& widget) const;
  void SetTriStateControlData(const WidgetID& widget, bool16 selected, bool16 invalidate = kTrue,
                              bool16 notify = kTrue);
  bool16 GetTriStateControlData(const WidgetID& widget) const;
};

class CDialogObserver : public CPMUnknown<IObserver> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~CDialogObserver() = default;
  void AutoAttach() override;
  void AutoDetach() override;
  void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) override;

  // Attaches this observer to a widget of the panel for protocol.
  void AttachToWidget(const WidgetID& widget, PMIID protocol, IPanelControlData* panel);
  void DetachFromWidget(const WidgetID& widget, PMIID protocol, IPanelControlData* panel);
  void CloseDialog(bool16 cancelled = kFalse);
  // While set, OK does not apply or close (the base Update clears it after the check).
  void SetDialogValidationStatusFailed(bool16 failed);
};
