#pragma once
// The path of a loaded module, as the host platform's module-file call gives
// it: the module is named by any address inside it (found with dladdr).
#include <string>

#include "platform/win/win_types.h"

// Copies the path (UTF-16, NUL-terminated) into buffer of size units and
// returns its length. A path that does not fit is cut to size - 1 units, and
// size is returned with ERROR_INSUFFICIENT_BUFFER, as the host does. A null
// module names the program. 0 when the address is in no module.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

namespace win {
// The UTF-8 path of the module holding address; empty when none.
std::string ModulePath(HMODULE module);
}  // namespace win
