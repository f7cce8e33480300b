/*
 * Loads font sections into a map and answers style queries against it. ReadFontMap pulls names and
 * values through the ini tokenizer and adds a section only once its key turns are done;
 * LookupFontStyle converts the host's UTF-16 names to UTF-8 and compares them with the stored
 * bytes.
 */
#include "container/font_map.h"

#include <cstring>
#include <memory>
#include <string>

#include "container/debug_trace.h"
#include "container/ini_tokenizer.h"
#include "platform/win/unicode.h"

namespace {

constexpr int kKeysPerSection = 4;

void Take(CharBuffer& member, const std::string& value) { member.Assign(value.data(), value.size()); }

}  // namespace

void ReadFontMap(IniOptions::FontMap& map, std::FILE* file) {
  if (!file) return;
  // Owns the file from here on, so the return in the middle of a section closes it too.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> holder(file, &std::fclose);
  IniInput in(file);
  std::string name;
  std::string key;
  std::string value;
  while (ReadIniSectionName(in, name)) {
    FontSet set;
    for (int i = 0; i < kKeysPerSection; ++i) {
      // Leaves before the emplace below, which is what drops a half-read section while earlier
      // ones stay in the map.
      if (!ReadIniKey(in, key) || !ReadIniValue(in, value)) return;
      const char* k = IniKeyText(key);
      if (std::strcmp(k, "DefaultRegular") == 0) {
        Take(set.m_Regular, value);
      } else if (std::strcmp(k, "DefaultBold") == 0) {
        Take(set.m_Bold, value);
      } else if (std::strcmp(k, "DefaultItalic") == 0) {
        Take(set.m_Italic, value);
      } else if (std::strcmp(k, "DefaultBoldItalic") == 0) {
        Take(set.m_BoldItalic, value);
      } else {
        DebugTrace("\nFormat violation for file 'idSpecFonts.map'");
      }
    }
    CharBuffer font;
    Take(font, name);
    // emplace does nothing when the key exists, which keeps the first section of a repeated font
    // name.
    map.emplace(std::move(font), std::move(set));
  }
}

std::int32_t LookupFontStyle(IniOptions& options, const char16_t* fontName, const char16_t* styleName) {
  if (options.m_FontMap.empty() || !fontName || !styleName || styleName[0] == 0) return 0;
  // No stored name is longer than the tokenizer's buffer, so a longer name
  // matches nothing and need not be converted further.
  const std::string font = win::Utf16ToUtf8(fontName, kIniBufferSize);
  const std::string style = win::Utf16ToUtf8(styleName, kIniBufferSize);
  for (const auto& [key, set] : options.m_FontMap) {
    if (std::strcmp(key.CStr(), font.c_str()) != 0) continue;
    // The test order decides when styles share a name: if regular and bold are both "Roman", the
    // answer is 2.
    if (std::strcmp(set.m_Regular.CStr(), style.c_str()) == 0) return 2;
    if (std::strcmp(set.m_Bold.CStr(), style.c_str()) == 0) return 3;
    if (std::strcmp(set.m_Italic.CStr(), style.c_str()) == 0) return 4;
    if (std::strcmp(set.m_BoldItalic.CStr(), style.c_str()) == 0) return 5;
    return 1;
  }
  return 0;
}
