// Attribute value texts: the host's wording, scales, and colours without a name.
#include "host/text/attribute_value_texts.h"

#include <gtest/gtest.h>

#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/text/attribute_interfaces.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

TEST(AttributeValueTexts, ScalesAndColoursInTheirShortestForm) {
  EXPECT_EQ(ScaleText(1.02), u"1.02");
  EXPECT_EQ(ScaleText(1), u"1");
  EXPECT_EQ(ScaleText(0.985), u"0.985");
  EXPECT_EQ(UnnamedColorText(5, {1, 0.5, 0}), u"RGB 1 0.5 0");
  EXPECT_EQ(UnnamedColorText(6, {0, 0.25, 0, 1}), u"CMYK 0 0.25 0 1");
  EXPECT_EQ(UnnamedColorText(7, {0.5}), u"0.5");
  EXPECT_EQ(UnnamedColorText(5, {}), u"RGB");
  EXPECT_EQ(std::u16string(value_text::kMetricsRomanOnly), u"Metrics - Roman Only");
}

class AttributeValueReports : public hosttest::HostFixture {};

TEST_F(AttributeValueReports, AColourWithoutANameReportsItsSpaceAndComponents) {
  hosttest::DocumentBuilder b;
  const UID named = b.Swatch(u"Red", 5, {1, 0, 0});
  const UID unnamed = b.Swatch(u"", 6, {0, 0.5, 1, 0});
  const UID style = b.CharacterStyle(u"C")
                        .Attr(hosttest::ObjectAttr(u"cColor", named, u"?"))
                        .Attr(hosttest::ObjectAttr(u"cColor", unnamed, u"?"))
                        .Uid();
  Document& doc = b.Open(session);
  const AttributeBossList* list = doc.AttributeList(style, AttributeListOwner::kStyle);
  ASSERT_TRUE(list);
  const std::vector<std::u16string> expected = {u"Red", u"CMYK 0 0.5 1 0"};
  for (std::int32_t i = 0; i < 2; ++i) {
    InterfacePtr<IAttrReport> report = InterfacePtr<IAttrReport>::Adopt(list->QueryBossN(i, kIID_AttrReport));
    ASSERT_TRUE(report);
    PMString text;
    report->GetValueText(text, doc.GetDataBase());
    EXPECT_EQ(text.GetUTF16(), expected[static_cast<std::size_t>(i)]);
    report->GetValueText(text, nullptr);
    EXPECT_EQ(text.GetUTF16(), u"?");
  }
}

}  // namespace
