/*
 * Font map files are built as strings, parsed by ReadFontMap into a map from font name to four
 * style names, and then queried with LookupFontStyle. The parsing tests fix which sections survive
 * malformed input, as reading stops at the first bad section but keeps those before it. The lookup
 * tests share a fixture that loads one map before each test and check the style number for a
 * UTF-16 font and style. Names are stored as UTF-8, so queries are compared in that form.
 */
#include "container/font_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/unicode.h"
#include "settings_files.h"

namespace {

using qdx_test::SettingsFolder;

// Gives the header and exactly four key lines, the number that makes a section complete. Values
// are put in unchanged, so a test can pass spaces or UTF-8 bytes.
std::string Section(const std::string& font, const std::string& regular, const std::string& bold,
                    const std::string& italic, const std::string& boldItalic) {
  return "[" + font + "]\nDefaultRegular=" + regular + "\nDefaultBold=" + bold + "\nDefaultItalic=" + italic +
         "\nDefaultBoldItalic=" + boldItalic + "\n";
}

// Names come in the map's order, not the file's: "Arial Narrow" is listed before "Times" although
// its section comes second.
std::vector<std::string> Fonts(const IniOptions::FontMap& map) {
  std::vector<std::string> names;
  for (const auto& [name, set] : map) names.emplace_back(name.CStr());
  return names;
}

IniOptions::FontMap Read(const std::string& bytes) {
  SettingsFolder folder;
  IniOptions::FontMap map;
  ReadFontMap(map, folder.Open("idSpecFonts.map", bytes));
  return map;
}

TEST(FontMap, SectionsOfFourKeyLines) {
  const IniOptions::FontMap map =
      Read(Section("Times", "Roman", "Bold", "Italic", "Bold Italic") +
           "\n[Arial Narrow]\nDefaultBold=B\nDefaultRegular= R \nColour=red\nDefaultBoldItalic=BI\n");
  ASSERT_EQ(Fonts(map), (std::vector<std::string>{"Arial Narrow", "Times"}));
  const FontSet& times = map.at(CharBuffer("Times"));
  EXPECT_STREQ(times.m_Regular.CStr(), "Roman");
  EXPECT_STREQ(times.m_BoldItalic.CStr(), "Bold Italic");
  // Keys in any order; another key counts as one of the four and is ignored.
  const FontSet& arial = map.at(CharBuffer("Arial Narrow"));
  // The spaces around the value are part of it; nothing is trimmed.
  EXPECT_STREQ(arial.m_Regular.CStr(), " R ");
  EXPECT_STREQ(arial.m_Bold.CStr(), "B");
  // The line "Colour=red" used up the fourth place, so no italic was given and the field stays
  // empty.
  EXPECT_STREQ(arial.m_Italic.CStr(), "");
  EXPECT_STREQ(arial.m_BoldItalic.CStr(), "BI");
}

// A section enters the map once its four lines are read. So a fifth line still leaves B in place
// but C is never reached, while three lines at the end of the file add nothing. The keys need not
// be known ones: "x=1" counts as a line. The longest section name taken is 511 characters.
TEST(FontMap, ReadingEndsAtTheFirstMalformedSection) {
  const std::string a = Section("A", "r", "b", "i", "bi");
  const std::string c = Section("C", "r", "b", "i", "bi");
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> fonts;
  } cases[] = {
      {"three key lines at the end are dropped", a + "[B]\nDefaultRegular=r\nDefaultBold=b\nDefaultItalic=i\n", {"A"}},
      {"a fifth line ends the reading", a + "[B]\nx=1\nx=2\nx=3\nx=4\nx=5\n" + c, {"A", "B"}},
      {"a section name too long ends it", a + "[" + std::string(512, 'n') + "]\nx=1\nx=2\nx=3\nx=4\n" + c, {"A"}},
      {"a name of 511 characters is taken", "[" + std::string(511, 'n') + "]\nx=1\nx=2\nx=3\nx=4\n" + c,
       {"C", std::string(511, 'n')}},
      {"text before the first section", "fonts\n" + a, {}},
      {"a space before the header", " " + a, {}},
      {"empty file", "", {}},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF[A]\r\nx=1\r\nx=2\r\nx=3\r\nx=4\r\n" + c, {"A", "C"}},
  };
  for (const auto& c2 : cases) EXPECT_EQ(Fonts(Read(c2.bytes)), c2.fonts) << c2.what;
}

TEST(FontMap, FirstSectionOfANameStaysAndValuesLoseTheCrOfCrLf) {
  // The first section has CR LF line ends and the second plain LF. Had the CR stayed in the value,
  // the comparison with "first" would fail.
  const IniOptions::FontMap map =
      Read("[A]\r\nDefaultRegular=first\r\nx=\r\nx=\r\nx=\r\n" + Section("A", "second", "b", "i", "bi"));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_STREQ(map.begin()->second.m_Regular.CStr(), "first");
}

// The fonts cover plain ASCII, accented and CJK names, a font whose regular and bold styles have
// the same name, and one with a name of 255 characters.
class FontStyleLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsFolder folder;
    ReadFontMap(options_.m_FontMap,
                folder.Open("idSpecFonts.map",
                            Section("Times", "Roman", "Bold", "Italic", "Bold Italic") +
                                Section("M\xC3\xBCller Sans", "Normal", "Fett", "Kursiv", "Fett Kursiv") +
                                Section("\xE6\x98\x8E\xE6\x9C\x9D", "\xE6\xA8\x99\xE6\xBA\x96", "B", "I", "BI") +
                                Section("Same", "X", "X", "Y", "Z") + Section(std::string(255, 'f'), "R", "B", "I", "BI")));
  }
  IniOptions options_{0u};
};

// 0 means there is no answer: the font is unknown, or the font or style is null, or the style is
// empty. 1 means the font is known but has no such style. 2 to 5 stand for regular, bold, italic
// and bold italic, and the first match wins, so "X" of the font "Same" gives 2 and not 3.
TEST_F(FontStyleLookup, StyleNumbers) {
  const struct {
    const char16_t* font;
    const char16_t* style;
    std::int32_t result;
  } cases[] = {
      {u"Times", u"Roman", 2},
      {u"Times", u"Bold", 3},
      {u"Times", u"Italic", 4},
      {u"Times", u"Bold Italic", 5},
      {u"Times", u"Black", 1},
      {u"Times", u"roman", 1},  // case-sensitive
      {u"Times", u"", 0},       // an empty style: 0, also for a known font
      {u"Courier", u"Roman", 0},
      {u"times", u"Roman", 0},
      {u"Same", u"X", 2},  // tested in the order regular, bold, italic, bold-italic
      {nullptr, u"Roman", 0},
      {u"Times", nullptr, 0},
      // Outside any 8-bit code page: compared as UTF-8.
      {u"M\u00fcller Sans", u"Fett Kursiv", 5},
      {u"\u660e\u671d", u"\u6a19\u6e96", 2},
      {u"\u660e\u671d", u"\xD800", 1},  // a lone surrogate matches nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupFontStyle(options_, c.font, c.style), c.result)
        << (c.font ? win::Utf16ToUtf8(c.font) : "null") << " / " << (c.style ? win::Utf16ToUtf8(c.style) : "null");
  }
  // With no map loaded, a font is simply unknown and the result is 0.
  IniOptions empty(0u);
  EXPECT_EQ(LookupFontStyle(empty, u"Times", u"Roman"), 0);
}

TEST_F(FontStyleLookup, LongNamesAreComparedWhole) {
  const std::u16string f255(255, u'f');
  EXPECT_EQ(LookupFontStyle(options_, f255.c_str(), u"I"), 4);
  // Cutting the name to a 255-byte buffer made it equal the 255-character font.
  const std::u16string f300(300, u'f');
  EXPECT_EQ(LookupFontStyle(options_, f300.c_str(), u"I"), 0);
  // One character shorter than the stored name, so a match on the beginning alone would be wrong
  // as well.
  const std::u16string f254 = f255.substr(1);
  EXPECT_EQ(LookupFontStyle(options_, f254.c_str(), u"I"), 0);
  // The font is found and the style is not, so an overlong style gives 1, as any other unknown
  // style does.
  const std::u16string longStyle(5000, u'R');
  EXPECT_EQ(LookupFontStyle(options_, u"Times", longStyle.c_str()), 1);
}

}  // namespace
