// Reads its input as "id.ini" (both readers) and as "idSpecFonts.map", and
// looks up a few font styles in the map it got.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "container/font_map.h"
#include "container/ini_options.h"
#include "platform/win/unicode.h"

namespace {

std::FILE* OpenBytes(std::vector<char>& copy) {
  // fmemopen refuses an empty buffer; an empty file reads as a file of one NUL
  if (copy.empty()) copy.push_back('\0');
  return fmemopen(copy.data(), copy.size(), "r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  {
    std::vector<char> copy(data, data + size);
    IniOptions options(0xb4f00u + 0x7000u);  // no such plug-in: defaults only
    ReadIniFile(options, OpenBytes(copy));
  }
  {
    std::vector<char> copy(data, data + size);
    IniOptions options(0xb4f00u + 0x7000u);
    ReadIniOptions(options, OpenBytes(copy));
  }
  {
    std::vector<char> copy(data, data + size);
    IniOptions::FontMap map;
    ReadFontMap(map, OpenBytes(copy));  // closes the file
    IniOptions options(0xb4f00u + 0x7000u);
    options.m_FontMap = map;
    LookupFontStyle(options, u"Arial", u"Bold");
    if (!map.empty()) {
      const std::u16string first = win::Utf8ToUtf16(map.begin()->first.CStr());
      LookupFontStyle(options, first.c_str(), u"Bold Italic");
    }
  }
  return 0;
}
