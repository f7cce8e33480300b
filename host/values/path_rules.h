#pragma once
// How a path the plug-ins build (a PMString made into an IDFile, a name
// appended to a folder) becomes a native path: '\' is read as '/'; a
// drive-letter path ("C:\x") is refused; a rooted path without a drive
// ("\x", what an empty folder text gives) lands under the drive root when
// one is set and is refused otherwise, so it never reaches "/"; a relative
// path is refused (it would resolve against the working folder); with a
// jail set, anything outside its folders is refused. A refused path is the
// empty path, on which every file operation fails.
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PathRules {
  std::string driveRoot;          // where "\x" lands; empty: such paths are refused
  std::vector<std::string> jail;  // absolute folders; empty: no jail
};

// Process-wide, as the OS's own rules are.
PathRules& CurrentPathRules();

// The native path for text, or empty with the reason in *why.
std::string NativePath(std::u16string_view text, std::string* why = nullptr);
// Lexically normal, absolute, and inside the jail (when there is one).
bool InsideJail(const std::string& native);

// Told of every refused path ("refused path \"C:\\x\": a drive letter"); null: nobody.
using PathObserver = void (*)(const std::string& line);
void SetPathObserver(PathObserver observer);

}  // namespace host
