#pragma once
// The interfaces of dialogs and their widgets, as the plug-ins' controllers
// and observers call them, and those the host calls on the plug-ins'
// implementations (IDialogController, IObserver).
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/session/locale_setting.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IControlView : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ControlView;
  virtual WidgetID GetWidgetID() const = 0;                             // op9
  virtual void Enable(bool16 enable = kTrue, bool16 invalidate = kTrue) = 0;  // op59
  virtual void Disable(bool16 invalidate = kTrue) = 0;                  // op60
  virtual bool16 IsEnabled() const = 0;
};

class IBooleanControlData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_BooleanControlData;
  // The flags are recorded; the selection follows the operation alone.
  virtual void Select(bool16 notifyOfChange = kTrue, bool16 invalidate = kTrue) = 0;    // op3
  virtual void Deselect(bool16 notifyOfChange = kTrue, bool16 invalidate = kTrue) = 0;  // op4
  virtual bool16 IsSelected() const = 0;
};

class ITextControlData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextControlData;
  virtual void SetString(const PMString& text, bool16 invalidate = kFalse, bool16 notify = kFalse,
                         bool16 translate = kTrue) = 0;  // op3
  virtual PMString GetString() const = 0;               // op4
};

class ITriStateControlData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TriStateControlData;
  enum TriState : std::int32_t { kUnselected = 0, kMixed = 1, kSelected = 2 };
  virtual void SetState(std::int32_t state, bool16 invalidate = kTrue, bool16 notify = kTrue) = 0;
  virtual std::int32_t GetState() const = 0;
  virtual bool16 IsSelected() const = 0;  // state kSelected
};

class IObserver;

class ISubject : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Subject;
  // The observer gets one Update per notification of this protocol.
  virtual void AttachObserver(IObserver* observer, PMIID protocol) = 0;
  virtual void DetachObserver(IObserver* observer, PMIID protocol) = 0;
};

class IObserver : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Observer;
  virtual void AutoAttach() = 0;
  virtual void AutoDetach() = 0;
  virtual void Update(ClassID change, ISubject* subject, PMIID protocol, void* changedBy) = 0;
};

class IPanelControlData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_PanelControlData;
  // op10: the widget with this ID (no reference: the dialog keeps it); null when none.
  virtual IControlView* FindWidget(WidgetID id, std::int32_t depth = 9999) const = 0;
};

// The context the controller's operations are given (the session's).
class IActiveContext;

class IDialogController : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DialogController;
  virtual void InitializeDialogFields(IActiveContext* context) = 0;
  // The widget whose field is not valid; 0 (an invalid ID) when all are.
  virtual WidgetID ValidateDialogFields(IActiveContext* context) = 0;
  virtual void ApplyDialogFields(IActiveContext* context, const WidgetID& widget) = 0;
};

class IDialog : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Dialog;
  // Queues the dialog and returns at once; the session runs it once the
  // current action has returned.
  virtual void Open(IPMUnknown* parent = nullptr, bool16 setFocus = kTrue) = 0;
  // Closes it (again: nothing); the widgets stay until the notification returns.
  virtual void Close() = 0;
  virtual bool16 IsOpen() const = 0;
  virtual void SetValidationFailed(bool16 failed) = 0;
  virtual bool16 ValidationFailed() const = 0;
};

// What names a dialog's resource: the locale, the plug-in, the kind ('VIEW'), the ID.
struct RsrcSpec {
  RsrcSpec(PMLocaleId locale, PluginID plugin, std::uint32_t type, std::int32_t id, bool16 initiallyVisible = kTrue)
      : fLocale(locale), fPlugin(plugin), fType(type), fID(id), fVisible(initiallyVisible) {}
  PMLocaleId fLocale;
  PluginID fPlugin;
  std::uint32_t fType;
  std::int32_t fID;
  bool16 fVisible;
};
constexpr std::uint32_t kViewRsrcType = 0x56494557;  // 'VIEW'

class IDialogMgr : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DialogMgr;
  enum DialogType : std::int32_t { kModeless = 0, kMovableModal = 1 };
  // A new dialog from the resource, with one reference; null when the
  // plug-in has no such dialog or its controller or observer cannot be made.
  virtual IDialog* CreateNewDialog(const RsrcSpec& resource, DialogType kind, bool16 a = kTrue, bool16 b = kTrue,
                                   bool16 c = kFalse) = 0;
  // op12: while set, alerts are not shown: each is logged and answered with
  // its default button (the session's alert suppression).
  virtual void SetHideNonCriticalAlerts(bool16 hide) = 0;
};
