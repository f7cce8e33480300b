/*
 * Checks the growing text buffer and the byte string and font set built for use as map key and
 * value. The buffer tests follow capacity, terminator and self-appending through growth, then show
 * that copies are independent. The last test fixes the sort order of CharBuffer and uses it in a
 * std::map.
 */
#include "container/string_bufer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "container/char_buffer.h"
#include "container/font_set.h"

namespace {

TEST(StringBufer, GrowsToFourTimesWhatIsNeeded) {
  // Growth happens when length + n reaches the capacity, because the terminator needs a place too.
  // The new capacity is four times that sum: 250 + 10 = 260 gives 1040.
  struct Case {
    std::size_t first, second, capacity;
  } const cases[] = {
      {0, 0, 256},        // new buffer
      {255, 0, 256},      // still room for the terminator
      {256, 0, 1024},     // length + n equal to the capacity grows
      {300, 0, 1200},
      {200, 100, 1200},   // growth counts what is already there
      {250, 10, 1040},
  };
  for (const Case& c : cases) {
    StringBufer<char> b;
    b.Append(std::string(c.first, 'a').data(), c.first);
    b.Append(std::string(c.second, 'b').data(), c.second);
    EXPECT_EQ(b.Capacity(), c.capacity) << c.first << "+" << c.second;
    EXPECT_EQ(b.Length(), c.first + c.second);
    EXPECT_LT(b.Length(), b.Capacity());
  }
}

TEST(StringBufer, TerminatorAlwaysFitsWhileAppendingUnitByUnit) {
  StringBufer<char16_t> b;
  std::u16string expect;
  for (int i = 0; i < 5000; ++i) {
    // The units do not fit in one byte and are never zero, so a narrowed unit or an early
    // terminator would show in the final comparison.
    const auto u = static_cast<char16_t>(0x4E00 + i % 300);
    b.Append(u);
    expect.push_back(u);
    ASSERT_LT(b.Length(), b.Capacity());
  }
  EXPECT_EQ(std::u16string(b.CStr()), expect);
}

TEST(StringBufer, AppendingItsOwnContentAcrossGrowth) {
  StringBufer<char> b("abc");
  // The source lies inside the buffer being grown, so its units must be copied before the old
  // storage goes. Growth strikes at length 384, to 1536, and again when the length reaches 1536.
  for (int i = 0; i < 9; ++i) b.Append(b.Data(), b.Length());  // 3 * 2^9 = 1536 units
  EXPECT_EQ(b.Length(), 1536u);
  const std::string s(b.CStr());
  for (std::size_t i = 0; i < s.size(); i += 3) ASSERT_EQ(s.substr(i, 3), "abc") << i;
  // Source and target share the same storage here as well.
  b.Assign(b.Data() + 3, 3);
  EXPECT_STREQ(b.CStr(), "abc");
}

TEST(StringBufer, ConstructorsAndCopies) {
  EXPECT_STREQ(StringBufer<char>(static_cast<const char*>(nullptr)).CStr(), "");
  EXPECT_STREQ(StringBufer<char>('x').CStr(), "x");
  StringBufer<char> a("hello");
  StringBufer<char> b(a);
  // Changing the copy must leave the source as it was.
  b.Append(" world", 6);
  EXPECT_STREQ(a.CStr(), "hello");
  EXPECT_STREQ(b.CStr(), "hello world");
  a = b;
  b.Clear();
  EXPECT_STREQ(a.CStr(), "hello world");
  EXPECT_STREQ(b.CStr(), "");
  EXPECT_EQ(a.Capacity(), 256u);
}

TEST(CharBuffer, OrdersBytesAsSigned) {
  // 0xE9 is negative as a signed byte, so it sorts before every ASCII letter.
  EXPECT_TRUE(CharBuffer("\xE9t\xE9") < CharBuffer("Arial"));
  EXPECT_FALSE(CharBuffer("Arial") < CharBuffer("\xE9t\xE9"));
  // A text that is a prefix of another sorts first.
  EXPECT_TRUE(CharBuffer("Ari") < CharBuffer("Arial"));
  EXPECT_FALSE(CharBuffer("Arial") < CharBuffer("Arial"));

  std::map<CharBuffer, FontSet> fonts;
  fonts[CharBuffer("Times")].m_Bold = CharBuffer("Times Bold");
  fonts[CharBuffer("Arial")].m_Italic = CharBuffer("Arial Italic");
  // Finds the entry made for "Times" above, so both names land in one FontSet and the map holds
  // two keys.
  fonts[CharBuffer("Times")].m_Regular = CharBuffer("Times Roman");
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_STREQ(fonts.begin()->first.CStr(), "Arial");
  const FontSet copy = fonts[CharBuffer("Times")];
  EXPECT_STREQ(copy.m_Regular.CStr(), "Times Roman");
  EXPECT_STREQ(copy.m_Bold.CStr(), "Times Bold");
  EXPECT_STREQ(copy.m_BoldItalic.CStr(), "");
}

}  // namespace
