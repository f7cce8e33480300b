/*
 * Links the action IDs in plug-in resources to the components that run them. A lookup goes from ID
 * to resource record, then to the component object made through the ServiceRegistry. RunAction
 * calls that component and then drains the dialog queue, while ActionState and ActionTitle use the
 * same lookup to answer for a menu. Plug-ins must be loaded into the session's PluginHost before
 * StartLoadedPlugins can place their menu entries.
 */
#include "host/ui/action_component.h"

#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/service_registry.h"
#include "host/plugins/startup_shutdown.h"
#include "host/ui/dialog_manager.h"
#include "host/ui/menu_manager.h"

namespace host {

namespace {

// Plug-ins are searched in load order and the first match wins if two declare the same ID. The
// result points into the resource records, so use it at once.
const ResourceAction* FindAction(Session& session, ActionID action) {
  const PluginHost* plugins = session.FindPart<PluginHost>();
  if (!plugins) return nullptr;
  for (const LoadedPlugin& p : plugins->Plugins()) {
    for (const ResourceAction& a : p.resources.actions) {
      if (a.action == action) return &a;
    }
  }
  return nullptr;
}

InterfacePtr<IActionComponent> ComponentOf(Session& session, const ResourceAction& action) {
  Boss* object = session.Part<ServiceRegistry>().ObjectOf(action.component);
  return InterfacePtr<IActionComponent>(object ? object->Self() : nullptr, kIID_ActionComponent);
}

// Which plug-ins have started already.
class StartedPlugins : public SessionPart {
 public:
  explicit StartedPlugins(Session&) {}
  std::size_t placed = 0;
};

}  // namespace

bool RunAction(Session& session, ActionID action) {
  const ResourceAction* found = FindAction(session, action);
  InterfacePtr<IActionComponent> component = found ? ComponentOf(session, *found) : InterfacePtr<IActionComponent>();
  session.Events().Add("action", "run " + FormatHostId(action) + (component ? "" : ": no component"));
  if (!component) return false;
  component->DoAction(nullptr, action, GSysPoint(), nullptr);
  // The component is released before the dialogs run, so it is not held through them.
  component.reset();
  session.Part<DialogManager>().RunQueued();
  return true;
}

std::int16_t ActionState(Session& session, ActionID action) {
  const ResourceAction* found = FindAction(session, action);
  InterfacePtr<IActionComponent> component = found ? ComponentOf(session, *found) : InterfacePtr<IActionComponent>();
  if (!component) return kDisabled_Unselected;
  IActionStateList list;
  // The action goes in as enabled, so a component that leaves the list alone yields 1; one that
  // sets entry 0 decides the result.
  list.AddAction(action, kEnabledAction);
  component->UpdateActionStates(nullptr, &list, GSysPoint(), nullptr);
  return list.GetNthActionState(0);
}

std::u16string ActionTitle(Session& session, ActionID action) {
  const ResourceAction* found = FindAction(session, action);
  if (!found || found->title.empty()) return u"action " + PMString::FromUtf8(FormatHostId(action)).GetUTF16();
  PMString t(found->title);
  t.Translate();
  return t.GetUTF16();
}

void StartLoadedPlugins(Session& session) {
  auto& started = session.Part<StartedPlugins>();
  const PluginHost& plugins = session.Part<PluginHost>();
  auto& menus = session.Part<MenuTree>();
  // The count lives in the session, so a later call places new plug-ins only: with two placed and
  // a third loaded, just index 2 is visited and no menu entry is doubled.
  for (; started.placed < plugins.Plugins().size(); ++started.placed) {
    for (const ResourceMenu& m : plugins.Plugins()[started.placed].resources.menus)
      menus.Add(m.action, PMString::FromUtf8(m.path).GetUTF16(), m.position, kFalse, kFalse);
  }
  session.Part<ServiceRegistry>().AddOtherResponders();
  session.Part<StartupShutdown>().StartAll();
}

std::vector<std::string> StartPlugins(Session& session, const std::string& folder) {
  std::vector<std::string> problems = session.Part<PluginHost>().LoadFolder(folder);
  StartLoadedPlugins(session);
  return problems;
}

void EndPlugins(Session& session) {
  if (auto* s = session.FindPart<StartupShutdown>()) s->ShutdownAll();
}

}  // namespace host
