/*
 * Keeps a session's menus as one tree of MenuNode and offers it through the IMenuManager and
 * IApplication interfaces of the session class. The menu view passes each call to the session's
 * shared MenuTree, which logs it, splits the path at ':' and lets Walk follow or make the
 * submenus. The edits then work on the children of the node found, and Find and Describe read
 * through the same Walk. Siblings stay sorted because new ones go in through InsertByPosition.
 */
#include "host/ui/menu_manager.h"

#include <algorithm>
#include <cstdio>

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/ui/action_component.h"
#include "host/ui/dialog_interfaces.h"
#include "platform/win/unicode.h"

namespace host {

namespace {

// Empty names between colons are kept, while a trailing ':' adds none: "Main:&File:" gives
// {"Main", "&File"} and "Main::X" gives {"Main", "", "X"}. An empty path gives no names, which
// Walk refuses.
std::vector<std::u16string> Split(const std::u16string& path, bool* trailingColon) {
  std::vector<std::u16string> out;
  std::u16string part;
  for (char16_t c : path) {
    if (c == u':') {
      out.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  *trailingColon = !path.empty() && path.back() == u':';
  if (!part.empty() || (!*trailingColon && !path.empty())) out.push_back(part);
  return out;
}

std::string Utf8(const std::u16string& t) { return win::Utf16ToUtf8(t); }

std::string Number(PMReal value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

// upper_bound finds the first sibling with a larger position, so a newcomer goes after its equals:
// 2 put into 1, 2, 3 lands at index 2. The children must already be sorted.
void InsertByPosition(std::vector<MenuNode>& children, MenuNode node) {
  auto it = std::upper_bound(children.begin(), children.end(), node.position,
                             [](PMReal p, const MenuNode& n) { return p < n.position; });
  children.insert(it, std::move(node));
}

class MenuManagerView final : public View<IMenuManager> {
 public:
  using View::View;
  void AddMenuItem(ActionID action, const PMString& path, PMReal position, bool16 a, bool16 b) override {
    Tree().Add(action, path.GetUTF16(), position, a, b);
  }
  void RemoveMenuItem(const PMString& path, ActionID action) override { Tree().RemoveItem(path.GetUTF16(), action); }
  void RemoveMenu(const PMString& path) override { Tree().Remove(path.GetUTF16()); }

 private:
  MenuTree& Tree() const { return Owner().GetSession().Part<MenuTree>(); }
};

class ApplicationView final : public View<IApplication> {
 public:
  using View::View;
  IMenuManager* QueryMenuManager() const override { return dynamic_cast<IMenuManager*>(Owner().Query(kIID_MenuManager)); }
  IDialogMgr* QueryDialogMgr() const override { return dynamic_cast<IDialogMgr*>(Owner().Query(kIID_DialogMgr)); }
};

}  // namespace

// Walk compares the first name of a path with the root's, so paths must start with "Main". With
// File at 100, a first submenu made without a position of its own gets 101.
MenuTree::MenuTree(Session& session) : m_Session(session) {
  m_Root.name = u"Main";
  m_Root.submenu = true;
  MenuNode file;
  file.name = u"&File";
  file.submenu = true;
  file.position = 100;
  m_Root.children.push_back(std::move(file));
}

// Translation comes first because the key includes its '&'. Every '&' is then dropped, a doubled
// one too.
std::u16string MenuTree::Title(const std::u16string& key) {
  PMString t(key);
  t.Translate();
  std::u16string out;
  for (char16_t c : t.GetUTF16()) {
    if (c != u'&') out.push_back(c);
  }
  return out;
}

// {"Main"} alone returns the root. With create, missing submenus are made on the way, and only the
// last can take lastPosition; one that already exists keeps its position. The pointer holds until
// the tree next changes.
MenuNode* MenuTree::Walk(const std::vector<std::u16string>& names, bool create, PMReal lastPosition,
                         bool positionLast) {
  if (names.empty() || names[0] != m_Root.name) return nullptr;
  MenuNode* node = &m_Root;
  for (std::size_t i = 1; i < names.size(); ++i) {
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const MenuNode& n) { return n.submenu && n.name == names[i]; });
    if (it == node->children.end()) {
      if (!create) return nullptr;
      MenuNode sub;
      sub.name = names[i];
      sub.submenu = true;
      const bool last = i + 1 == names.size();
      // Children are sorted, so the last has the highest position and adding 1 puts the new
      // submenu after it.
      sub.position = last && positionLast ? lastPosition
                                          : (node->children.empty() ? 1.0 : node->children.back().position + 1.0);
      m_Session.Events().Add("menu", "made submenu " + Utf8(names[i]) + " at " + Number(sub.position));
      InsertByPosition(node->children, std::move(sub));
      // The insert invalidated the iterator, so look the submenu up again; no sibling submenu had
      // this name, so the match is the new one.
      it = std::find_if(node->children.begin(), node->children.end(),
                        [&](const MenuNode& n) { return n.submenu && n.name == names[i]; });
    }
    node = &*it;
  }
  return node;
}

void MenuTree::Add(ActionID action, const std::u16string& path, PMReal position, bool16 flag1, bool16 flag2) {
  m_Session.Events().Add("menu", "add " + FormatHostId(action) + " at \"" + Utf8(path) + "\" " + Number(position) +
                                     " (" + std::to_string(flag1) + ", " + std::to_string(flag2) + ")");
  bool trailing = false;
  const std::vector<std::u16string> names = Split(path, &trailing);
  if (!action.IsValid()) {  // a submenu of its own at the position
    // At position 5, "Main:&Tools:Export" puts a new Export at 5, while a missing &Tools gets the
    // default position.
    if (!Walk(names, true, position, true)) m_Session.Events().Add("error", "menu path \"" + Utf8(path) + "\" is not under Main");
    return;
  }
  MenuNode* menu = Walk(names, true, 0, false);
  if (!menu) {
    m_Session.Events().Add("error", "menu path \"" + Utf8(path) + "\" is not under Main");
    return;
  }
  auto& c = menu->children;
  // An action stands once in a menu: adding it again drops the old entry and so moves it. Entries
  // in other menus stay.
  c.erase(std::remove_if(c.begin(), c.end(), [&](const MenuNode& n) { return !n.submenu && n.action == action; }), c.end());
  MenuNode entry;
  entry.action = action;
  entry.position = position;
  InsertByPosition(c, std::move(entry));
}

void MenuTree::RemoveItem(const std::u16string& path, ActionID action) {
  m_Session.Events().Add("menu", "remove " + FormatHostId(action) + " from \"" + Utf8(path) + "\"");
  bool trailing = false;
  MenuNode* menu = Walk(Split(path, &trailing), false, 0, false);
  if (!menu) return;
  auto& c = menu->children;
  c.erase(std::remove_if(c.begin(), c.end(), [&](const MenuNode& n) { return !n.submenu && n.action == action; }), c.end());
}

void MenuTree::Remove(const std::u16string& path) {
  m_Session.Events().Add("menu", "remove menu \"" + Utf8(path) + "\"");
  bool trailing = false;
  std::vector<std::u16string> names = Split(path, &trailing);
  // A path of one name could only mean the root, which has no parent and stays.
  if (names.size() < 2) return;
  const std::u16string last = names.back();
  names.pop_back();
  MenuNode* parent = Walk(names, false, 0, false);
  if (!parent) return;
  auto& c = parent->children;
  c.erase(std::remove_if(c.begin(), c.end(), [&](const MenuNode& n) { return n.submenu && n.name == last; }), c.end());
}

// Walk changes nothing when create is false, so the tree stays as it was despite the cast.
const MenuNode* MenuTree::Find(const std::u16string& path) const {
  bool trailing = false;
  return const_cast<MenuTree*>(this)->Walk(Split(path, &trailing), false, 0, false);
}

// The first line is the submenu's own title without a position; its descendants follow depth
// first, two more spaces a level. An unknown path gives no lines.
std::vector<std::string> MenuTree::Describe(const std::u16string& path) const {
  std::vector<std::string> out;
  const MenuNode* top = Find(path);
  if (!top) return out;
  struct Walker {
    const MenuTree& tree;
    std::vector<std::string>& out;
    void operator()(const MenuNode& node, int depth) const {
      for (const MenuNode& n : node.children) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (n.submenu) {
          out.push_back(indent + Utf8(Title(n.name)) + " [" + Number(n.position) + "]");
          (*this)(n, depth + 1);
        } else {
          Session& s = tree.m_Session;
          out.push_back(indent + FormatHostId(n.action) + " " + Utf8(ActionTitle(s, n.action)) + " [" +
                        Number(n.position) + "]" +
                        (ActionState(s, n.action) == kEnabledAction ? "" : " (disabled)"));
        }
      }
    }
  };
  out.push_back(Utf8(Title(top->name)));
  Walker{*this, out}(*top, 1);
  return out;
}

void RegisterMenuViews(ClassRegistry& classes) {
  classes.Define<MenuManagerView>(kClass_Session, kIID_MenuManager);
  classes.Define<ApplicationView>(kClass_Session, kIID_Application);
}

}  // namespace host
