/*
 * Makes commands, either from a registered class or from a caller's action, and lets each run
 * under its own once-only rule. MakeCommand prefers a spare object from the session; KeepForReuse
 * empties an object on its way back there and Reuse fills it again. The class list is shared by
 * all sessions, while processing and the global error code go to the current session.
 */
#include "host/core/command.h"

#include <map>

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/interface_ptr.h"
#include "host/session/session.h"

namespace host {

namespace {

// Holds no data itself, so the view can stay on a spare object and show the next command's values.
class CommandView final : public View<ICommand, CommandBoss> {
 public:
  using View::View;
  PMString GetName() const override { return PMString::FromUtf8(Owner().Name()); }
  const UIDList& GetItemListReference() const override { return Owner().Items(); }
  void SetItemList(const UIDList& list) override { Owner().Items() = list; }
};

struct CommandClass {
  std::string name;
  CommandRun run;
  bool repeatable = false;
};
// Built at the first call, so classes can be registered during static initialization.
std::map<ClassID, CommandClass>& CommandClasses() {
  static std::map<ClassID, CommandClass> classes;
  return classes;
}

}  // namespace

CommandBoss::CommandBoss(Session& session, ClassID cls, std::string name, EventText&& description, Action&& action)
    : Boss(session, cls, BossLifetime::kReleasedAtZero), m_Name(std::move(name)),
      m_Description(std::move(description)), m_Action(std::move(action)) {}

// Serves a class that has no table of its own; one with its own table must inherit the command
// interface.
ClassID CommandBoss::FallbackClass() const { return kClass_GenericCommand; }

bool CommandBoss::KeepForReuse() noexcept {
  // Another view, such as a target or a number, would carry its old value into the next command.
  if (!m_Reusable || !HoldsOnlyViewOf(kIID_Command)) return false;
  // What the command held goes now, as it would with the object.
  m_Action = nullptr;
  m_Description = EventText();
  m_Items = UIDList();
  return GetSession().KeepSpareCommand(this);
}

void CommandBoss::Reuse(std::string name, EventText&& description, Action&& action) {
  m_Name = std::move(name);
  m_Description = std::move(description);
  m_Action = std::move(action);
  // Both flags may be left from the previous command; the items were already emptied in
  // KeepForReuse.
  m_Done = false;
  m_Repeatable = false;
}

ErrorCode CommandBoss::Run() {
  if ((m_Done && !m_Repeatable) || !m_Action) return kFailure;
  // Marked before the action starts, so a nested Run of the same command fails unless it is
  // repeatable. An action that returns an error counts as run too.
  m_Done = true;
  return m_Action();
}

ICommand* MakeCommand(Session& session, ClassID cls, std::string name, EventText description,
                      CommandBoss::Action action) {
  CommandBoss* boss = session.TakeSpareCommand(cls);
  if (boss) {
    boss->Reuse(std::move(name), std::move(description), std::move(action));
  } else {
    boss = new CommandBoss(session, cls, std::move(name), std::move(description), std::move(action));
    boss->m_Reusable = true;
  }
  // This query takes the one reference the caller will release.
  IPMUnknown* unknown = boss->Query(kIID_Command);
  if (!unknown) {
    delete boss;  // a command class with its command interface switched off
    return nullptr;
  }
  return InterfaceCast<ICommand>(unknown);
}

void RegisterCommandClass(ClassID cls, std::string name, CommandRun run, bool repeatable) {
  CommandClasses()[cls] = CommandClass{std::move(name), std::move(run), repeatable};
}

void RegisterCommandViews(ClassRegistry& classes) {
  classes.Define<CommandView>(kClass_GenericCommand, kIID_Command);
}

}  // namespace host

namespace CmdUtils {

ICommand* CreateCommand(ClassID cls) {
  host::Session* session = host::Session::Current();
  const auto it = host::CommandClasses().find(cls);
  if (!session || it == host::CommandClasses().end()) return nullptr;
  // Made without an action, since the action needs the address of the object that this call
  // returns.
  ICommand* cmd = host::MakeCommand(*session, cls, it->second.name, it->second.name, nullptr);
  if (!cmd) return nullptr;
  auto* boss = dynamic_cast<host::CommandBoss*>(&cmd->GetBoss());
  host::CommandRun run = it->second.run;
  // The object owns this action, so the plain pointer does not outlive it. The copied run keeps
  // the command unaffected if the class is registered again.
  boss->SetAction([boss, run] { return run(*boss); });
  boss->SetRepeatable(it->second.repeatable);
  return cmd;
}

ErrorCode ProcessCommand(ICommand* command) {
  host::Session* session = host::Session::Current();
  return session ? session->ProcessCommand(command) : kFailure;
}

}  // namespace CmdUtils

namespace ErrorUtils {

ErrorCode PMGetGlobalErrorCode() {
  host::Session* session = host::Session::Current();
  return session ? session->GlobalErrorCode() : kSuccess;
}

void PMSetGlobalErrorCode(ErrorCode code) {
  if (host::Session* session = host::Session::Current()) session->SetGlobalErrorCode(code);
}

}  // namespace ErrorUtils
