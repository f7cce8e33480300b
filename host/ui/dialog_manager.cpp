/*
 * Runs plug-in dialogs without a screen, with scripted acts taking the place of the user. The
 * views are thin: the state they read and write sits in WidgetBoss and DialogBoss. A dialog is
 * created from its resource, queued by Open, and run after the action returns; Run then asks the
 * answer provider for one act at a time, and Apply changes the widget and notifies its observers.
 * CDialogObserver turns an OK or Cancel notification into validating, applying and closing, and
 * closing is what ends the loop in Run.
 */
#include "host/ui/dialog_manager.h"

#include <algorithm>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/plugins/implementation_registry.h"
#include "host/plugins/plugin_host.h"
#include "host/ui/dialog_sdk.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Bounds the loop in Run, so answers that never close a dialog end in a logged error and a forced
// close rather than a hang.
constexpr std::int32_t kMostActsPerDialog = 10000;


bool IsPressable(WidgetKind kind) {
  return kind == WidgetKind::kButton || kind == WidgetKind::kOK || kind == WidgetKind::kCancel ||
         kind == WidgetKind::kCheckBox || kind == WidgetKind::kTriStateButton;
}
bool IsTriState(WidgetKind kind) { return kind == WidgetKind::kCheckBox || kind == WidgetKind::kTriStateButton; }

// The enabled flag set here is what Apply checks before it lets an act reach the widget.
class ControlView final : public View<IControlView, WidgetBoss> {
 public:
  using View::View;
  WidgetID GetWidgetID() const override { return Owner().Resource().id; }
  void Enable(bool16 enable, bool16 invalidate) override {
    Owner().GetSession().Events().Add("widget", Owner().Dialog().Name() + ": enable " + FormatHostId(GetWidgetID()) +
                                                    " (" + std::to_string(enable) + ", " + std::to_string(invalidate) + ")");
    Owner().enabled = true;
  }
  void Disable(bool16 invalidate) override {
    Owner().GetSession().Events().Add("widget", Owner().Dialog().Name() + ": disable " +
                                                    FormatHostId(GetWidgetID()) + " (" + std::to_string(invalidate) + ")");
    Owner().enabled = false;
  }
  bool16 IsEnabled() const override { return Owner().enabled ? kTrue : kFalse; }
};

// Shares the widget's state field with TriStateControlData, with 2 for selected and 0 for not, so
// a mixed state of 1 reads as not selected here. Selecting sends no notification, so an observer
// may do it inside Update without being called again.
class BooleanControlData final : public View<IBooleanControlData, WidgetBoss> {
 public:
  using View::View;
  void Select(bool16 notify, bool16 invalidate) override { Set(2, "select", notify, invalidate); }
  void Deselect(bool16 notify, bool16 invalidate) override { Set(0, "deselect", notify, invalidate); }
  bool16 IsSelected() const override { return Owner().state == 2 ? kTrue : kFalse; }

 private:
  void Set(std::int32_t state, const char* what, bool16 a, bool16 b) {
    Owner().GetSession().Events().Add("widget", Owner().Dialog().Name() + ": " + what + " " +
                                                    FormatHostId(Owner().Resource().id) + " (" +
                                                    std::to_string(a) + ", " + std::to_string(b) + ")");
    Owner().state = state;
  }
};

class TextControlData final : public View<ITextControlData, WidgetBoss> {
 public:
  using View::View;
  // Works on a copy because Translate changes the string in place. Pass translate as kFalse for
  // text that must be kept exactly as given.
  void SetString(const PMString& text, bool16, bool16, bool16 translate) override {
    PMString t = text;
    if (translate) t.Translate();
    Owner().text = t.GetUTF16();
  }
  PMString GetString() const override { return PMString(Owner().text); }
};

class TriStateControlData final : public View<ITriStateControlData, WidgetBoss> {
 public:
  using View::View;
  void SetState(std::int32_t state, bool16, bool16) override {
    // Out-of-range values are pulled to the nearest end: 5 becomes 2 and -1 becomes 0.
    Owner().state = std::clamp<std::int32_t>(state, kUnselected, kSelected);
  }
  std::int32_t GetState() const override { return Owner().state; }
  bool16 IsSelected() const override { return Owner().state == kSelected ? kTrue : kFalse; }
};

class SubjectView final : public View<ISubject, WidgetBoss> {
 public:
  using View::View;
  // The same observer and protocol pair is entered once, so attaching twice still gives one
  // Update; the same observer may attach again under another protocol. No reference is taken here,
  // so an observer must detach before it goes away.
  void AttachObserver(IObserver* observer, PMIID protocol) override {
    auto& list = Owner().observers;
    if (observer && std::find(list.begin(), list.end(), std::make_pair(observer, protocol)) == list.end())
      list.emplace_back(observer, protocol);
  }
  void DetachObserver(IObserver* observer, PMIID protocol) override {
    auto& list = Owner().observers;
    list.erase(std::remove(list.begin(), list.end(), std::make_pair(observer, protocol)), list.end());
  }
};

class PanelView final : public View<IPanelControlData, DialogBoss> {
 public:
  using View::View;
  // The depth is ignored because a dialog keeps its widgets in one flat list.
  IControlView* FindWidget(WidgetID id, std::int32_t) const override {
    WidgetBoss* w = Owner().Find(id);
    if (!w) return nullptr;
    IPMUnknown* p = w->Query(kIID_ControlView);
    if (!p) return nullptr;
    p->Release();  // the dialog keeps its widgets
    return dynamic_cast<IControlView*>(p);
  }
};

class DialogView final : public View<IDialog, DialogBoss> {
 public:
  using View::View;
  void Open(IPMUnknown*, bool16) override { Owner().GetSession().Part<DialogManager>().Queue(Owner()); }
  // Clearing open stops the loop in Run, and closed keeps Queue from taking the dialog again.
  // Nothing is destroyed here, so an observer can call this from its own Update and carry on.
  void Close() override {
    if (Owner().closed) return;
    Owner().closed = true;
    Owner().open = false;
    Owner().GetSession().Events().Add("dialog", "closed " + Owner().Name());
  }
  bool16 IsOpen() const override { return Owner().open ? kTrue : kFalse; }
  void SetValidationFailed(bool16 failed) override { Owner().validationFailed = failed != kFalse; }
  bool16 ValidationFailed() const override { return Owner().validationFailed ? kTrue : kFalse; }
};

class DialogMgrView final : public View<IDialogMgr> {
 public:
  using View::View;
  IDialog* CreateNewDialog(const RsrcSpec& resource, DialogType, bool16, bool16, bool16) override {
    // Only 'VIEW' resources describe dialogs; of the rest of the spec, just the plug-in and the ID
    // choose the resource.
    if (resource.fType != kViewRsrcType) return nullptr;
    return Owner().GetSession().Part<DialogManager>().Create(resource.fPlugin, resource.fID);
  }
  void SetHideNonCriticalAlerts(bool16 hide) override {
    Owner().GetSession().Part<DialogManager>().hideNonCriticalAlerts = hide != kFalse;
    // The session's own switch: while on, alerts are logged and answered with their default.
    Owner().GetSession().SetAlertsSuppressed(hide != kFalse);
    Owner().GetSession().Events().Add("dialog", std::string("non-critical alerts ") + (hide ? "hidden" : "shown"));
  }
};

}  // namespace

WidgetBoss::WidgetBoss(Session& session, DialogBoss& dialog, const ResourceWidget& widget)
    : Boss(session, kClass_Widget, BossLifetime::kOwned), m_Dialog(dialog), m_Resource(widget) {
  // A text box starts empty, and its label is not taken as content. Other kinds start with their
  // label, which is then what GetString returns.
  text = widget.kind == WidgetKind::kTextEdit ? std::u16string() : widget.label;
}

DialogBoss::DialogBoss(Session& session, ClassID cls, PluginID plugin, const ResourceDialog& dialog)
    : Boss(session, cls, BossLifetime::kOwned), m_Plugin(plugin), m_Resource(dialog) {
  // Each widget is allocated on its own, so pointers handed out by Find do not depend on the
  // vector's storage. Resource order is kept and shows again in State.
  for (const ResourceWidget& w : dialog.widgets) m_Widgets.push_back(std::make_unique<WidgetBoss>(session, *this, w));
}

DialogBoss::~DialogBoss() = default;

// If two widgets share an ID, the first in resource order is found.
WidgetBoss* DialogBoss::Find(WidgetID id) const {
  for (const auto& w : m_Widgets) {
    if (w->Resource().id == id) return w.get();
  }
  return nullptr;
}

std::string DialogBoss::Name() const { return "dialog " + std::to_string(m_Resource.id); }

// A snapshot for the answer provider, built anew for each act so that it shows what the last one
// changed. Labels come from the resource and are translated here, and current text is reported for
// text boxes only.
DialogState DialogBoss::State() const {
  DialogState s;
  s.id = m_Resource.id;
  PMString title(m_Resource.title);
  title.Translate();
  s.title = title.GetUTF16();
  for (const auto& w : m_Widgets) {
    DialogWidgetState ws;
    ws.id = w->Resource().id.Get();
    ws.kind = WidgetKindName(w->Resource().kind);
    PMString label(w->Resource().label);
    label.Translate();
    ws.label = label.GetUTF16();
    ws.enabled = w->enabled;
    ws.text = w->Resource().kind == WidgetKind::kTextEdit ? w->text : std::u16string();
    ws.state = w->state;
    s.widgets.push_back(std::move(ws));
  }
  return s;
}

DialogManager::~DialogManager() = default;

IDialog* DialogManager::Create(PluginID plugin, std::int32_t id) {
  const PluginHost* plugins = m_Session.FindPart<PluginHost>();
  const LoadedPlugin* loaded = plugins ? plugins->Find(plugin) : nullptr;
  const ResourceDialog* resource = loaded ? loaded->resources.FindDialog(id) : nullptr;
  if (!resource) {
    m_Session.Events().Add("error", "no dialog " + std::to_string(id) + " in plug-in " + FormatHostId(plugin));
    return nullptr;
  }
  // The lookup itself adds an empty entry for a new key, so an invalid class ID means this dialog
  // resource is being used for the first time.
  auto& cls = m_Classes[{plugin, id}];
  if (!cls.IsValid()) {  // one class per dialog resource: its controller and observer are its interfaces
    // The new entry is already counted in the size, so the first dialog resource gets 0x7F010001
    // and the second 0x7F010002. Later dialogs from the same resource reuse the ID and skip the
    // binding.
    cls = ClassID(0x7F010000u + static_cast<std::uint32_t>(m_Classes.size()));
    ClassRegistry& classes = m_Session.Classes();
    // Inheriting the template gives the class its panel and dialog views, so the plug-in's
    // controller and observer can reach both by querying their own object.
    classes.Inherit(cls, kClass_DialogTemplate);
    auto& impls = m_Session.Part<ImplementationRegistry>();
    impls.Bind(cls, kIID_DialogController, resource->controller);
    impls.Bind(cls, kIID_Observer, resource->observer);
  }
  m_Dialogs.push_back(std::make_unique<DialogBoss>(m_Session, cls, plugin, *resource));
  DialogBoss& dialog = *m_Dialogs.back();
  // The reference from this query passes to the caller. While it is held, Release keeps the dialog
  // after its run.
  IPMUnknown* p = dialog.Query(kIID_Dialog);
  m_Session.Events().Add("dialog", "created " + dialog.Name());
  return dynamic_cast<IDialog*>(p);
}

void DialogManager::Queue(DialogBoss& dialog) {
  // Opening twice queues once. Running does not clear queued, so a dialog object runs at most
  // once, and showing it again takes a new one from Create.
  if (dialog.queued || dialog.closed) return;
  dialog.queued = true;
  m_Queue.push_back(&dialog);
  m_Session.Events().Add("dialog", "queued " + dialog.Name());
}

void DialogManager::RunQueued() {
  // An observer may run an action while its dialog is open, which leads back here. If that action
  // opens a second dialog, it waits in the queue until the first has closed.
  if (m_Running) return;  // the outer run takes the newly queued ones
  m_Running = true;
  while (!m_Queue.empty()) {
    DialogBoss* dialog = m_Queue.front();
    // Taken off the queue before it runs, because Run may destroy the dialog and may add others to
    // the queue.
    m_Queue.pop_front();
    Run(*dialog);
  }
  m_Running = false;
}

void DialogManager::Run(DialogBoss& dialog) {
  m_Ran.push_back(dialog.Resource().id);
  dialog.open = true;
  m_Session.Events().Add("dialog", "opened " + dialog.Name());
  {
    // These pointers hold references to the dialog, so they live in an inner block and are gone
    // before Release looks at the count. Without the block the count would not reach zero and the
    // dialog would be kept.
    InterfacePtr<IDialogController> controller(dialog.Self(), kIID_DialogController);
    InterfacePtr<IObserver> observer(dialog.Self(), kIID_Observer);
    if (controller) controller->InitializeDialogFields(nullptr);
    if (observer) observer->AutoAttach();
    // Each pass applies one act. A refused act leaves the dialog open and still counts towards the
    // limit.
    for (std::int32_t n = 0; dialog.open && n < kMostActsPerDialog; ++n)
      Apply(dialog, m_Session.Answers().ActInDialog(dialog.State()));
    if (dialog.open) {
      m_Session.Events().Add("error", dialog.Name() + " dismissed after " + std::to_string(kMostActsPerDialog) + " acts");
    }
    // Does nothing if an act has already closed the dialog; after the act limit it is what closes
    // it.
    InterfacePtr<IDialog>(dialog.Self(), kIID_Dialog)->Close();
    // The provider gets the final state while the widgets still exist.
    m_Session.Answers().DialogClosed(dialog.State());
    if (observer) observer->AutoDetach();
  }
  // May destroy the dialog, so nothing may use the reference after this.
  Release(dialog);
}

void DialogManager::Apply(DialogBoss& dialog, const DialogAct& act) {
  // Handled before the widget lookup, since dismissing concerns the whole dialog. It closes
  // directly, without notifying the observer, so no validation or applying takes place.
  if (act.kind == DialogAct::Kind::kDismiss) {
    m_Session.Events().Add("dialog", dialog.Name() + ": dismissed");
    InterfacePtr<IDialog>(dialog.Self(), kIID_Dialog)->Close();
    return;
  }
  const std::string what = dialog.Name() + ": " + DescribeAct(act);
  WidgetBoss* widget = dialog.Find(WidgetID(act.widget));
  if (!widget) {
    m_Session.Events().Add("error", what + " refused: no such widget");
    return;
  }
  const WidgetKind kind = widget->Resource().kind;
  if (!widget->enabled) {
    m_Session.Events().Add("dialog", what + " refused: the widget is disabled");
    return;
  }
  switch (act.kind) {
    case DialogAct::Kind::kType:
      if (kind != WidgetKind::kTextEdit) {
        m_Session.Events().Add("error", what + " refused: not a text box");
        return;
      }
      // The new value is stored before the notification, here and in the cases below, so an
      // observer that reads the widget in Update sees the result of the act.
      widget->text = act.text;
      m_Session.Events().Add("dialog", what);
      if (widget->Resource().notifiesTyping) NotifyWidget(*widget, kIID_TextControlData, kChange_TextTyped);
      return;
    case DialogAct::Kind::kCheck:
      if (!IsTriState(kind)) {
        m_Session.Events().Add("error", what + " refused: not a checkbox");
        return;
      }
      // Sets the state outright rather than toggling it, and the observers are notified even if it
      // was already so.
      widget->state = act.on ? 2 : 0;
      m_Session.Events().Add("dialog", what);
      NotifyWidget(*widget, kIID_TriStateControlData, kChange_Pressed);
      return;
    case DialogAct::Kind::kPress:
      if (!IsPressable(kind)) {
        m_Session.Events().Add("error", what + " refused: not a button");
        return;
      }
      m_Session.Events().Add("dialog", what);
      if (kind == WidgetKind::kCheckBox) {
        // A press toggles: 2 becomes 0, while 0 and a mixed 1 both become 2.
        widget->state = widget->state == 2 ? 0 : 2;
        NotifyWidget(*widget, kIID_TriStateControlData, kChange_Pressed);
      } else if (kind == WidgetKind::kTriStateButton) {
        // The state is left as it is; observers are told of the press and can set a new state
        // themselves.
        NotifyWidget(*widget, kIID_TriStateControlData, kChange_Pressed);
      } else {
        // OK and Cancel send kChange_OKCancel, which CDialogObserver::Update acts on. A plain
        // button sends kChange_Pressed, which the base ignores, so a derived observer has to
        // handle it.
        NotifyWidget(*widget, kIID_BooleanControlData,
                     kind == WidgetKind::kButton ? kChange_Pressed : kChange_OKCancel);
      }
      return;
    case DialogAct::Kind::kDismiss:
      return;
  }
}

void DialogManager::Release(DialogBoss& dialog) {
  // A dialog still referenced stays until the session ends.
  if (dialog.RefCount() > 0) return;
  // Erasing the owning pointer destroys the dialog together with its widgets.
  m_Dialogs.erase(std::remove_if(m_Dialogs.begin(), m_Dialogs.end(),
                                 [&](const std::unique_ptr<DialogBoss>& d) { return d.get() == &dialog; }),
                  m_Dialogs.end());
}

void RegisterMenuViews(ClassRegistry& classes);
void RegisterChooserViews(ClassRegistry& classes);

// Calls the observers attached under this protocol. The targets are copied first because Update
// may attach or detach, which would upset a loop over the live list. An observer added during the
// notification has to wait for the next one.
void NotifyWidget(WidgetBoss& widget, PMIID protocol, ClassID change) {
  std::vector<IObserver*> targets;
  for (const auto& [observer, p] : widget.observers) {
    if (p == protocol) targets.push_back(observer);
  }
  InterfacePtr<ISubject> subject(widget.Self(), kIID_Subject);
  for (IObserver* observer : targets) {
    // An observer detached by an earlier one in this notification is not called.
    const auto& now = widget.observers;
    if (std::find(now.begin(), now.end(), std::make_pair(observer, protocol)) == now.end()) continue;
    observer->Update(change, subject.get(), protocol, nullptr);
  }
}

// Every widget gets all five widget interfaces whatever its kind, so a query for one does not tell
// what kind it is. The dialog views go on the template class, from which Create derives each
// dialog's class.
void RegisterUIViews(ClassRegistry& classes) {
  classes.Define<ControlView>(kClass_Widget, kIID_ControlView);
  classes.Define<BooleanControlData>(kClass_Widget, kIID_BooleanControlData);
  classes.Define<TextControlData>(kClass_Widget, kIID_TextControlData);
  classes.Define<TriStateControlData>(kClass_Widget, kIID_TriStateControlData);
  classes.Define<SubjectView>(kClass_Widget, kIID_Subject);
  classes.Define<PanelView>(kClass_DialogTemplate, kIID_PanelControlData);
  classes.Define<DialogView>(kClass_DialogTemplate, kIID_Dialog);
  classes.Define<DialogMgrView>(kClass_Session, kIID_DialogMgr);
  RegisterMenuViews(classes);
  RegisterChooserViews(classes);
}

}  // namespace host

// The bases of the plug-ins' controllers and observers.

namespace {

// Works from any interface of the dialog's object, such as the controller itself. The view is
// borrowed and outlives the panel pointer, because the dialog owns the widget. A null result makes
// the setters below do nothing and the getters return an empty or unselected value.
IControlView* FindIn(const IPMUnknown* dialog, const WidgetID& widget) {
  InterfacePtr<IPanelControlData> panel(dialog, kIID_PanelControlData);
  return panel ? panel->FindWidget(widget) : nullptr;
}

}  // namespace

void CDialogController::SetTextControlData(const WidgetID& widget, const PMString& text, bool16 invalidate,
                                           bool16 notify) {
  InterfacePtr<ITextControlData> data(FindIn(this, widget), kIID_TextControlData);
  // translate is not passed on, so it takes its default of kTrue and the text goes through
  // translation.
  if (data) data->SetString(text, invalidate, notify);
}

PMString CDialogController::GetTextControlData(const WidgetID& widget) const {
  InterfacePtr<ITextControlData> data(FindIn(this, widget), kIID_TextControlData);
  return data ? data->GetString() : PMString();
}

void CDialogController::SetTriStateControlData(const WidgetID& widget, bool16 selected, bool16 invalidate,
                                               bool16 notify) {
  InterfacePtr<ITriStateControlData> data(FindIn(this, widget), kIID_TriStateControlData);
  // Any non-zero selected becomes 2 and zero becomes 0; the mixed state cannot be set through this
  // helper.
  if (data) data->SetState(selected ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected, invalidate, notify);
}

bool16 CDialogController::GetTriStateControlData(const WidgetID& widget) const {
  InterfacePtr<ITriStateControlData> data(FindIn(this, widget), kIID_TriStateControlData);
  return data ? data->IsSelected() : kFalse;
}

// The protocol must match the one Apply notifies with: kIID_BooleanControlData for plain, OK and
// Cancel buttons, kIID_TriStateControlData for check boxes and tri-state buttons,
// kIID_TextControlData for typing. With another one, the observer is attached but not called for
// those acts. A missing panel or widget is skipped silently.
void CDialogObserver::AttachToWidget(const WidgetID& widget, PMIID protocol, IPanelControlData* panel) {
  InterfacePtr<ISubject> subject(panel ? panel->FindWidget(widget) : nullptr, kIID_Subject);
  if (subject) subject->AttachObserver(this, protocol);
}

void CDialogObserver::DetachFromWidget(const WidgetID& widget, PMIID protocol, IPanelControlData* panel) {
  InterfacePtr<ISubject> subject(panel ? panel->FindWidget(widget) : nullptr, kIID_Subject);
  if (subject) subject->DetachObserver(this, protocol);
}

// A derived observer that overrides this must call it too, or OK and Cancel no longer reach
// Update.
void CDialogObserver::AutoAttach() {
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  AttachToWidget(kOKButtonWidgetID, kIID_BooleanControlData, panel);
  AttachToWidget(kCancelButtonWidgetID, kIID_BooleanControlData, panel);
}

// Undoes AutoAttach pair by pair. Run calls it after the dialog has closed, while the widgets
// still exist; an override should remove whatever its own AutoAttach added.
void CDialogObserver::AutoDetach() {
  InterfacePtr<IPanelControlData> panel(this, kIID_PanelControlData);
  DetachFromWidget(kOKButtonWidgetID, kIID_BooleanControlData, panel);
  DetachFromWidget(kCancelButtonWidgetID, kIID_BooleanControlData, panel);
}

void CDialogObserver::Update(ClassID change, ISubject* subject, PMIID, void*) {
  if (change != kChange_OKCancel) return;
  // The subject is the widget that was pressed, so its control view gives the ID that tells OK
  // from Cancel.
  InterfacePtr<IControlView> view(subject, kIID_ControlView);
  if (!view) return;
  const WidgetID widget = view->GetWidgetID();
  if (widget == kCancelButtonWidgetID) {
    CloseDialog(kTrue);
    return;
  }
  if (widget != kOKButtonWidgetID) return;
  InterfacePtr<IDialog> dialog(this, kIID_Dialog);
  InterfacePtr<IDialogController> controller(this, kIID_DialogController);
  if (!dialog || !controller) return;
  const WidgetID invalid = controller->ValidateDialogFields(nullptr);
  // Validation can fail in two ways: by returning a widget ID, or by setting the dialog's flag
  // through SetDialogValidationStatusFailed. The flag is read after validating and then cleared,
  // so one failure does not block the next press of OK.
  const bool failed = dialog->ValidationFailed() != kFalse;
  dialog->SetValidationFailed(kFalse);
  if (invalid.IsValid() || failed) {
    if (host::Session* s = host::Session::Current())
      s->Events().Add("dialog", "validation failed" + (invalid.IsValid() ? " at " + FormatHostId(invalid) : std::string()));
    // The dialog stays open with nothing applied, and Run goes on to ask for the next act.
    return;
  }
  // Fields are applied before closing, so the controller still works on an open dialog.
  controller->ApplyDialogFields(nullptr, widget);
  CloseDialog(kFalse);
}

// The argument makes no difference here: OK and Cancel close the dialog in the same way.
void CDialogObserver::CloseDialog(bool16) {
  InterfacePtr<IDialog> dialog(this, kIID_Dialog);
  if (dialog) dialog->Close();
}

void CDialogObserver::SetDialogValidationStatusFailed(bool16 failed) {
  InterfacePtr<IDialog> dialog(this, kIID_Dialog);
  if (dialog) dialog->SetValidationFailed(failed);
}
