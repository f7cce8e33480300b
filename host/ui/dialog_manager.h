#pragma once
// The dialog runtime. A dialog is made from its plug-in's resource (its
// widgets, and its controller and observer implementations); Open queues
// it, and RunQueued runs the queued dialogs one at a time once the current
// action has returned: initialise, attach, the user's acts (from the answer
// provider) until it closes, detach, destroy. Typing notifies only a text
// box whose resource asks for it (0x603, kChange_TextTyped). Every press notifies the
// observers attached for the widget's protocol once: OK and Cancel with
// 0x767 and other buttons with 0x768 on 0x602, checkboxes and tri-state
// buttons with 0x768 on 0x62B. A press on a disabled widget is refused and
// logged.
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "host/core/boss.h"
#include "host/plugins/plugin_resources.h"
#include "host/session/answer_provider.h"
#include "host/session/session.h"
#include "host/ui/dialog_interfaces.h"

namespace host {

class DialogBoss;

class WidgetBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kFront;
  BossKind Kind() const override { return kKind; }
  WidgetBoss(Session& session, DialogBoss& dialog, const ResourceWidget& widget);

  DialogBoss& Dialog() const { return m_Dialog; }
  const ResourceWidget& Resource() const { return m_Resource; }
  bool enabled = true;
  std::u16string text;
  std::int32_t state = 0;  // checkbox / tri-state: 0, 1, 2; button: 2 selected
  std::vector<std::pair<IObserver*, PMIID>> observers;

 private:
  DialogBoss& m_Dialog;
  ResourceWidget m_Resource;
};

class DialogBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kFront;
  BossKind Kind() const override { return kKind; }
  DialogBoss(Session& session, ClassID cls, PluginID plugin, const ResourceDialog& dialog);
  ~DialogBoss() override;

  const ResourceDialog& Resource() const { return m_Resource; }
  PluginID Plugin() const { return m_Plugin; }
  WidgetBoss* Find(WidgetID id) const;
  const std::vector<std::unique_ptr<WidgetBoss>>& Widgets() const { return m_Widgets; }
  DialogState State() const;
  std::string Name() const;

  bool queued = false;
  bool open = false;
  bool closed = false;
  bool validationFailed = false;

 private:
  PluginID m_Plugin;
  ResourceDialog m_Resource;
  std::vector<std::unique_ptr<WidgetBoss>> m_Widgets;
};

class DialogManager : public SessionPart {
 public:
  explicit DialogManager(Session& session) : m_Session(session) {}
  ~DialogManager() override;

  // A new dialog of plug-in's resource id, with one reference; null when none.
  IDialog* Create(PluginID plugin, std::int32_t id);
  void Queue(DialogBoss& dialog);
  // Runs every queued dialog, those queued meanwhile too, in order.
  void RunQueued();
  bool HasQueued() const { return !m_Queue.empty(); }
  // The dialogs that ran, by resource ID, in order.
  const std::vector<std::int32_t>& Ran() const { return m_Ran; }
  bool hideNonCriticalAlerts = false;

 private:
  void Run(DialogBoss& dialog);
  void Apply(DialogBoss& dialog, const DialogAct& act);
  void Release(DialogBoss& dialog);

  Session& m_Session;
  std::map<std::pair<PluginID, std::int32_t>, ClassID> m_Classes;
  std::vector<std::unique_ptr<DialogBoss>> m_Dialogs;
  std::deque<DialogBoss*> m_Queue;
  std::vector<std::int32_t> m_Ran;
  bool m_Running = false;
};

// Notifies the widget's observers attached for protocol, once each.
void NotifyWidget(WidgetBoss& widget, PMIID protocol, ClassID change);

}  // namespace host
