/*
 * Finds the file a module was loaded from and hands it out in UTF-16 through a caller's buffer.
 * ModulePath does the lookup in UTF-8, GetModuleFileNameW converts and cuts the result, and the
 * outcome is also left in a last-error code kept separately for each thread.
 */
#include "platform/win/module_file.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/unicode.h"

namespace {
thread_local DWORD t_LastError = 0;
}

DWORD GetLastError() { return t_LastError; }
void SetLastError(DWORD code) { t_LastError = code; }

namespace win {

std::string ModulePath(HMODULE module) {
  if (!module) {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned count.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
  Dl_info info{};
  if (::dladdr(module, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  char* resolved = ::realpath(info.dli_fname, nullptr);
  if (!resolved) return info.dli_fname;
  std::string out(resolved);
  ::free(resolved);
  return out;
}

}  // namespace win

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  const std::u16string path = win::Utf8ToUtf16(win::ModulePath(module));
  if (path.empty()) {
    SetLastError(static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    return 0;
  }
  const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
  std::copy_n(path.begin(), n, buffer);
  buffer[n] = 0;
  // Equality counts as too long because the terminator needs a unit: 10 units in a buffer of 10
  // store 9 and return 10.
  if (path.size() >= size) {
    SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    return size;
  }
  SetLastError(0);
  return static_cast<DWORD>(n);
}
