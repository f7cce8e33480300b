#pragma once
// Menu actions: each action ID of a plug-in's resource names the class whose
// action component (a plug-in's implementation) runs it. Running an action
// asks the component, then runs the dialogs it queued.
#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/session.h"
#include "host/values/base_types.h"

class IActiveContext;
struct GSysPoint {
  PMReal x = 0;
  PMReal y = 0;
};

constexpr std::int16_t kDisabled_Unselected = 0;
constexpr std::int16_t kEnabledAction = 1;

// The actions whose states a component sets before they are shown.
class IActionStateList {
 public:
  void AddAction(ActionID action, std::int16_t state = kEnabledAction) { m_Actions.emplace_back(action, state); }
  std::int32_t Length() const { return static_cast<std::int32_t>(m_Actions.size()); }
  ActionID GetNthAction(std::int32_t n) const { return In(n) ? m_Actions[Index(n)].first : ActionID(); }
  std::int16_t GetNthActionState(std::int32_t n) const { return In(n) ? m_Actions[Index(n)].second : kDisabled_Unselected; }
  void SetNthActionState(std::int32_t n, std::int16_t state) {
    if (In(n)) m_Actions[Index(n)].second = state;
  }

 private:
  bool In(std::int32_t n) const { return n >= 0 && n < Length(); }
  static std::size_t Index(std::int32_t n) { return static_cast<std::size_t>(n); }
  std::vector<std::pair<ActionID, std::int16_t>> m_Actions;
};

class IActionComponent : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ActionComponent;
  virtual void DoAction(IActiveContext* context, ActionID action, GSysPoint mousePoint, IPMUnknown* widget) = 0;
  virtual void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                                  IPMUnknown* widget) = 0;
};

class CActionComponent : public CPMUnknown<IActionComponent> {
 public:
  using CPMUnknown::CPMUnknown;
  virtual ~CActionComponent() = default;
  void DoAction(IActiveContext*, ActionID, GSysPoint, IPMUnknown*) override {}
  void UpdateActionStates(IActiveContext*, IActionStateList*, GSysPoint, IPMUnknown*) override {}
};

namespace host {

// Runs the action through its component, then the dialogs it queued; false
// when no loaded plug-in has the action or its component cannot be made.
bool RunAction(Session& session, ActionID action);
// The state of each action after its component's UpdateActionStates.
std::int16_t ActionState(Session& session, ActionID action);
// The action's title as shown: its resource title translated, else its number.
std::u16string ActionTitle(Session& session, ActionID action);

// Session start for the fronts: the plug-ins loaded so far get their menu
// entries from their resources, then the start-up services run.
void StartLoadedPlugins(Session& session);
// Loads folder's modules and starts them; the loader's problems.
std::vector<std::string> StartPlugins(Session& session, const std::string& folder);
// Session end: the shutdown services run (also when the session just ends).
void EndPlugins(Session& session);

}  // namespace host
