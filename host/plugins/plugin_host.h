#pragma once
// The plug-ins of a session: every module "*.pln" of a plug-ins folder is
// loaded with dlopen in name order; its GetPlugIn gives the plug-in object,
// whose resource file (the module's own path) names the resource text
// beside it ("<module>.rsrc"). The resource file gives the plug-in ID, under
// which the plug-in registers its implementations (0x104) and is listed
// (0x10E); its boss classes bind interfaces to those implementations, and its
// strings translate its keys. Modules are unloaded when the session ends,
// after every object their code made.
#include <memory>
#include <string>
#include <vector>

#include "host/plugins/plugin_resources.h"
#include "host/plugins/plugin_sdk.h"
#include "host/session/session.h"

namespace host {

struct LoadedPlugin {
  std::string module;      // the module's path; empty for a plug-in linked into the program
  IDFile resourceFile;     // what the plug-in's WResourceAccess answered
  PlugIn* plugin = nullptr;
  PluginResources resources;
};

class PluginHost : public SessionPart {
 public:
  explicit PluginHost(Session& session);
  ~PluginHost() override;

  // Loads every "*.pln" of folder (not its sub-folders) in name order. A
  // module that cannot be loaded is logged and left out; the problems are
  // returned, one line each.
  std::vector<std::string> LoadFolder(const std::string& folder);
  // One module file.
  bool LoadModule(const std::string& path, std::string* problem);
  // A plug-in linked into the program (tests): its object and its resource text.
  bool AddPlugIn(PlugIn& plugin, const std::string& resourcePath, std::string* problem);

  const std::vector<LoadedPlugin>& Plugins() const { return m_Plugins; }
  const LoadedPlugin* Find(PluginID id) const;
  // The text of key in the string tables of the loaded plug-ins, in load order.
  bool Translate(const std::u16string& key, std::u16string* text) const;

 private:
  void RegisterServices(const PluginResources& resources);
  bool Add(PlugIn& plugin, const std::string& module, const std::string& resourcePath, std::string* problem);

  Session& m_Session;
  std::vector<LoadedPlugin> m_Plugins;
};

// Plug-ins given in the resources' boss classes, for listing: "0xB4F00 Dexport (/path/Dexport.pln)".
std::string DescribePlugin(const LoadedPlugin& plugin);

}  // namespace host
