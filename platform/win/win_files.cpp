/*
 * Offers the host's temporary-name and delete calls over POSIX files. Paths arrive in UTF-16,
 * Native turns their backslashes into slashes and the text into UTF-8, and results are converted
 * back into the caller's buffer. Failures return 0 or FALSE and leave the reason with
 * SetLastError, with FromErrno translating errno when an open or unlink failed.
 */
#include "platform/win/win_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/win/temp_file.h"
#include "platform/win/unicode.h"

namespace {

std::string Native(const WCHAR* path) {
  std::u16string t = path ? std::u16string(path) : std::u16string();
  std::replace(t.begin(), t.end(), u'\\', u'/');
  return win::Utf16ToUtf8(t);
}

LONG FromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
  }
}

UINT g_Next = 0;  // where the next search for a free number starts

}  // namespace

DWORD GetTempPathW(DWORD size, WCHAR* buffer) {
  const std::u16string folder = win::Utf8ToUtf16(win::GetTempFolder());
  if (folder.empty()) {
    SetLastError(static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    return 0;
  }
  const auto needed = static_cast<DWORD>(folder.size() + 1);
  // The two results differ by one: for /tmp/ a short buffer gets 6, with the terminator, and a
  // successful copy returns 5.
  if (!buffer || size < needed) return needed;
  std::copy(folder.begin(), folder.end(), buffer);
  buffer[folder.size()] = 0;
  return needed - 1;
}

UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* out) {
  if (!folder || !out) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return 0;
  }
  std::string base = Native(folder);
  if (base.empty()) base.push_back('.');
  if (base.back() != '/') base.push_back('/');
  std::string pre = win::Utf16ToUtf8(std::u16string(prefix ? prefix : u"").substr(0, 3));
  if (pre.find('/') != std::string::npos || pre.find('\\') != std::string::npos) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return 0;
  }
  auto nameOf = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", n & 0xFFFFu);
    std::string name = base;
    name.append(pre).append(hex).append(".TMP");
    return name;
  };
  auto give = [&](const std::string& path, UINT n) -> UINT {
    const std::u16string p = win::Utf8ToUtf16(path);
    if (p.size() >= MAX_PATH) {
      SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      return 0;
    }
    std::copy(p.begin(), p.end(), out);
    out[p.size()] = 0;
    return n;
  };
  // A number chosen by the caller only forms a name; no file is created or looked for.
  if (unique != 0) return give(nameOf(unique), unique & 0xFFFFu);
  if (g_Next == 0) g_Next = static_cast<UINT>(::getpid()) & 0xFFFFu;
  for (UINT tries = 0; tries < 0xFFFFu; ++tries) {
    UINT n = (g_Next + tries) & 0xFFFFu;
    // Zero is left out because it is the return value for failure.
    if (n == 0) n = 1;
    const std::string path = nameOf(n);
    // Checked before the file is created; otherwise give would refuse the path and leave an empty
    // file behind.
    if (win::Utf8ToUtf16(path).size() >= MAX_PATH) {
      SetLastError(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      return 0;
    }
    // O_EXCL makes the name test and the creation one step, so a name taken by another process
    // gives EEXIST and the search moves on.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      g_Next = n + 1;
      return give(path, n);
    }
    if (errno != EEXIST) {
      SetLastError(static_cast<DWORD>(FromErrno(errno)));
      return 0;
    }
  }
  SetLastError(static_cast<DWORD>(ERROR_FILE_EXISTS));
  return 0;
}

BOOL DeleteFileW(const WCHAR* path) {
  const std::string p = Native(path);
  struct stat st {};
  // lstat looks at a link itself, so a link to a folder is removed as a link and a dangling one
  // can still be deleted.
  if (p.empty() || ::lstat(p.c_str(), &st) != 0) {
    SetLastError(static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || ::unlink(p.c_str()) != 0) {
    SetLastError(static_cast<DWORD>(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : FromErrno(errno)));
    return FALSE;
  }
  return TRUE;
}
