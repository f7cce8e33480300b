/*
 * Checks the number texts of the export against the C library and against fixed examples. One
 * table of ordinary, tiny, huge and non-finite values goes through both fixed formats, and the
 * results are compared with what snprintf writes. Rectangle texts are then checked in the units
 * set in the session's policies, including units that cannot be resolved. The last test repeats a
 * sample of the formatting and number reading under a locale with a decimal comma, where the C
 * library itself behaves differently.
 */
#include "export/walk/number_texts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "container/number_format.h"
#include "decimal_comma_locale.h"
#include "export/walk/colour_parser.h"
#include "export/walk/rect_to_string.h"
#include "host/layout/measurement_units.h"
#include "host/core/class_ids.h"
#include "tests/support/host_fixture.h"

namespace {

// Widens character by character, which is correct for the ASCII that number formats produce.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The C library's text in the "C" locale, in a buffer large enough for
// any double.
std::u16string Printf(const char* format, double value) {
  // The longest text needed is that of -DBL_MAX with sixteen decimals: 327 characters and the
  // terminating null.
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return Wide(text);
}

// 0.125 and 0.375 are exact in binary and lie halfway between two hundredths, so they test the
// rounding of ties, while 1.005 has no exact binary form. The values around 1e-17 vanish at
// sixteen decimals but keep their sign.
const double kValues[] = {0.0,
                          -0.0,
                          1.0,
                          0.1,
                          -0.1,
                          24.0,
                          1.0 / 3.0,
                          2.0 / 3.0,
                          0.125,
                          0.375,
                          1.005,
                          -1.005,
                          1e-17,
                          -1e-17,
                          5e-17,
                          123456789.123456789,
                          0.000244140625,
                          1e15,
                          1e20,
                          -123456789012345678.0,
                          1e50,  // 68 characters: the old 64-unit buffer overflowed
                          1e300,
                          DBL_MAX,
                          -DBL_MAX,
                          DBL_MIN,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};

TEST(NumberTexts, SixteenDecimalsAsTheCFormatWritesThemWhole) {
  for (double v : kValues) {
    SCOPED_TRACE(v);
    EXPECT_EQ(FormatReal16(v), Printf("%.16f", v));
  }
  EXPECT_EQ(FormatReal16(24), u"24.0000000000000000");
  EXPECT_EQ(FormatReal16(-0.0), u"-0.0000000000000000");
  // 51 digits before the point, the point itself and 16 decimals make 68.
  EXPECT_EQ(FormatReal16(1e50).size(), 68u);
  EXPECT_EQ(FormatReal16(-DBL_MAX).size(), 1u + 309u + 1u + 16u);
}

TEST(NumberTexts, TwoDecimalsInSixCharactersAsTheCFormatWritesThem) {
  for (double v : kValues) {
    SCOPED_TRACE(v);
    EXPECT_EQ(FormatFixed6_2(v), Printf("%6.2f", v));
  }
  // Six is a minimum width: "0.00" is padded with two spaces, "612.00" fits exactly, and longer
  // numbers are written whole.
  EXPECT_EQ(FormatFixed6_2(0), u"  0.00");
  EXPECT_EQ(FormatFixed6_2(612), u"612.00");
  EXPECT_EQ(FormatFixed6_2(-7.5), u" -7.50");
  EXPECT_EQ(FormatFixed6_2(1234567890123.0), u"1234567890123.00");  // past the old 16-byte buffer
}

class RectText : public hosttest::HostFixture {};

TEST_F(RectText, ValuesInTheSessionUnits) {
  EXPECT_EQ(RectToString(PMRect(0, 0, 612, 792)).GetUTF16(),
            u"[Left:   0.00  pt, Top:   0.00 pt, Right: 612.00 pt, Bottom: 792.00 pt]");
  session.Policies().horizontalUnit = 2;  // inches
  session.Policies().verticalUnit = 3;    // millimetres
  // 72 points make an inch, so 36 gives 0.50 in and 612 gives 8.50 in. Vertically, 72 points are
  // 25.40 mm and -144 are -50.80 mm.
  EXPECT_EQ(RectToString(PMRect(36, 72, 612, -144)).GetUTF16(),
            u"[Left:   0.50  in, Top:  25.40 mm, Right:   8.50 in, Bottom: -50.80 mm]");
  // Only the horizontal unit goes back to points, so top and bottom are still in millimetres
  // below.
  session.Policies().horizontalUnit = 0;
  EXPECT_EQ(RectToString(PMRect(1e20, 0, -1e15, 0)).GetUTF16(),
            u"[Left: 100000000000000000000.00  pt, Top:   0.00 mm, Right: -1000000000000000.00 pt, Bottom:   0.00 mm]");
}

TEST_F(RectText, AUnitTheHostDoesNotAnswerStaysInPoints) {
  session.Policies().horizontalUnit = 2;
  session.Policies().verticalUnit = 9;  // past the unit list
  // The two directions fail in different ways: the inches class no longer answers, and 9 is not a
  // known unit. Either way the value is left unconverted and the unit's name is empty.
  session.Classes().SwitchOff(kClass_UnitInches, kIID_MeasurementUnit);
  EXPECT_EQ(RectToString(PMRect(1, 2, 3, 4)).GetUTF16(),
            u"[Left:   1.00  , Top:   2.00 , Right:   3.00 , Bottom:   4.00 ]");
}

// Under a locale with a decimal comma the C library reads "0.5" as 0 and
// writes 0.5 as "0,5"; the walk's numbers must not notice.
TEST_F(RectText, NumbersDoNotDependOnTheProcessLocale) {
  // Taken before the locale changes, as the reference for the same rectangle further down.
  const std::u16string rectInC = RectToString(PMRect(0.5, 1.25, 612, 792)).GetUTF16();
  walktest::DecimalCommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be installed or generated";
  SCOPED_TRACE(comma.Name());
  // These two checks show that the comma locale really affects the C library; without that, the
  // checks that follow would prove nothing.
  ASSERT_EQ(Printf("%.1f", 0.5), u"0,5");
  ASSERT_EQ(std::atof("0.5"), 0.0);  // what reading the colour texts with atof gave

  ColorValueParser rgb(u"RGB 1 0.5 0.25");
  // Components are scaled to 255 and cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives
  // 63.75 and so 63. The CMYK ones below are scaled to 100.
  EXPECT_EQ(rgb.NextComponent(), 255);
  EXPECT_EQ(rgb.NextComponent(), 127);
  EXPECT_EQ(rgb.NextComponent(), 63);
  ColorValueParser cmyk(u"CMYK 0.1 0.5 0.75 1");
  EXPECT_EQ(cmyk.NextComponent(), 10);
  EXPECT_EQ(cmyk.NextComponent(), 50);
  EXPECT_EQ(cmyk.NextComponent(), 75);
  EXPECT_EQ(cmyk.NextComponent(), 100);

  EXPECT_EQ(FormatReal16(24.5), u"24.5000000000000000");
  EXPECT_EQ(FormatFixed6_2(0.5), u"  0.50");
  EXPECT_EQ(RectToString(PMRect(0.5, 1.25, 612, 792)).GetUTF16(), rectInC);
  char16_t text[32];
  FormatDouble(0.5, 32, text);
  EXPECT_EQ(std::u16string(text), u"0.500000");

  // The host's number reading, which the attribute writer uses for scales.
  std::int32_t error = -1;
  // error starts at -1, so the 0 checked next must have been written by the call.
  EXPECT_EQ(PMString(u"1.02").GetAsDouble(&error), 1.02);
  EXPECT_EQ(error, 0);
  // The comma is not accepted as a decimal point even under this locale, so reading gives only the
  // 0 before it.
  EXPECT_EQ(PMString(u"0,5").GetAsDouble(), 0.0);
}

}  // namespace
