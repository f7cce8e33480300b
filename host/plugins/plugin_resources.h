#pragma once
// A plug-in's resource file, read: its plug-in ID, its boss classes (which
// implementation gives which interface, and the services a class provides),
// its menu entries, its dialogs and its English string table. The file is a
// JSON text beside the module ("<module>.rsrc", plugins/resource_format.md);
// it is outside input and checked before use.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/id_types.h"

namespace host {

class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ResourceBoss {
  ClassID cls;
  std::string name;
  std::vector<std::pair<PMIID, ImplementationID>> interfaces;
  std::vector<ServiceID> services;  // what the class provides, in the file's order
};

struct ResourceMenu {
  ActionID action;
  std::string path;       // "Main:&File:..."; the entry's own title is a key of the string table
  double position = 0;
  std::u16string title;
};

struct ResourceAction {
  ActionID action;
  ClassID component;  // the boss whose action component (0x7F000081) runs it
  std::u16string title;
};

enum class WidgetKind { kButton, kOK, kCancel, kCheckBox, kTriStateButton, kTextEdit, kStatic };
const char* WidgetKindName(WidgetKind kind);

struct ResourceWidget {
  WidgetID id;
  WidgetKind kind = WidgetKind::kStatic;
  std::u16string label;
  // A text box that tells its observers (protocol 0x603) of every change typed into it.
  bool notifiesTyping = false;
};

struct ResourceDialog {
  std::int32_t id = 0;  // the resource ID (710 ...)
  std::u16string title;
  ImplementationID controller;
  ImplementationID observer;
  std::vector<ResourceWidget> widgets;
};

struct PluginResources {
  std::string file;
  PluginID id;
  std::string name;
  std::vector<ResourceBoss> bosses;
  std::vector<ResourceAction> actions;
  std::vector<ResourceMenu> menus;
  std::vector<ResourceDialog> dialogs;
  std::map<std::u16string, std::u16string> strings;  // English

  const ResourceDialog* FindDialog(std::int32_t id) const;
};

// Reads and checks the file; ResourceError names the file and the fault.
PluginResources ReadPluginResources(const std::string& path);
PluginResources ParsePluginResources(const std::string& text, const std::string& name);

}  // namespace host
