#pragma once
// Commands: objects that change a document, run through ProcessCommand,
// which logs them, lets the fault injector fail them, and may be entered
// again from inside a command.
#include <functional>
#include <string>

#include "host/core/boss.h"
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_list.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class ICommand : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Command;
  virtual PMString GetName() const = 0;
  // Operation 6: the objects the command made or worked on (an opened document).
  virtual const UIDList& GetItemListReference() const = 0;
  // Operation 9: the objects the command works on (the list it adds to, the colour it adds).
  virtual void SetItemList(const UIDList& list) = 0;
};

namespace CmdUtils {
// A new command of a registered class (host::RegisterCommandClass), with one
// reference; null for a class without one.
ICommand* CreateCommand(ClassID cls);
// Runs the command once; kSuccess, or the error, which also becomes the global error code.
ErrorCode ProcessCommand(ICommand* command);
}  // namespace CmdUtils

namespace ErrorUtils {
ErrorCode PMGetGlobalErrorCode();
void PMSetGlobalErrorCode(ErrorCode code);
}  // namespace ErrorUtils

namespace host {

class CommandBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kCommand;
  BossKind Kind() const override { return kKind; }
  using Action = std::function<ErrorCode()>;
  CommandBoss(Session& session, ClassID cls, std::string name, std::string description, Action action);
  ClassID FallbackClass() const override;
  const std::string& Name() const { return m_Name; }
  const std::string& Description() const { return m_Description; }
  // The action, the first time; kFailure after that, unless the command is
  // repeatable (a command of a class registered so, run again with its data).
  ErrorCode Run();
  void SetRepeatable(bool repeatable) { m_Repeatable = repeatable; }
  void SetAction(Action action) { m_Action = std::move(action); }
  UIDList& Items() { return m_Items; }

 private:
  std::string m_Name;
  std::string m_Description;
  Action m_Action;
  bool m_Done = false;
  bool m_Repeatable = false;
  UIDList m_Items;
};

// What CreateCommand makes for a class: the command's run, given its object
// (whose data interfaces the class's registration defines).
using CommandRun = std::function<ErrorCode(CommandBoss&)>;
// repeatable: one command of the class may be processed again (the document
// setting command is switched off and on again with the same object).
void RegisterCommandClass(ClassID cls, std::string name, CommandRun run, bool repeatable = false);

// A new command object with one reference, which the caller releases.
ICommand* MakeCommand(Session& session, ClassID cls, std::string name, std::string description,
                      CommandBoss::Action action);

}  // namespace host
