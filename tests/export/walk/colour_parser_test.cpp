#include "export/walk/colour_parser.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host/text/attribute_value_texts.h"

namespace {

std::vector<std::int32_t> Components(const std::u16string& text, std::size_t n) {
  ColorValueParser parser(text.c_str());
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(parser.NextComponent());
  return out;
}

// Texts as the host reports an unnamed colour, and as they come written
// by hand or by other tools.
TEST(ColourParser, RealWorldTexts) {
  const struct {
    std::u16string text;
    std::int32_t mode;
    std::vector<std::int32_t> components;
  } cases[] = {
      {host::UnnamedColorText(5, {1, 0.5, 0}), 1, {255, 127, 0}},  // 127.5 truncated
      {host::UnnamedColorText(6, {0, 0.25, 1, 0}), 2, {0, 25, 100, 0}},
      {host::UnnamedColorText(5, {0.2, 0.4, 0.6}), 1, {51, 102, 153}},
      {host::UnnamedColorText(6, {0.1, 0.2, 0.3, 0.4}), 2, {10, 20, 30, 40}},
      {host::UnnamedColorText(5, {1, 1, 1}), 1, {255, 255, 255}},
      {u"RGB(1, 0.5, 0)", 1, {255, 127, 0}},
      {u"CMYK: 0.5; 0.75; 0; 0", 2, {50, 75, 0, 0}},
      {u"CMYK RGB 0 1 0", 1, {0, 255, 0}},     // both named: RGB
      {u"sRGB 0.5 0.5 0.5", 1, {127, 127, 127}},  // a substring counts
      {u"RGB -0.5 0 0", 1, {127, 0, 0}},          // signs are skipped
      {u"RGB 0.5--0.25", 1, {127, 63, 0}},
      {u"RGB 1", 1, {255, 0, 0, 0}},              // past the last number: 0
      {u"RGB 1.5.2 0", 1, {382, 0, 0}},           // one token, read as far as a number goes
      {u"CMYK 2 0 0 0", 2, {200, 0, 0, 0}},       // out of 0..1 is kept
      {u"RGB", 1, {0, 0, 0}},
      {u"", 0, {0}},
      {u"rgb 1 1 1", 0, {100, 100, 100}},  // not named (case counts): callers do not parse it
      {u"Lab 50 0 0", 0, {5000, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(ColorValueParser(c.text.c_str()).Mode(), c.mode);
    EXPECT_EQ(Components(c.text, c.components.size()), c.components);
  }
}

TEST(ColourParser, TokensAndTheirEnd) {
  ColorValueParser parser(u"RGB 1 0.5 0");
  EXPECT_EQ(std::u16string(parser.NextToken()), u"1");
  EXPECT_EQ(std::u16string(parser.NextToken()), u"0.5");
  EXPECT_EQ(std::u16string(parser.NextToken()), u"0");
  EXPECT_EQ(std::u16string(parser.NextToken()), u"");
  EXPECT_EQ(std::u16string(parser.NextToken()), u"");

  ColorValueParser none(nullptr);
  EXPECT_EQ(none.Mode(), 0);
  EXPECT_EQ(std::u16string(none.NextToken()), u"");
  EXPECT_EQ(none.NextComponent(), 0);
}

TEST(ColourParser, ATokenStopsAfter255Units) {
  const std::u16string text = u"RGB " + std::u16string(300, u'0') + u"1 1";
  ColorValueParser parser(text.c_str());
  EXPECT_EQ(std::u16string(parser.NextToken()), std::u16string(255, u'0'));
  EXPECT_EQ(std::u16string(parser.NextToken()), std::u16string(45, u'0') + u"1");
  EXPECT_EQ(parser.NextComponent(), 255);
}

// Scaling a number past the 32-bit range used to be an undefined
// conversion; it is held to the largest component.
TEST(ColourParser, HugeNumbersAreHeldToThe32BitRange) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(Components(u"RGB 99999999999 8421504 8421505", 3), (std::vector<std::int32_t>{max, 2147483520, max}));
  const std::u16string nines = u"CMYK " + std::u16string(255, u'9');
  EXPECT_EQ(Components(nines, 2), (std::vector<std::int32_t>{max, 0}));
}

}  // namespace
