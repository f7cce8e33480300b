#pragma once
// Temporary files of the OS stand-in. Names are never reserved and released
// again: a file is created exclusively under a fresh name (mkstemp-style) and
// stays until its owner deletes it, so no other process can slip in between.
#include <string>
#include <string_view>

namespace win {

// The folder for temporary files, ending in '/': $TMPDIR when it is an
// absolute path naming a folder, else /tmp. Empty when neither is usable.
std::string GetTempFolder();

// Creates a new empty file in folder named prefix + six random characters +
// ".tmp" and returns its path. An empty folder means the current folder, as
// on the host. Returns the empty text on failure (errno set); a prefix with a
// '/' is refused, so the file never lands outside folder.
std::string CreateUniqueFile(std::string_view folder, std::string_view prefix);

}  // namespace win
