#include "container/name_of_data.h"

#include <string>

#include "platform/win/unicode.h"

const char16_t* NameOfData::GetName() const { return m_Name.CStr(); }

void NameOfData::SetName(const char* path) {
  if (!path) return;
  const std::string utf8(path);
  const std::u16string name = win::Utf8ToUtf16(utf8);
  // Bad bytes come back as U+FFFD: only a faithful conversion is taken.
  if (win::Utf16ToUtf8(name) != utf8) return;
  m_Name.Assign(name.data(), name.size());
}
