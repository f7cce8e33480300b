/*
 * Asks the session's plug-in list for one of two plug-ins and cuts the file's path after its last
 * slash, giving an empty string when a step yields nothing.
 */
#include "container/plugin_folder.h"

#include "host/core/interface_ptr.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"

std::string FindPluginFolder(std::uint32_t firstID, std::uint32_t secondID) {
  const ISession* session = GetExecutionContextSession();
  if (!session) return {};
  const InterfacePtr<IPluginList> plugins(session, kIID_PluginList);
  if (!plugins) return {};
  IDFile file;
  if (!plugins->GetPluginFile(PluginID(firstID), &file) && !plugins->GetPluginFile(PluginID(secondID), &file)) {
    return {};
  }
  const std::string& path = file.GetPath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // For "/a/b" slash is 2, so three characters remain: "/a/".
  return path.substr(0, slash + 1);
}
