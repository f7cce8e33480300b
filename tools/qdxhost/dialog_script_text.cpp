/*
 * Writes texts in the answer script's quoted form and looks up folder paths in the current user's
 * registry key.
 */
#include "tools/qdxhost/dialog_script_text.h"

#include <algorithm>

#include "platform/win/registry.h"
#include "platform/win/unicode.h"

namespace qdxhost {

std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q.push_back('\\');
    q.push_back(c);
  }
  return q + "\"";
}

std::string RememberedFolder(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kovrin AG\\ZODav", 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char16_t buffer[260] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  const LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return {};
  // The stored text need not end in a zero, so the search stops at the buffer's end. A value too
  // long for the buffer fails the query and gives an empty result.
  return win::Utf16ToUtf8(std::u16string(buffer, std::find(buffer, buffer + 260, u'\0')));
}

}  // namespace qdxhost
