/*
 * Runs file operations on an IDFile's native path through POSIX calls and reports failure as
 * false. Those that touch the disk first ask Usable, which turns down an empty path or one outside
 * the jail; HasValidPath looks at the text alone.
 */
#include "host/values/afile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/values/path_rules.h"

namespace adobe::afl {

namespace {

bool Usable(const IDFile& file) { return !file.IsEmpty() && host::InsideJail(file.GetPath()); }

}  // namespace

AFile::~AFile() {
  if (m_DeleteOnDestroy) Delete();
}

bool AFile::HasValidPath() const {
  const std::string& p = m_File.GetPath();
  if (p.empty() || p[0] != '/') return false;
  for (char c : p) {
    // Unsigned, so the bytes of non-ASCII characters do not count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') return false;
  }
  return true;
}

bool AFile::Exists() const {
  struct stat st {};
  return Usable(m_File) && ::stat(m_File.GetPath().c_str(), &st) == 0;
}

bool AFile::GetAttribute(std::int32_t attribute) const {
  struct stat st {};
  if (!Usable(m_File) || ::stat(m_File.GetPath().c_str(), &st) != 0) return false;
  if (attribute == kDirectory) return S_ISDIR(st.st_mode);
  if (attribute == kReadOnly) return ::access(m_File.GetPath().c_str(), W_OK) != 0;
  return false;
}

bool AFile::MakeDirectory(bool recursive) const {
  if (!Usable(m_File) || !HasValidPath()) return false;
  const std::string& p = m_File.GetPath();
  if (recursive) {
    // For "/a/b/c" this makes "/a" and "/a/b"; starting at 1 skips the root's slash.
    for (std::size_t i = 1; i < p.size(); ++i) {
      if (p[i] != '/') continue;
      const std::string up = p.substr(0, i);
      if (host::InsideJail(up) && ::mkdir(up.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  if (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST) return false;
  // EEXIST can also mean a plain file of that name, so check for a folder.
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AFile::Delete() const {
  if (!Usable(m_File)) return false;
  const std::string& p = m_File.GetPath();
  struct stat st {};
  // lstat looks at a link itself, so unlink removes the link and not its target.
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  return (S_ISDIR(st.st_mode) ? ::rmdir(p.c_str()) : ::unlink(p.c_str())) == 0;
}

}  // namespace adobe::afl
