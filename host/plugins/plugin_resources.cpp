/*
 * Turns a plug-in's JSON resource file into a PluginResources. ReadPluginResources loads the bytes
 * up to a size limit; ParsePluginResources checks the format and version, then fills the plug-in's
 * identity, bosses, actions, menus, dialogs and strings in turn. A Reader does the repeated checks
 * on members, numbers and lists. The first problem these checks find is thrown as a ResourceError
 * through Fail, so a caller gets the full result or none.
 */
#include "host/plugins/plugin_resources.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/win/unicode.h"

namespace host {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
// Applied to each list or object by itself: 10000 dialogs may each have up to 10000 widgets, with
// the file size as the overall bound.
constexpr std::size_t kMaxEntries = 10000;

// Being noreturn, it lets functions with a result end in a failure without a dummy return.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw ResourceError(file + ": " + what);
}

// Holds just the file name for its messages. Member, Optional and Array hand back references or
// pointers into the parsed tree, so the tree has to outlive them.
class Reader {
 public:
  explicit Reader(std::string file) : m_File(std::move(file)) {}

  const json& Member(const json& object, const char* key, const std::string& where) const {
    if (!object.is_object()) Fail(m_File, where + " is not an object");
    const auto it = object.find(key);
    if (it == object.end()) Fail(m_File, where + " has no \"" + key + "\"");
    return *it;
  }
  // Null means the member is absent. A member written as JSON null is still returned, and then
  // fails the caller's type check.
  const json* Optional(const json& object, const char* key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }
  // A number, or a text "0x..." / "decimal" / "0xb4f00+0x0b" (base plus offset).
  std::uint32_t Number(const json& value, const std::string& where) const {
    // The parser stores integers from 0 up as unsigned, so -1 and 1.5 do not pass this test and
    // are refused below as not a number.
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n > 0xFFFFFFFFu) Fail(m_File, where + " is out of range");
      return static_cast<std::uint32_t>(n);
    }
    if (!value.is_string()) Fail(m_File, where + " is not a number");
    const std::string text = value.get<std::string>();
    std::uint64_t total = 0;
    std::size_t i = 0;
    bool any = false;
    while (i < text.size()) {
      std::size_t used = 0;
      std::uint64_t part = 0;
      try {
        // Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is octal 8. For
        // "0xb4f00+0x0b" the first round uses 7 characters, the plus is skipped, and the second
        // round brings the total to 0xb4f0b.
        part = std::stoull(text.substr(i), &used, 0);
      } catch (const std::exception&) {
        Fail(m_File, where + ": \"" + text + "\" is not a number");
      }
      total += part;
      if (total > 0xFFFFFFFFu) Fail(m_File, where + " is out of range");
      i += used;
      any = true;
      if (i < text.size()) {
        // Parts may be joined by a plus and nothing else, and a plus needs something after it, so
        // "5x", "5 " and "5+" fail.
        if (text[i] != '+' || i + 1 == text.size()) Fail(m_File, where + ": \"" + text + "\" is not a number");
        ++i;
      }
    }
    // Reached with any still false just for an empty text, as a round of the loop either sets it
    // or fails.
    if (!any) Fail(m_File, where + " is empty");
    return static_cast<std::uint32_t>(total);
  }
  std::u16string Text(const json& value, const std::string& where) const {
    if (!value.is_string()) Fail(m_File, where + " is not a text");
    return win::Utf8ToUtf16(value.get<std::string>());
  }
  const json& Array(const json& value, const std::string& where) const {
    if (!value.is_array()) Fail(m_File, where + " is not a list");
    if (value.size() > kMaxEntries) Fail(m_File, where + " has too many entries");
    return value;
  }
  // Refusing unknown members means a misspelt optional name, such as "lable", is reported instead
  // of being silently ignored.
  void OnlyKeys(const json& object, std::initializer_list<const char*> keys, const std::string& where) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(m_File, where + " has an unknown member \"" + it.key() + "\"");
    }
  }

 private:
  std::string m_File;
};

// Names match exactly, including case. The table and WidgetKindName below have to change together
// when a kind is added.
WidgetKind KindFromName(const std::string& file, const std::string& name) {
  static const std::pair<const char*, WidgetKind> kKinds[] = {
      {"button", WidgetKind::kButton},     {"ok", WidgetKind::kOK},
      {"cancel", WidgetKind::kCancel},     {"checkbox", WidgetKind::kCheckBox},
      {"tristate-button", WidgetKind::kTriStateButton}, {"text", WidgetKind::kTextEdit},
      {"static", WidgetKind::kStatic}};
  for (const auto& [n, k] : kKinds) {
    if (name == n) return k;
  }
  Fail(file, "unknown widget kind \"" + name + "\"");
}

}  // namespace

const char* WidgetKindName(WidgetKind kind) {
  switch (kind) {
    case WidgetKind::kButton: return "button";
    case WidgetKind::kOK: return "ok";
    case WidgetKind::kCancel: return "cancel";
    case WidgetKind::kCheckBox: return "checkbox";
    case WidgetKind::kTriStateButton: return "tristate-button";
    case WidgetKind::kTextEdit: return "text";
    case WidgetKind::kStatic: return "static";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new kind lacks a case.
  return "static";
}

// Returns a pointer into dialogs, valid until that list changes. The parser also uses it to detect
// repeated IDs.
const ResourceDialog* PluginResources::FindDialog(std::int32_t dialogID) const {
  for (const ResourceDialog& d : dialogs) {
    if (d.id == dialogID) return &d;
  }
  return nullptr;
}

PluginResources ParsePluginResources(const std::string& text, const std::string& name) {
  json root;
  try {
    // The arguments after the text mean no callback, exceptions on, and comments not accepted. The
    // exception is rethrown as a ResourceError, the type PluginHost::Add catches.
    root = json::parse(text, nullptr, true, false);
  } catch (const json::exception& e) {
    Fail(name, std::string("not a resource file: ") + e.what());
  }
  const Reader r(name);
  if (!root.is_object()) Fail(name, "not a resource file");
  r.OnlyKeys(root, {"format", "version", "plugin", "bosses", "actions", "menus", "dialogs", "strings"}, "the file");
  if (r.Member(root, "format", "the file") != "qdxhost-resources") Fail(name, "not a resource file (format)");
  // The comparison is with a JSON number, so a version written as the text "1" is refused.
  if (r.Member(root, "version", "the file") != 1) Fail(name, "unknown resource file version");

  PluginResources out;
  out.file = name;
  const json& plugin = r.Member(root, "plugin", "the file");
  r.OnlyKeys(plugin, {"id", "name"}, "plugin");
  out.id = PluginID(r.Number(r.Member(plugin, "id", "plugin"), "plugin id"));
  if (!out.id.IsValid()) Fail(name, "plugin id is 0");
  out.name = win::Utf16ToUtf8(r.Text(r.Member(plugin, "name", "plugin"), "plugin name"));

  if (const json* bosses = r.Optional(root, "bosses")) {
    for (const json& b : r.Array(*bosses, "bosses")) {
      r.OnlyKeys(b, {"class", "name", "interfaces", "services"}, "a boss");
      ResourceBoss boss;
      boss.cls = ClassID(r.Number(r.Member(b, "class", "a boss"), "boss class"));
      if (const json* n = r.Optional(b, "name")) boss.name = win::Utf16ToUtf8(r.Text(*n, "boss name"));
      const std::string where = "boss " + FormatHostId(boss.cls);
      if (const json* ifaces = r.Optional(b, "interfaces")) {
        if (!ifaces->is_object()) Fail(name, where + ": interfaces is not an object");
        if (ifaces->size() > kMaxEntries) Fail(name, where + " has too many interfaces");
        for (auto it = ifaces->begin(); it != ifaces->end(); ++it) {
          // JSON keys are always text, so the key is wrapped as a value to go through Number and
          // may use the same forms. Two spellings of one number, "0x10" and "16", both stay in the
          // list, and the one bound later takes effect.
          const PMIID iid(r.Number(json(it.key()), where + " interface"));
          boss.interfaces.emplace_back(iid, ImplementationID(r.Number(it.value(), where + " implementation")));
        }
      }
      if (const json* services = r.Optional(b, "services")) {
        for (const json& s : r.Array(*services, where + " services")) boss.services.emplace_back(r.Number(s, where + " service"));
      }
      out.bosses.push_back(std::move(boss));
    }
  }
  if (const json* actions = r.Optional(root, "actions")) {
    for (const json& a : r.Array(*actions, "actions")) {
      r.OnlyKeys(a, {"action", "component", "title"}, "an action");
      ResourceAction action;
      // An action needs both its ID and its component; the title may be left out and then stays
      // empty.
      action.action = ActionID(r.Number(r.Member(a, "action", "an action"), "action"));
      action.component = ClassID(r.Number(r.Member(a, "component", "an action"), "action component"));
      if (const json* t = r.Optional(a, "title")) action.title = r.Text(*t, "action title");
      out.actions.push_back(std::move(action));
    }
  }
  if (const json* menus = r.Optional(root, "menus")) {
    for (const json& m : r.Array(*menus, "menus")) {
      r.OnlyKeys(m, {"action", "path", "position", "title"}, "a menu entry");
      ResourceMenu menu;
      menu.action = ActionID(r.Number(r.Member(m, "action", "a menu entry"), "menu action"));
      menu.path = win::Utf16ToUtf8(r.Text(r.Member(m, "path", "a menu entry"), "menu path"));
      const json& pos = r.Member(m, "position", "a menu entry");
      // A position is read as a double and not through Number, so fractions and negative values
      // are allowed, unlike for IDs.
      if (!pos.is_number() || !std::isfinite(pos.get<double>())) Fail(name, "a menu position is not a number");
      menu.position = pos.get<double>();
      if (const json* t = r.Optional(m, "title")) menu.title = r.Text(*t, "menu title");
      out.menus.push_back(std::move(menu));
    }
  }
  if (const json* dialogs = r.Optional(root, "dialogs")) {
    for (const json& d : r.Array(*dialogs, "dialogs")) {
      r.OnlyKeys(d, {"id", "title", "controller", "observer", "widgets"}, "a dialog");
      ResourceDialog dialog;
      const std::uint32_t id = r.Number(r.Member(d, "id", "a dialog"), "dialog id");
      // Number accepts up to 0xFFFFFFFF, but the ID is kept as a signed 32-bit value; 0x80000000
      // would turn negative and is refused.
      if (id > 0x7FFFFFFF) Fail(name, "dialog id is out of range");
      dialog.id = static_cast<std::int32_t>(id);
      const std::string where = "dialog " + std::to_string(dialog.id);
      // Checked before this dialog joins the list, as it would otherwise find itself. A repeated
      // ID could not be reached, because FindDialog returns the first match.
      if (out.FindDialog(dialog.id)) Fail(name, where + " is given twice");
      if (const json* t = r.Optional(d, "title")) dialog.title = r.Text(*t, where + " title");
      dialog.controller = ImplementationID(r.Number(r.Member(d, "controller", where), where + " controller"));
      dialog.observer = ImplementationID(r.Number(r.Member(d, "observer", where), where + " observer"));
      for (const json& w : r.Array(r.Member(d, "widgets", where), where + " widgets")) {
        r.OnlyKeys(w, {"id", "kind", "label", "notifies_typing"}, where + ": a widget");
        ResourceWidget widget;
        widget.id = WidgetID(r.Number(r.Member(w, "id", where + ": a widget"), where + " widget id"));
        widget.kind = KindFromName(name, win::Utf16ToUtf8(r.Text(r.Member(w, "kind", where + ": a widget"), "widget kind")));
        if (const json* l = r.Optional(w, "label")) widget.label = r.Text(*l, where + " widget label");
        if (const json* t = r.Optional(w, "notifies_typing")) {
          if (!t->is_boolean()) Fail(name, where + ": notifies_typing is not true or false");
          // Relies on the kind having been read above. The member itself is refused on other
          // kinds, even when its value is false.
          if (widget.kind != WidgetKind::kTextEdit) Fail(name, where + ": only a text box notifies typing");
          widget.notifiesTyping = t->get<bool>();
        }
        // Widget IDs must be unique within one dialog, but two dialogs may use the same ones. Each
        // widget is compared with those before it, about 50 million comparisons at the limit of
        // 10000.
        for (const ResourceWidget& other : dialog.widgets) {
          if (other.id == widget.id) Fail(name, where + ": widget " + FormatHostId(widget.id) + " is given twice");
        }
        dialog.widgets.push_back(std::move(widget));
      }
      out.dialogs.push_back(std::move(dialog));
    }
  }
  if (const json* strings = r.Optional(root, "strings")) {
    // Keys and texts are both converted to UTF-16, the form in which PluginHost::Translate looks
    // them up.
    if (!strings->is_object()) Fail(name, "strings is not an object");
    if (strings->size() > kMaxEntries) Fail(name, "strings has too many entries");
    for (auto it = strings->begin(); it != strings->end(); ++it)
      out.strings[win::Utf8ToUtf16(it.key())] = r.Text(it.value(), "the text of \"" + it.key() + "\"");
  }
  return out;
}

PluginResources ReadPluginResources(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, "cannot be read");
  std::string text;
  char buf[65536];
  // The last short block makes read fail, but gcount keeps the loop going for it: a file of 70000
  // bytes gives 65536, then 4464, then 0, which ends it.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // Checking after each block stops an oversized file early, with at most one block more than
    // the limit in memory. A file of exactly the limit passes.
    if (text.size() > kMaxFileSize) Fail(path, "is too large");
  }
  // The path serves as the name, so parse errors tell which file they came from.
  return ParsePluginResources(text, path);
}

}  // namespace host
