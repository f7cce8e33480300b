/*
 * Two constant tables and the linear searches over them; the first matching row wins, and null may
 * be passed for a result the caller does not need.
 */
#include "export/walk/char_tables.h"

// The U+0003 row has a null name, so a lookup can return true and still store null: callers must
// test the name too.
const SpecialCharEntry SpecialCharTable[kSpecialCharRows] = {
    {u"tabulator", u"1", u'\u0009', 0},
    {u"tabulator", u"0", u'\u0008', 0},
    {u"section_break", nullptr, u'\u0019', 0},
    {u"tabulator", u"2", u'\u0007', 0},
    {u"page_number", nullptr, u'\u0018', 0},
    {nullptr, nullptr, u'\u0003', 1},
};

const BreakTypeEntry BreakTypeTable[kBreakTypeRows] = {
    {u"page_break", 3}, {u"column_break", 1}, {u"page_break", 2}, {u"page_odd_break", 4}, {u"page_even_break", 5},
};

bool LookupSpecialChar(char16_t character, const char16_t** name, const char16_t** data, std::uint8_t* flag) {
  for (const SpecialCharEntry& row : SpecialCharTable) {
    if (row.character != character) continue;
    if (name) *name = row.name;
    if (data) *data = row.data;
    if (flag) *flag = row.flag;
    return true;
  }
  return false;
}

// Codes 3 and 2 both give "page_break", so the name alone does not tell them apart.
bool LookupBreakType(std::uint32_t code, const char16_t** name) {
  for (const BreakTypeEntry& row : BreakTypeTable) {
    if (row.code != code) continue;
    if (name) *name = row.name;
    return true;
  }
  return false;
}
