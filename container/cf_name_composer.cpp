#include "container/cf_name_composer.h"

#include <cstdio>

std::string CF_NameComposer::ComposeName(const char* name) const {
  std::string full = m_Prefix;
  full += kCF_MemberMark;
  if (name) full += name;
  return full;
}

std::string CF_NameComposer::ComposeFolderName(std::uint32_t folderIndex) const {
  char hex[12];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(folderIndex));
  std::string full = m_Prefix;
  full += kCF_MemberMark;
  full += hex;
  return full;
}

std::string CF_NameComposer::ComposeIndexName() const { return m_Prefix + kCF_IndexMark; }
