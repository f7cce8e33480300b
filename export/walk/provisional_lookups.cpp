// TEMPORARY until the special-character tables land.
#include "export/walk/provisional_records.h"

// Scans the rows in turn; a miss returns false and leaves the three outputs untouched. A hit can
// still hand back null pointers: 0x19 has a name but no data, and 0x03 has neither, just the flag
// 1.
bool LookupSpecialChar(char16_t c, const char16_t** name, const char16_t** data, std::uint8_t* flag) {
  struct Row { char16_t c; const char16_t* name; const char16_t* data; std::uint8_t flag; };
  static const Row rows[] = {{0x09, u"tabulator", u"1", 0}, {0x08, u"tabulator", u"0", 0},
                             {0x19, u"section_break", nullptr, 0}, {0x07, u"tabulator", u"2", 0},
                             {0x18, u"page_number", nullptr, 0}, {0x03, nullptr, nullptr, 1}};
  for (const Row& r : rows)
    if (r.c == c) { *name = r.name; *data = r.data; *flag = r.flag; return true; }
  return false;
}
// Codes 2 and 3 both give page_break. An unlisted code such as 0 returns false and leaves *name as
// it was.
bool LookupBreakType(std::uint32_t code, const char16_t** name) {
  struct Row { std::uint32_t code; const char16_t* name; };
  static const Row rows[] = {{3, u"page_break"}, {1, u"column_break"}, {2, u"page_break"}, {4, u"page_odd_break"},
                             {5, u"page_even_break"}};
  for (const Row& r : rows)
    if (r.code == code) { *name = r.name; return true; }
  return false;
}
