/*
 * Picks the folder for temporary files and creates uniquely named empty files. The two functions
 * are independent: the caller passes the folder on, and CreateUniqueFile closes the new file and
 * hands over its path, so deleting it is the caller's job.
 */
#include "platform/win/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace win {

namespace {

bool IsFolder(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetTempFolder() {
  std::string folder;
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/' && IsFolder(env)) {
    folder = env;
  } else if (IsFolder("/tmp")) {
    folder = "/tmp";
  } else {
    return {};
  }
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string CreateUniqueFile(std::string_view folder, std::string_view prefix) {
  static constexpr std::string_view kPattern = "XXXXXX";
  static constexpr std::string_view kSuffix = ".tmp";
  // A NUL inside either part would cut the path short when mkstemps reads it as a C string.
  if (prefix.find('/') != std::string_view::npos || prefix.find('\0') != std::string_view::npos ||
      folder.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return {};
  }
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(prefix).append(kPattern).append(kSuffix);
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  const int fd = ::mkstemps(buf.data(), static_cast<int>(kSuffix.size()));
  if (fd < 0) return {};
  if (::close(fd) != 0) {
    // unlink may change errno, so the close error is saved and put back for the caller.
    const int err = errno;
    ::unlink(buf.data());
    errno = err;
    return {};
  }
  return std::string(buf.data());
}

}  // namespace win
