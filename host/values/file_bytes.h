#pragma once
// Whole-file reads and replacing writes for the runtime's own files.
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// False with a reason when the file cannot be read or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* out, std::string* error);
// Writes a temporary file beside path and renames it over path.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace host
