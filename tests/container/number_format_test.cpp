/*
 * Pins the text that FormatLong and FormatDouble write, reached through two wrappers that hand
 * back the buffer as a string up to its terminator.
 */
#include "container/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Long(std::uint32_t v, bool hex, std::int32_t capacity = 32) {
  // The '#' shows up in the result if the call writes nothing, so an expected u"" proves that a
  // terminator was stored.
  char16_t buf[32] = {u'#'};
  FormatLong(v, capacity, buf, hex);
  return buf;
}

std::u16string Double(double v, std::int32_t capacity = 400) {
  char16_t buf[400] = {u'#'};
  FormatDouble(v, capacity, buf);
  return buf;
}

TEST(FormatLong, SignedDecimalAndLowerCaseHex) {
  EXPECT_EQ(Long(0x80000000u, false), u"-2147483648");
  EXPECT_EQ(Long(0x80000000u, true), u"80000000");
  EXPECT_EQ(Long(0xFFFFFFFFu, false), u"-1");
  EXPECT_EQ(Long(0xFFFFFFFFu, true), u"ffffffff");
  EXPECT_EQ(Long(0, false), u"0");
  EXPECT_EQ(Long(0xABCu, true), u"abc");
  EXPECT_EQ(Long(2147483647u, false), u"2147483647");
}

TEST(FormatLong, CutsToCapacity) {
  EXPECT_EQ(Long(123456, false, 4), u"123");
  EXPECT_EQ(Long(123456, false, 1), u"");
  char16_t untouched[2] = {u'#', 0};
  // With capacity 0 there is no room even for the terminator.
  FormatLong(5, 0, untouched, false);
  EXPECT_EQ(untouched[0], u'#');
}

TEST(FormatDouble, SixDecimalsInTheCForm) {
  EXPECT_EQ(Double(1.5), u"1.500000");
  EXPECT_EQ(Double(-0.0000004), u"-0.000000");
  EXPECT_EQ(Double(2.0000005), u"2.000001");
  EXPECT_EQ(Double(123456789.125), u"123456789.125000");
  // 1e300 has 301 integer digits; the point and six decimals add 7.
  EXPECT_EQ(Double(1e300).size(), 301u + 7u);
  EXPECT_EQ(Double(3.25, 3), u"3.");
}

}  // namespace
