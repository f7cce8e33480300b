/*
 * Copies files, joins names onto folder paths and tests what a path points at, all on IDFile
 * values whose empty path means none or refused. The copy fills a temporary file beside the
 * destination and renames it as the last step. Joining checks the result against the folder itself
 * and then against the allowed folders of the path rules, and empties the path when either check
 * fails.
 */
#include "host/values/file_utils.h"

#include "host/values/path_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// write may take fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left.
bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

namespace FileUtils {

bool16 CopyFileW(const IDFile& source, const IDFile& destination) {
  // A destination ending in '/' has an empty file name and is refused here.
  if (source.IsEmpty() || destination.IsEmpty() || destination.GetFileName().IsEmpty()) return kFalse;
  const int in = ::open(source.GetPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kFalse;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return kFalse;
  }
  const IDFile folder = destination.GetParent();
  std::string temp = (folder.IsEmpty() ? std::string() : folder.GetPath() + "/") + ".qdxcopy.XXXXXX";
  // For the root folder the line above would give two leading slashes.
  if (folder.GetPath() == "/") temp = "/.qdxcopy.XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int out = ::mkstemp(pattern.data());
  if (out < 0) {
    ::close(in);
    return kFalse;
  }
  bool ok = true;
  // The kernel copies between the files where it can (no pass through user
  // memory); where it cannot (another file system, an old kernel), the bytes
  // go through a buffer from where it stopped.
  bool copied = false;
  for (;;) {
    // Null offsets make the call advance both descriptors' own positions, which is why the read
    // loop below can resume at the right byte. Zero means the end of the source; a negative result
    // leaves copied false and hands over to that loop.
    const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved == 0) copied = true;
    if (moved <= 0) break;
  }
  std::vector<char> buffer(copied ? 0 : 64 * 1024);
  while (!copied) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  // Carries over the source's permission bits alone, without set-user-ID, set-group-ID or sticky.
  if (ok) ::chmod(pattern.data(), st.st_mode & 0777);
  if (ok && std::rename(pattern.data(), destination.GetPath().c_str()) != 0) ok = false;
  if (!ok) ::unlink(pattern.data());
  return ok ? kTrue : kFalse;
}

// The name may hold several components: "a\\b" on "/d" gives "/d/a/b". A name of separators alone
// leaves the folder unchanged.
void AppendPath(IDFile* folder, const PMString& name) {
  if (!folder) return;
  std::string path = folder->GetPath();
  if (path.empty()) return;  // a refused folder stays refused
  std::string part = name.GetPlatformString();
  for (char& c : part) {
    if (c == '\\') c = '/';
  }
  while (!part.empty() && part.front() == '/') part.erase(0, 1);
  if (part.empty()) return;
  if (path.back() != '/') path.push_back('/');
  // A name that climbs out of its folder ("..\\x") is refused.
  const std::string joined = std::filesystem::path(path + part).lexically_normal().string();
  // base keeps its final '/', so a sibling with a longer name cannot match: "..\\bc" on "/a/b"
  // gives "/a/bc", which does not start with "/a/b/".
  const std::string base = std::filesystem::path(path).lexically_normal().string();
  if (joined.compare(0, base.size(), base) != 0 || !host::InsideJail(joined)) {
    folder->SetPath({});
    return;
  }
  folder->SetPath(joined);
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool16 DoesFileExist(const IDFile& file) {
  struct stat st {};
  return (!file.IsEmpty() && ::stat(file.GetPath().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? kTrue
                                                                                              : kFalse;
}

bool16 IsDirectory(const IDFile& file) {
  struct stat st {};
  return (!file.IsEmpty() && ::stat(file.GetPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kTrue
                                                                                              : kFalse;
}

}  // namespace FileUtils
