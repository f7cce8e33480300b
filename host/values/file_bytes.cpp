/*
 * Reads whole files into memory under a size limit, and writes files through a temporary one that
 * replaces the target in a single rename. Both functions answer with their return value and set
 * the error text only on failure. The writer also removes its temporary file when a later step
 * fails.
 */
#include "host/values/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

// Call it before close or any other system call, which may overwrite errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* out, std::string* error) {
  out->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = Reason();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "not a regular file";
    ::close(fd);
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    *error = "the file is too large";
    ::close(fd);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = Reason();
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // Checked again because the file may grow after fstat. What was read earlier stays in out, so
    // callers must go by the return value.
    if (out->size() + static_cast<std::size_t>(got) > maxBytes) {
      *error = "the file is too large";
      ::close(fd);
      return false;
    }
    out->append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* error) {
  const std::size_t slash = path.rfind('/');
  // The same folder as the target, since rename cannot cross file systems.
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qdxsave.XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *error = Reason();
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t done = ::write(fd, p, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      *error = Reason();
      ok = false;
      break;
    }
    p += done;
    left -= static_cast<std::size_t>(done);
  }
  // close stands first in the condition so that it runs even after a failed write; the earlier
  // error text is then kept.
  if (::close(fd) != 0 && ok) {
    *error = Reason();
    ok = false;
  }
  // mkstemp gives access to the owner only, so the mode is widened before the file appears under
  // its final name.
  if (ok) ::chmod(pattern.data(), 0644);
  if (ok && std::rename(pattern.data(), path.c_str()) != 0) {
    *error = Reason();
    ok = false;
  }
  if (!ok) ::unlink(pattern.data());
  return ok;
}

}  // namespace host
