#pragma once
// Where an installed plug-in lies, asked of the host's plug-in list
// (interface 0x10E of the session).
#include <cstdint>
#include <string>

// The folder of the plug-in firstID, else (when the host does not know it) of
// secondID: its file's path up to and including the last '/', so a plug-in in
// the root gives "/". Empty when there is no session or plug-in list, the host
// knows neither plug-in, or the file's path names no folder.
std::string FindPluginFolder(std::uint32_t firstID, std::uint32_t secondID);
