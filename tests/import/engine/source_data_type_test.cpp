/*
 * Feeds a table of exporter labels to ParseSourceDataType and compares the flags and the build it
 * returns with each row. The rows cover three outcomes: text of the wrong shape, text of the right
 * shape that is still refused, and accepted text, with or without the CC 2018 flag. A further
 * check after the table covers the host version.
 */
#include "import/engine/source_data_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SourceDataType, OnlyTheExportsTextsAreTakenAndTheBuildIsReadWhole) {
  struct Case {
    const char16_t* text;
    bool wellFormed, accepted, cc2018;
    std::int32_t build;
  };
  const Case cases[] = {
      {u"InDesign CC_2018[13.0.24.245]", true, true, true, 245},
      {u"InDesign CC_2018J[13.0.24.245]", true, true, true, 245},
      {u"InDesign CC_2017[12.1.0.56]", true, true, false, 56},
      {u"InDesign CC_2019[14.0.1.209]", true, false, false, 209},
      {u"InDesign CC_2017[13.0.24.245]", true, false, false, 245},
      {u"InDesign 1.5[13.0.24.1000]", true, true, false, 1000},
      {u"InDesign CC_2018[13.0.24.7]", true, true, true, 7},
      {u"InDesign CS6J[8.0.0.12]", true, true, false, 12},
      {u"InDesign [13.0.24.245]", true, false, false, 245},
      // Not texts the export writes: refused whatever they hold.
      {u"InDesignDocument", false, false, false, -1},
      {u"InDesign 1.5", false, false, false, -1},
      {u"anything", false, false, false, -1},
      {u"", false, false, false, -1},
      {u"unknown", false, false, false, -1},
      {u"InDesign CC_2018[13.0.24.56]]", false, false, false, -1},
      {u"InDesign CC_2018[13.0.24]", false, false, false, -1},
      {u"InDesign CC_2018[13.0.24.]", false, false, false, -1},
      {u"InDesign CC_2018[13.0.24.2x5]", false, false, false, -1},
      {u"InDesign CC_2018[13.0.24.1234567890]", false, false, false, -1},
      {u"InDesign CC_2018X[13.0.24.245]", false, false, false, -1},
      {u"InDesign Foo[1.0.0.1]", false, false, false, -1},
      {u"InDesign CC_2018[-13.0.24.245]", false, false, false, -1},
      {u"InDesign CC_2018 [13.0.24.245]", false, false, false, -1},
  };
  for (const Case& c : cases) {
    const QDX_SourceDataType t = ParseSourceDataType(c.text);
    const std::string label = ::testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(t.m_WellFormed, c.wellFormed) << label;
    EXPECT_EQ(t.m_Accepted, c.accepted) << label;
    EXPECT_EQ(t.m_CC2018, c.cc2018) << label;
    // A malformed text promises no build, so only its three flags are checked.
    if (c.wellFormed) {
      EXPECT_EQ(t.m_Build, c.build) << label;
    }
  }
  // Major version times ten with the minor left out: 12.1 gives 120, not 121.
  EXPECT_EQ(ParseSourceDataType(u"InDesign CC_2017[12.1.0.56]").m_HostVersion, 120);
}

}  // namespace
