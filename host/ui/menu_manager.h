#pragma once
// The menus. A path names submenus from "Main" down, ':' between them
// ("Main:&File:0xb4f00kNewExportMenuKey"); a submenu's name is a key of the
// string tables, '&' marks its mnemonic. Adding action 0 at a path ending in
// ':' makes that submenu at the position; adding an action to a submenu that
// does not exist makes it (after its siblings); removing a submenu removes
// everything in it. The two flags of an add are recorded only. Every call
// goes to the event log.
#include <string>
#include <vector>

#include "host/core/ipm_unknown.h"
#include "host/plugins/front_ids.h"
#include "host/session/session.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IMenuManager : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_MenuManager;
  virtual void AddMenuItem(ActionID action, const PMString& menuPath, PMReal position, bool16 flag1 = kFalse,
                           bool16 flag2 = kFalse) = 0;
  virtual void RemoveMenuItem(const PMString& menuPath, ActionID action) = 0;
  virtual void RemoveMenu(const PMString& menuPath) = 0;
};

// The application (on the session object): its menu manager and dialog manager, with a reference.
class IDialogMgr;
class IApplication : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Application;
  virtual IMenuManager* QueryMenuManager() const = 0;
  virtual IDialogMgr* QueryDialogMgr() const = 0;
};

namespace host {

struct MenuNode {
  std::u16string name;   // a submenu: its key as given ("&File")
  ActionID action;       // an entry: its action
  bool submenu = false;
  PMReal position = 0;
  std::vector<MenuNode> children;  // by position, equal positions in the order added
};

class MenuTree : public SessionPart {
 public:
  explicit MenuTree(Session& session);
  void Add(ActionID action, const std::u16string& path, PMReal position, bool16 flag1, bool16 flag2);
  void RemoveItem(const std::u16string& path, ActionID action);
  void Remove(const std::u16string& path);

  const MenuNode& Root() const { return m_Root; }
  // The submenu at path, or null.
  const MenuNode* Find(const std::u16string& path) const;
  // "File" as shown: translated, without the mnemonic mark.
  static std::u16string Title(const std::u16string& key);
  // The tree below path, one line per node, indented: "0xB4F02 Open book... [1] (enabled)".
  std::vector<std::string> Describe(const std::u16string& path) const;

 private:
  MenuNode* Walk(const std::vector<std::u16string>& names, bool create, PMReal lastPosition, bool positionLast);
  Session& m_Session;
  MenuNode m_Root;
};

}  // namespace host
