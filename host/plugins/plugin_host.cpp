/*
 * Loads plug-ins into a session and connects them to it. LoadFolder finds and sorts the modules,
 * and LoadModule opens one and asks it for its plug-in object; that path and AddPlugIn both end in
 * Add. Add reads the resources, binds interfaces, lets the plug-in register its implementations
 * and then lists its services. Services come last because a plug-in's own provider may have to be
 * created to name them, which needs its implementations registered.
 */
#include "host/plugins/plugin_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "host/core/interface_ptr.h"
#include "host/plugins/implementation_registry.h"
#include "host/plugins/service_registry.h"
#include "host/plugins/startup_shutdown.h"
#include "host/values/path_rules.h"
#include "platform/win/module_file.h"
#include "platform/win/registry.h"

namespace host {

namespace {

// The hook receives no session, so it finds the current one on each call. Without a session or a
// plug-in host the key counts as not translated.
bool TranslateInCurrentSession(const std::u16string& key, std::u16string* text) {
  Session* session = Session::Current();
  const PluginHost* plugins = session ? session->FindPart<PluginHost>() : nullptr;
  return plugins && plugins->Translate(key, text);
}

void LogRegistry(const std::string& line) {
  if (Session* session = Session::Current()) session->Events().Add("registry", line);
}

void LogPath(const std::string& line) {
  if (Session* session = Session::Current()) session->Events().Add("file", line);
}

void SetProblem(std::string* out, std::string text) {
  if (out) *out = std::move(text);
}

}  // namespace

PluginHost::PluginHost(Session& session) : m_Session(session) {
  // The hooks hold no pointer to this host and the destructor does not remove them; each looks up
  // the current session when called and does nothing without one.
  SetStringTranslator(&TranslateInCurrentSession);
  win::SetRegistryObserver(&LogRegistry);
  SetPathObserver(&LogPath);
}

PluginHost::~PluginHost() = default;

std::vector<std::string> PluginHost::LoadFolder(const std::string& folder) {
  std::vector<std::string> problems;
  std::vector<std::string> modules;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".pln" && entry.is_regular_file(ec)) modules.push_back(entry.path().string());
  }
  if (ec) {
    problems.push_back("cannot read the plug-ins folder " + folder + ": " + ec.message());
    m_Session.Events().Add("error", problems.back());
    return problems;
  }
  // Directory order is unspecified, so sorting makes loading repeatable. The order has effects: a
  // later plug-in replaces an implementation with the same ID, whereas the earliest one wins for a
  // string key.
  std::sort(modules.begin(), modules.end());
  for (const std::string& module : modules) {
    std::string problem;
    if (!LoadModule(module, &problem)) problems.push_back(problem);
  }
  return problems;
}

bool PluginHost::LoadModule(const std::string& path, std::string* problem) {
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  // RTLD_NOW makes a missing symbol fail here instead of in the middle of a later call. RTLD_LOCAL
  // keeps the modules' symbols apart, since each exports the same entry name.
  void* handle = ::dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    SetProblem(problem, "cannot load " + absolute + ": " + (why ? why : "unknown error"));
    m_Session.Events().Add("error", "plug-in: " + *problem);
    return false;
  }
  // Unloaded once the session's objects, some made by this module, are gone.
  m_Session.AtEnd([handle] { ::dlclose(handle); });
  // The module is already due to be closed at the session's end, so a failure from here on returns
  // without closing it.
  auto* get = reinterpret_cast<GetPlugInProc>(::dlsym(handle, kGetPlugInSymbol));
  PlugIn* plugin = get ? get() : nullptr;
  if (!plugin) {
    SetProblem(problem, absolute + (get ? ": GetPlugIn gave no plug-in" : ": exports no GetPlugIn"));
    m_Session.Events().Add("error", "plug-in: " + *problem);
    return false;
  }
  IDFile resource = plugin->WResourceAccess();
  if (resource.IsEmpty()) {  // a module without an entry: what the entry would have kept
    resource = IDFile(win::ModulePath(reinterpret_cast<HMODULE>(get)));
    plugin->SetResourceFile(resource);
  }
  // The suffix is added to the whole file name: "/p/A.pln" reads "/p/A.pln.rsrc".
  return Add(*plugin, absolute, resource.GetPath() + ".rsrc", problem);
}

bool PluginHost::AddPlugIn(PlugIn& plugin, const std::string& resourcePath, std::string* problem) {
  return Add(plugin, std::string(), resourcePath, problem);
}

bool PluginHost::Add(PlugIn& plugin, const std::string& module, const std::string& resourcePath,
                     std::string* problem) {
  LoadedPlugin loaded;
  loaded.module = module;
  loaded.resourceFile = plugin.WResourceAccess();
  loaded.plugin = &plugin;
  try {
    // Reading comes before any change to the session, so a faulty resource file leaves no bindings
    // behind.
    loaded.resources = ReadPluginResources(resourcePath);
  } catch (const ResourceError& e) {
    SetProblem(problem, e.what());
    m_Session.Events().Add("error", std::string("plug-in: ") + e.what());
    return false;
  }
  // A second plug-in with the same ID is refused before its bindings could overwrite those of the
  // first.
  if (Find(loaded.resources.id)) {
    SetProblem(problem, resourcePath + ": plug-in " + FormatHostId(loaded.resources.id) + " is loaded already");
    m_Session.Events().Add("error", "plug-in: " + *problem);
    return false;
  }
  const PluginID id = loaded.resources.id;
  m_Session.SetPluginFile(id, module.empty() ? loaded.resourceFile : IDFile(module));
  auto& implementations = m_Session.Part<ImplementationRegistry>();
  for (const ResourceBoss& boss : loaded.resources.bosses) {
    // Binding before the plug-in registers works because an implementation is looked up only when
    // an object asks for the interface.
    for (const auto& [iid, impl] : boss.interfaces) implementations.Bind(boss.cls, iid, impl);
  }
  // The record is moved from here on, which is why the ID was copied out and the code below reads
  // m_Plugins.back().
  m_Plugins.push_back(std::move(loaded));
  m_Session.Events().Add("plugin", "loaded " + DescribePlugin(m_Plugins.back()));
  plugin.Register(id);
  RegisterServices(m_Plugins.back().resources);
  return true;
}

// Starts from the services the resources list for each class, then asks the class's own provider
// if one is bound. If no provider object can be had, the listed services still count.
void PluginHost::RegisterServices(const PluginResources& resources) {
  auto& services = m_Session.Part<ServiceRegistry>();
  const auto& impls = m_Session.Part<ImplementationRegistry>();
  for (const ResourceBoss& boss : resources.bosses) {
    std::vector<ServiceID> ids = boss.services;
    const ImplementationID provider = impls.BoundTo(boss.cls, kIID_ServiceProvider);
    if (provider.IsValid()) {  // the plug-in's own provider says which services
      Boss* object = services.ObjectOf(boss.cls);
      InterfacePtr<IK2ServiceProvider> p(object ? object->Self() : nullptr, kIID_ServiceProvider);
      if (p) {
        if (p->HasMultipleIDs()) {
          p->GetServiceIDs(ids);
        } else if (p->GetServiceID().IsValid()) {
          ids.push_back(p->GetServiceID());
        }
      }
    }
    for (ServiceID service : ids) {
      const ImplementationID impl = impls.BoundTo(boss.cls, InterfaceOfService(service));
      // The service is recorded with the implementation of its own interface; where the class
      // binds none, the provider's ID stands in, which is invalid if there is no provider either.
      services.Add(service, boss.cls, impl.IsValid() ? impl : provider);
    }
  }
}

// The pointer leads into a vector, so loading another plug-in may invalidate it.
const LoadedPlugin* PluginHost::Find(PluginID id) const {
  for (const LoadedPlugin& p : m_Plugins) {
    if (p.resources.id == id) return &p;
  }
  return nullptr;
}

bool PluginHost::Translate(const std::u16string& key, std::u16string* text) const {
  for (const LoadedPlugin& p : m_Plugins) {
    const auto it = p.resources.strings.find(key);
    if (it != p.resources.strings.end()) {
      // text may be null when the caller only wants to know whether the key exists.
      if (text) *text = it->second;
      return true;
    }
  }
  return false;
}

std::string DescribePlugin(const LoadedPlugin& plugin) {
  return FormatHostId(plugin.resources.id) + " " + plugin.resources.name + " (" +
         (plugin.module.empty() ? plugin.resources.file : plugin.module) + ")";
}

}  // namespace host
