/*
 * Builds full names by joining the stored prefix, a mark byte and, except for the index, a member
 * name or hex number.
 */
#include "container/cf_name_composer.h"

std::string CF_NameComposer::ComposeName(const char* name) const {
  std::string full = m_Prefix;
  full += kCF_MemberMark;
  if (name) full += name;
  return full;
}

std::string CF_NameComposer::ComposeFolderName(std::uint32_t folderIndex) const {
  char hex[8];
  const std::size_t n = CF_FolderNumberHex(folderIndex, hex);
  std::string full;
  full.reserve(m_Prefix.size() + 1 + n);
  full.assign(m_Prefix);
  full += kCF_MemberMark;
  // The digits have no terminating NUL, so the length is passed: index 26 gives 1A, n = 2.
  full.append(hex, n);
  return full;
}

std::string CF_NameComposer::ComposeIndexName() const { return m_Prefix + kCF_IndexMark; }
