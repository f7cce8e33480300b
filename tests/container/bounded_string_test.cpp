#include "container/bounded_string.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundedCompare, WideMixedAndNarrow) {
  EXPECT_EQ(BoundedCompare(u"abc", u"abc"), 0);
  EXPECT_LT(BoundedCompare(u"abc", u"abd"), 0);
  EXPECT_GT(BoundedCompare(u"abcd", u"abc"), 0);
  EXPECT_LT(BoundedCompare(u"ab", u"abc"), 0);
  EXPECT_EQ(BoundedCompare(u"abX", u"abY", 2), 0);  // the bound ends the comparison
  EXPECT_EQ(BoundedCompare(u"", u"x", 0), 0);
  // wide units are unsigned 16-bit
  EXPECT_EQ(BoundedCompare(u"\xFFFF", u"a"), 0xFFFF - 'a');

  // mixed: wide 0x00E9 against the signed byte 0xE9 (-23)
  EXPECT_EQ(BoundedCompare(u"\u00E9", "\xE9"), 0xE9 + 23);
  EXPECT_EQ(BoundedCompare(u"name", "name"), 0);
  EXPECT_EQ(BoundedCompare(u"nam", "name"), -'e');

  // narrow: both signed
  EXPECT_EQ(BoundedCompare("\xE9", "a"), -23 - 'a');
  EXPECT_EQ(BoundedCompare("same", "same"), 0);
}

TEST(BoundedCompare, CountsDownEqualUnits) {
  std::uint32_t counter = 100;
  BoundedCompare(u"abcX", u"abcY", kNoBound, &counter);
  EXPECT_EQ(counter, 97u);
  counter = 10;
  BoundedCompare("abcdef", "abcdef", 4, &counter);
  EXPECT_EQ(counter, 6u);
}

TEST(BoundedLength, StopsAtTerminatorOrMax) {
  EXPECT_EQ(BoundedLength("hello", kNoBound), 5u);
  EXPECT_EQ(BoundedLength("hello", 3), 3u);
  EXPECT_EQ(BoundedLength(u"h\u00e9", kNoBound), 2u);
  EXPECT_EQ(BoundedLength(u"", 7), 0u);
}

TEST(BoundedFind, Cases) {
  const char16_t* text = u"abcabcd";
  EXPECT_EQ(BoundedFind(text, u"cd"), text + 5);
  EXPECT_EQ(BoundedFind(text, u"abc"), text);
  EXPECT_EQ(BoundedFind(text, u"x"), nullptr);
  EXPECT_EQ(BoundedFind(text, u""), text);
  const char16_t* empty = u"";
  EXPECT_EQ(BoundedFind(empty, u""), empty);
  EXPECT_EQ(BoundedFind(empty, u"a"), nullptr);
  EXPECT_EQ(BoundedFind(u"ab", u"abc"), nullptr);   // pattern longer than the text
  EXPECT_EQ(BoundedFind(text, u"abca", 3), nullptr); // n below the pattern's length
  // found only when it begins within the first n - m + 1 positions
  EXPECT_EQ(BoundedFind(text, u"cd", 7), text + 5);
  EXPECT_EQ(BoundedFind(text, u"cd", 6), nullptr);
  std::uint32_t counter = 50;
  BoundedFind(text, u"cd", kNoBound, &counter);
  EXPECT_EQ(counter, 45u);
}

}  // namespace
