#pragma once
// Pieces the front commands share when they script Dexport's dialogs: a text
// quoted as the answer script reads it, and a folder the dialogs remember.
#include <string>

namespace qdxhost {

// text in double quotes, '"' and '\' escaped.
std::string Quoted(const std::string& text);
// The folder the batch dialogs remember under `name` (empty when none).
std::string RememberedFolder(const char16_t* name);

}  // namespace qdxhost
