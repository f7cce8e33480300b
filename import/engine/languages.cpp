/*
 * Translates a Windows LCID into the host's language and sub-language numbers by a binary search
 * in a sorted constant table, and into spelling variants and dictionary names through two short
 * fixed lists. The functions keep no state and report an unknown language by value, never by an
 * exception. A variant from the settings or from parsed text can go straight into
 * GetDictionaryLanguageName, which answers -1 with an empty name.
 */
#include "import/engine/languages.h"

#include <algorithm>
#include <array>

namespace {

// One table row. Rows that hold 65535 in both fields are found like the others, so their LCIDs
// answer 65535 and can be told from a missing LCID, which answers 0.
struct LanguageRow {
  std::uint32_t m_LCID;
  std::uint16_t m_Language;
  std::uint16_t m_SubLanguage;
};

// By LCID, ascending.
constexpr LanguageRow kLanguages[] = {
    {0x0, 65535, 65535},
    {0x400, 65535, 65535},
    {0x401, 1, 1},
    {0x402, 5, 1},
    {0x403, 7, 1},
    {0x404, 8, 1},
    {0x405, 10, 1},
    {0x406, 11, 1},
    {0x407, 19, 1},
    {0x408, 20, 1},
    {0x409, 13, 1},
    {0x40A, 38, 1},
    {0x40B, 17, 1},
    {0x40C, 18, 1},
    {0x40D, 21, 1},
    {0x40E, 22, 1},
    {0x40F, 23, 1},
    {0x410, 25, 1},
    {0x411, 26, 1},
    {0x412, 27, 1},
    {0x413, 12, 1},
    {0x414, 30, 1},
    {0x415, 31, 1},
    {0x416, 32, 2},
    {0x417, 71, 1},
    {0x418, 33, 1},
    {0x419, 34, 1},
    {0x41A, 9, 1},
    {0x41B, 35, 1},
    {0x41C, 3, 1},
    {0x41D, 39, 1},
    {0x41E, 40, 1},
    {0x41F, 41, 1},
    {0x420, 85, 1},
    {0x421, 24, 1},
    {0x422, 42, 1},
    {0x423, 6, 1},
    {0x424, 36, 1},
    {0x425, 14, 1},
    {0x426, 28, 1},
    {0x427, 29, 1},
    {0x428, 77, 1},
    {0x429, 65535, 65535},
    {0x42A, 43, 1},
    {0x42B, 87, 1},
    {0x42C, 45, 1},
    {0x42D, 4, 1},
    {0x42E, 65535, 65535},
    {0x42F, 61, 1},
    {0x430, 65535, 65535},
    {0x431, 82, 1},
    {0x432, 83, 1},
    {0x433, 86, 1},
    {0x434, 89, 1},
    {0x435, 90, 1},
    {0x436, 2, 1},
    {0x437, 51, 1},
    {0x438, 15, 1},
    {0x439, 53, 1},
    {0x43A, 64, 1},
    {0x43B, 72, 1},
    {0x43C, 49, 1},
    {0x43D, 65535, 65535},
    {0x43E, 62, 1},
    {0x43F, 56, 1},
    {0x440, 58, 1},
    {0x441, 76, 1},
    {0x442, 84, 1},
    {0x443, 65535, 65535},
    {0x444, 79, 1},
    {0x445, 46, 1},
    {0x446, 70, 1},
    {0x447, 52, 1},
    {0x448, 69, 1},
    {0x449, 78, 1},
    {0x44A, 80, 1},
    {0x44B, 54, 1},
    {0x44C, 63, 1},
    {0x44D, 44, 1},
    {0x44E, 66, 1},
    {0x44F, 73, 1},
    {0x450, 67, 1},
    {0x451, 81, 1},
    {0x452, 88, 1},
    {0x453, 57, 1},
    {0x454, 60, 1},
    {0x455, 47, 1},
    {0x456, 50, 1},
    {0x457, 59, 1},
    {0x458, 65, 1},
    {0x459, 74, 1},
    {0x45A, 65535, 65535},
    {0x45B, 65535, 65535},
    {0x45C, 65535, 65535},
    {0x45D, 65535, 65535},
    {0x45E, 65535, 65535},
    {0x45F, 65535, 65535},
    {0x460, 55, 1},
    {0x461, 68, 1},
    {0x462, 48, 1},
    {0x463, 65535, 65535},
    {0x464, 65535, 65535},
    {0x465, 65535, 65535},
    {0x466, 65535, 65535},
    {0x467, 65535, 65535},
    {0x468, 65535, 65535},
    {0x469, 65535, 65535},
    {0x46A, 65535, 65535},
    {0x470, 65535, 65535},
    {0x471, 65535, 65535},
    {0x472, 65535, 65535},
    {0x473, 65535, 65535},
    {0x474, 65535, 65535},
    {0x475, 65535, 65535},
    {0x476, 65535, 65535},
    {0x477, 65535, 65535},
    {0x478, 65535, 65535},
    {0x801, 1, 3},
    {0x804, 8, 2},
    {0x807, 19, 2},
    {0x809, 13, 2},
    {0x80A, 38, 2},
    {0x80C, 18, 2},
    {0x810, 25, 2},
    {0x813, 12, 2},
    {0x814, 30, 2},
    {0x816, 32, 1},
    {0x818, 33, 1},
    {0x819, 34, 1},
    {0x81A, 37, 2},
    {0x81D, 39, 2},
    {0x82C, 45, 2},
    {0x83C, 49, 2},
    {0x83E, 62, 2},
    {0x843, 65535, 65535},
    {0x859, 74, 1},
    {0x85F, 65535, 65535},
    {0x873, 65535, 65535},
    {0xC01, 1, 4},
    {0xC04, 8, 3},
    {0xC07, 19, 3},
    {0xC09, 13, 3},
    {0xC0A, 38, 3},
    {0xC0C, 18, 3},
    {0xC1A, 37, 3},
    {0x1001, 1, 5},
    {0x1004, 8, 4},
    {0x1007, 19, 4},
    {0x1009, 13, 4},
    {0x100A, 38, 4},
    {0x100C, 18, 4},
    {0x1401, 1, 6},
    {0x1404, 8, 5},
    {0x1407, 19, 5},
    {0x1409, 13, 5},
    {0x140A, 38, 5},
    {0x140C, 18, 5},
    {0x1801, 1, 7},
    {0x1809, 13, 6},
    {0x180A, 38, 6},
    {0x180C, 18, 6},
    {0x1C01, 1, 8},
    {0x1C09, 13, 7},
    {0x1C0A, 38, 7},
    {0x1C0C, 18, 7},
    {0x2001, 1, 9},
    {0x2009, 13, 8},
    {0x200A, 38, 8},
    {0x200C, 18, 18},
    {0x2401, 1, 10},
    {0x2409, 13, 9},
    {0x240A, 38, 9},
    {0x240C, 18, 18},
    {0x2801, 1, 11},
    {0x2809, 13, 10},
    {0x280A, 38, 10},
    {0x280C, 18, 10},
    {0x2C01, 1, 12},
    {0x2C09, 13, 11},
    {0x2C0A, 38, 11},
    {0x2C0C, 18, 11},
    {0x3001, 1, 13},
    {0x3009, 13, 12},
    {0x300A, 38, 12},
    {0x300C, 18, 12},
    {0x3401, 1, 14},
    {0x3409, 13, 13},
    {0x340A, 38, 13},
    {0x340C, 18, 13},
    {0x3801, 1, 15},
    {0x3809, 13, 13},
    {0x380A, 38, 14},
    {0x380C, 18, 18},
    {0x3C01, 1, 16},
    {0x3C0A, 38, 15},
    {0x3C0C, 18, 18},
    {0x4001, 1, 17},
    {0x400A, 38, 16},
    {0x440A, 38, 17},
    {0x480A, 38, 18},
    {0x4C0A, 38, 19},
    {0x500A, 38, 20},
};

// Returns the row for exactly this LCID, or null; there is no fallback from a regional LCID to its
// main language.
const LanguageRow* Find(std::uint32_t lcid) {
  const auto* end = std::end(kLanguages);
  // The binary search is right only while the table ascends by LCID, so a new row has to go in at
  // its sorted place and not at the end.
  const auto* it = std::lower_bound(std::begin(kLanguages), end, lcid,
                                    [](const LanguageRow& row, std::uint32_t key) { return row.m_LCID < key; });
  // lower_bound gives the first row not below the key, which need not be a match: 0x46B lands on
  // the row of 0x470 and yields null. The end test comes first, since a key above 0x500A lands
  // past the last row.
  return it != end && it->m_LCID == lcid ? it : nullptr;
}

}  // namespace

// For 0x807 this gives 19 and LCIDToSubLanguage gives 2, which FindOrAddDocumentLanguage joins to
// 2 << 8 | 19 = 0x213. No row has language 0, so 0 clearly means "not in the table".
std::uint32_t LCIDToLanguageID(const std::uint32_t& lcid) {
  const LanguageRow* row = Find(lcid);
  return row ? row->m_Language : 0;
}

std::uint32_t LCIDToSubLanguage(const std::uint32_t& lcid) {
  const LanguageRow* row = Find(lcid);
  // No row has sub-language 0 either, so the two functions agree on which LCIDs are missing.
  return row ? row->m_SubLanguage : 0;
}

// The five LCIDs here are the same five that have names in GetDictionaryLanguageName. One added
// here needs a row there too, or its variant will have no name.
std::int32_t GetSpellingVariant(const std::uint32_t& lcid, const IniOptions* settings) {
  if (!settings) return -1;
  switch (lcid) {
    // The value is handed on as the settings hold it; its range is checked later, where it serves
    // as an index.
    case 0x413: return settings->m_Spelling[kSpellingNLD];
    case 0x407: return settings->m_Spelling[kSpellingDEU];
    case 0x816: return settings->m_Spelling[kSpellingPTG];
    case 0x807: return settings->m_Spelling[kSpellingDES];
    case 0x409: return settings->m_Spelling[kSpellingENU];
    default: return -1;
  }
}

PMString GetDictionaryLanguageName(const std::uint32_t& lcid, std::int32_t variant) {
  struct Names {
    std::uint32_t m_LCID;
    std::array<const char*, 3> m_Names;
  };
  // The place in the row is the variant. Languages with two variants end in a null: 0x413 gives
  // "nl_NL_2005" for variant 1 and an empty name for 2.
  static constexpr Names kNames[] = {
      {0x407, {"German: Traditional", "German: Reformed", "de_DE_2006"}},
      {0x409, {"English: USA", "English: USA Legal", "English: USA Medical"}},
      {0x413, {"Dutch", "nl_NL_2005", nullptr}},
      {0x807, {"German: Swiss", "de_CH_2006", nullptr}},
      {0x816, {"Portuguese", "Portuguese: Orthographic Agreement", nullptr}},
  };
  // Has to come before the lookup, as the variant indexes an array of three. The -1 of the two
  // variant functions ends here as well.
  if (variant < 0 || variant > 2) return PMString();
  for (const Names& names : kNames) {
    if (names.m_LCID == lcid) {
      const char* name = names.m_Names[static_cast<std::size_t>(variant)];
      // The null filler is caught here so that no string is built from a null pointer.
      return name ? PMString(name) : PMString();
    }
  }
  return PMString();
}

std::int32_t ParseSpellingVariant(const char16_t* text) {
  // "2" gives 2, while "3", "12" and "x" give -1. text[1] is read only once text[0] is known to be
  // a digit, so nothing behind the terminator of an empty text is touched.
  if (!text || text[0] < u'0' || text[0] > u'0' + kMaxSpellingVariant || text[1] != 0) return -1;
  return text[0] - u'0';
}
