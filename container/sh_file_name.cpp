/*
 * Joins and splits '/'-separated paths and finds names for new files. The composing getters clear
 * m_Composed and rebuild it from the parts, folder first and file name second. CreateTempName and
 * CreateTempFile meet in TakeCreatedFile, which has the platform layer create the file and passes
 * the resulting path to SetPath. FindFreeName only probes for a name and creates nothing.
 */
#include "container/sh_file_name.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "container/filter_exception.h"
#include "platform/win/temp_file.h"

namespace {

constexpr char kSeparator = '/';

void Set(CharBuffer& part, const char* text) {
  // A null text empties the part, unlike a null path in SetPath, which changes nothing.
  part.Assign(text ? text : "", text ? std::strlen(text) : 0);
}

[[noreturn]] void ThrowNoTempFile() {
  ThrowFilterException("Internal error: '%s'", "PM: System cannot create temporary file");
}

std::uint32_t g_freeNameCounter = 0;

}  // namespace

const char* sh_FileName::GetDrive() { return m_Drive.CStr(); }
const char* sh_FileName::GetDirectory() { return m_Dir.CStr(); }
const char* sh_FileName::GetBaseName() { return m_BaseName.CStr(); }
const char* sh_FileName::GetExtension() { return m_Extension.CStr(); }

void sh_FileName::SetDrive(const char* drive) { Set(m_Drive, drive); }
void sh_FileName::SetDirectory(const char* directory) { Set(m_Dir, directory); }
void sh_FileName::SetBaseName(const char* baseName) { Set(m_BaseName, baseName); }
void sh_FileName::SetExtension(const char* extension) { Set(m_Extension, extension); }

// Appends without clearing, so the caller clears m_Composed first, and the file name must come
// after: the closing separator is judged by the last character composed so far. Drive "c" with
// folder "tmp" gives "c:/tmp/".
void sh_FileName::ComposeFolder() {
  if (!m_Drive.Empty()) {
    m_Composed.Append(m_Drive.Data(), m_Drive.Length());
    m_Composed.Append(':');
  }
  if (!m_Dir.Empty()) {
    const char first = m_Dir.Data()[0];
    if (first != kSeparator && first != '.') m_Composed.Append(kSeparator);
    m_Composed.Append(m_Dir.Data(), m_Dir.Length());
  }
  // With neither drive nor folder the result stays empty, so GetFullPath yields a bare file name
  // instead of one in the root.
  if (!m_Composed.Empty() && m_Composed.Data()[m_Composed.Length() - 1] != kSeparator) {
    m_Composed.Append(kSeparator);
  }
}

void sh_FileName::ComposeFileName() {
  m_Composed.Append(m_BaseName.Data(), m_BaseName.Length());
  if (!m_Extension.Empty()) {
    m_Composed.Append('.');
    m_Composed.Append(m_Extension.Data(), m_Extension.Length());
  }
}

const char* sh_FileName::GetFolder() {
  m_Composed.Clear();
  ComposeFolder();
  return m_Composed.CStr();
}

const char* sh_FileName::GetFileName() {
  m_Composed.Clear();
  ComposeFileName();
  return m_Composed.CStr();
}

const char* sh_FileName::GetFullPath() {
  m_Composed.Clear();
  ComposeFolder();
  ComposeFileName();
  return m_Composed.CStr();
}

void sh_FileName::SetPath(const char* path) {
  if (!path) return;
  const std::size_t length = std::strlen(path);
  std::size_t nameEnd = length;  // where the base name ends: the extension's dot or the end
  bool haveDot = false;
  // Scans from the end, so the first dot met is the last one in the name, and the first '/' ends
  // the search before dots in folder names are seen. "/tmp/a.b.c" gives extension "c", base name
  // "a.b" and folder "/tmp/".
  for (std::size_t i = length; i-- > 0;) {
    const char c = path[i];
    if (c == '.' && !haveDot) {
      haveDot = true;
      nameEnd = i;
      m_Extension.Assign(path + i + 1, length - i - 1);
    } else if (c == kSeparator) {
      m_BaseName.Assign(path + i + 1, nameEnd - i - 1);
      m_Dir.Assign(path, i + 1);
      return;
    }
  }
  m_BaseName.Assign(path, nameEnd);
}

void sh_FileName::TakeCreatedFile(const std::string& folder, const char* prefix) {
  const std::string path = win::CreateUniqueFile(folder, prefix ? prefix : "tmp");
  if (path.empty()) ThrowNoTempFile();
  SetPath(path.c_str());
}

void sh_FileName::CreateTempName(const char* prefix) {
  const std::string folder = win::GetTempFolder();
  if (folder.empty()) ThrowNoTempFile();
  TakeCreatedFile(folder, prefix);
}

void sh_FileName::CreateTempFile(const char* prefix) {
  const std::string folder = GetFolder();
  TakeCreatedFile(folder, prefix);
}

void sh_FileName::FindFreeName(const char* prefix) {
  for (;;) {
    // Nothing resets the counter, so once it reaches this limit later calls throw as well.
    if (g_freeNameCounter >= 0x100000u) ThrowNoTempFile();
    char number[16];
    std::snprintf(number, sizeof number, "%x", g_freeNameCounter);
    // Counter 26 with a null prefix gives "tmp1a". The probe below uses the full path, so this
    // object's folder and extension take part in it.
    SetBaseName((std::string(prefix ? prefix : "tmp") + number).c_str());
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link whose target is gone still counts as taken.
    if (::lstat(GetFullPath(), &st) != 0) return;
    ++g_freeNameCounter;
  }
}
