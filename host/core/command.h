#pragma once
// Commands: objects that change a document, run through ProcessCommand,
// which logs them, lets the fault injector fail them, and may be entered
// again from inside a command.
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "host/core/boss.h"
#include "host/core/event_text.h"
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

// What a command runs: any callable giving an ErrorCode. It is kept in place
// when it fits (the captures of the text commands and of the document
// commands do), else on the heap; it is moved, never copied.
class CommandAction {
 public:
  CommandAction() noexcept = default;
  CommandAction(std::nullptr_t) noexcept {}  // NOLINT: no action, as a null std::function
  template <class F, class D = std::decay_t<F>,
            std::enable_if_t<!std::is_same_v<D, CommandAction> && std::is_invocable_r_v<ErrorCode, D&>, int> = 0>
  CommandAction(F&& f) {  // NOLINT: made from the callable, as a std::function
    if constexpr (sizeof(D) <= kRoom && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (static_cast<void*>(m_Room)) D(std::forward<F>(f));
      m_Ops = &InPlace<D>::kOps;
    } else {
      D* made = new D(std::forward<F>(f));
      std::memcpy(m_Room, &made, sizeof made);
      m_Ops = &OnHeap<D>::kOps;
    }
  }
  CommandAction(CommandAction&& other) noexcept { Take(other); }
  CommandAction& operator=(CommandAction&& other) noexcept {
    if (this != &other) {
      Reset();
      Take(other);
    }
    return *this;
  }
  CommandAction(const CommandAction&) = delete;
  CommandAction& operator=(const CommandAction&) = delete;
  ~CommandAction() { Reset(); }

  explicit operator bool() const noexcept { return m_Ops != nullptr; }
  ErrorCode operator()() { return m_Ops->call(m_Room); }

 private:
  static constexpr std::size_t kRoom = 80;
  struct Ops {
    ErrorCode (*call)(void*);
    void (*move)(void* to, void* from) noexcept;
    void (*destroy)(void*) noexcept;
  };
  template <class D>
  struct InPlace {
    static ErrorCode Call(void* p) { return (*static_cast<D*>(p))(); }
    static void Move(void* to, void* from) noexcept {
      ::new (to) D(std::move(*static_cast<D*>(from)));
      static_cast<D*>(from)->~D();
    }
    static void Destroy(void* p) noexcept { static_cast<D*>(p)->~D(); }
    static constexpr Ops kOps{&Call, &Move, &Destroy};
  };
  template <class D>
  struct OnHeap {
    static D* Get(void* p) {
      D* d;
      std::memcpy(&d, p, sizeof d);
      return d;
    }
    static ErrorCode Call(void* p) { return (*Get(p))(); }
    static void Move(void* to, void* from) noexcept { std::memcpy(to, from, sizeof(D*)); }
    static void Destroy(void* p) noexcept { delete Get(p); }
    static constexpr Ops kOps{&Call, &Move, &Destroy};
  };
  void Take(CommandAction& other) noexcept {
    if (!other.m_Ops) return;
    other.m_Ops->move(m_Room, other.m_Room);
    m_Ops = std::exchange(other.m_Ops, nullptr);
  }
  void Reset() noexcept {
    if (m_Ops) std::exchange(m_Ops, nullptr)->destroy(m_Room);
  }

  alignas(std::max_align_t) unsigned char m_Room[kRoom];
  const Ops* m_Ops = nullptr;
};

class CommandBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kCommand;
  BossKind Kind() const override { return kKind; }
  using Action = CommandAction;
  CommandBoss(Session& session, ClassID cls, std::string name, EventText&& description, Action&& action);
  ClassID FallbackClass() const override;
  const std::string& Name() const { return m_Name; }
  // Logged each time the command is processed; written out when the log is read.
  const EventText& Description() const { return m_Description; }
  // The action, the first time; kFailure after that, unless the command is
  // repeatable (a command of a class registered so, run again with its data).
  ErrorCode Run();
  void SetRepeatable(bool repeatable) { m_Repeatable = repeatable; }
  void SetAction(Action action) { m_Action = std::move(action); }
  UIDList& Items() { return m_Items; }

 protected:
  bool KeepForReuse() noexcept override;

 private:
  friend ICommand* MakeCommand(Session& session, ClassID cls, std::string name, EventText description,
                               CommandAction action);
  // A new command of the same class in this object, given back by the session.
  void Reuse(std::string name, EventText&& description, Action&& action);

  bool m_Reusable = false;  // made by MakeCommand as a plain command
  std::string m_Name;
  EventText m_Description;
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

// A new command object with one reference, which the caller releases. The
// object may be one of the session's given back at their last release (a
// command of the same class that held nothing more than its command view).
ICommand* MakeCommand(Session& session, ClassID cls, std::string name, EventText description,
                      CommandBoss::Action action);

}  // namespace host
