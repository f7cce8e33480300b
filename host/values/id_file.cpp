/*
 * Splits a path held as UTF-8 bytes into name, extension and parent, and fills it from plug-in
 * text or 8-bit names. Only the PMString constructor goes through NativePath; the other ways in
 * store the bytes as they come.
 */
#include "host/values/id_file.h"

#include <cstring>

#include "host/values/path_rules.h"

IDFile::IDFile(const PMString& path) : m_Path(host::NativePath(path.GetUTF16())) {}

void IDFile::SetXString(const char* bytes, std::int32_t length) {
  m_Path.clear();
  // The path is already cleared, so null or empty input leaves it empty.
  if (!bytes || length <= 0) return;
  const std::size_t max = static_cast<std::size_t>(length);
  const void* nul = std::memchr(bytes, 0, max);
  // Without a NUL, the last byte is where it belonged.
  const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : max - 1;
  m_Path.assign(bytes, n);
}

PMString IDFile::GetFileName() const {
  const std::size_t slash = m_Path.rfind('/');
  return PMString::FromUtf8(slash == std::string::npos ? std::string_view(m_Path)
                                                       : std::string_view(m_Path).substr(slash + 1));
}

PMString IDFile::GetExtension() const {
  const std::u16string name = GetFileName().GetUTF16();
  const std::size_t dot = name.rfind(u'.');
  // A leading dot starts a name, not an extension: ".profile" has none, "a.tar.gz" gives "gz".
  if (dot == std::u16string::npos || dot == 0) return {};
  return PMString(name.substr(dot + 1));
}

IDFile IDFile::GetParent() const {
  const std::size_t slash = m_Path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a" has the parent "/", and so does "/" itself.
  if (slash == 0) return IDFile("/");
  return IDFile(m_Path.substr(0, slash));
}
