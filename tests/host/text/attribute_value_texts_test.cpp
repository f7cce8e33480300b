// Attribute value texts: the host's wording, scales, and colours without a name.
#include "host/text/attribute_value_texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  // The first argument chooses the word in front: 5 gives RGB, 6 gives CMYK, and 7 gives no word,
  // so {0.5} reads "0.5" alone.
  EXPECT_EQ(UnnamedColorText(5, {1, 0.5, 0}), u"RGB 1 0.5 0");
  EXPECT_EQ(UnnamedColorText(6, {0, 0.25, 0, 1}), u"CMYK 0 0.25 0 1");
  EXPECT_EQ(UnnamedColorText(7, {0.5}), u"0.5");
  // With no components the word stands by itself, without a trailing space.
  EXPECT_EQ(UnnamedColorText(5, {}), u"RGB");
  EXPECT_EQ(std::u16string(value_text::kMetricsRomanOnly), u"Metrics - Roman Only");
}

// LC_NUMERIC with a decimal comma while it lives: an installed locale, else
// one generated with localedef into a scratch folder; Active() false when
// neither is possible. The locale and LOCPATH are put back.
class DecimalComma {
 public:
  DecimalComma() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied at once, because the pointer setlocale returns may be overwritten by the
    // next setlocale call in Try.
    m_Old = old ? old : "C";
    // m_HadPath tells an unset LOCPATH from one set to an empty text, so the destructor knows
    // whether to set or unset it.
    if (const char* path = std::getenv("LOCPATH")) m_OldPath = path, m_HadPath = true;
    if (Try("de_DE.UTF-8")) return;
    // mkdtemp writes the folder name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qdx_locale_XXXXXX";
    if (!::mkdtemp(pattern)) return;
    m_Dir = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + m_Dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    // m_Dir is already set here, so the destructor removes the scratch folder even when localedef
    // fails or is not installed.
    if (std::system(command.c_str()) != 0) return;
    ::setenv("LOCPATH", m_Dir.c_str(), 1);
    // LOCPATH has to point at the scratch folder before this second attempt, since setlocale looks
    // there for the new locale.
    Try("de_DE.UTF-8");
  }
  ~DecimalComma() {
    std::setlocale(LC_NUMERIC, m_Old.c_str());
    if (m_HadPath) ::setenv("LOCPATH", m_OldPath.c_str(), 1); else ::unsetenv("LOCPATH");
    if (!m_Dir.empty()) {
      // The error_code form reports a failed removal through ec, so a file system error does not
      // throw out of the destructor.
      std::error_code ec;
      std::filesystem::remove_all(m_Dir, ec);
    }
  }
  bool Active() const { return m_Active; }

 private:
  // A false result leaves LC_NUMERIC as it was: setlocale changes nothing when it returns null,
  // and a locale without a comma is replaced by the old one.
  bool Try(const char* name) {
    if (!std::setlocale(LC_NUMERIC, name)) return false;
    m_Active = std::localeconv()->decimal_point[0] == ',';
    if (!m_Active) std::setlocale(LC_NUMERIC, m_Old.c_str());
    return m_Active;
  }
  std::string m_Old, m_OldPath, m_Dir;
  bool m_HadPath = false;
  bool m_Active = false;
};

// Texts the colour text parser reads as digits and points: never an
// exponent, never a decimal comma; fifteen significant digits as before.
TEST(AttributeValueTexts, NumbersWithoutExponentsWhateverTheLocale) {
  struct Case {
    double value;
    std::u16string text;
  };
  // Rounding to fifteen digits shows in two rows: 0.1 + 0.2 is stored as about 0.30000000000000004
  // and reads 0.3, while 123456789012345678 keeps 123456789012346 and fills up with three zeros.
  const Case cases[] = {
      {5e-05, u"0.00005"},
      {1e-20, u"0.00000000000000000001"},
      {1.5e20, u"150000000000000000000"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3.0, u"0.333333333333333"},
      {123456789012345678.0, u"123456789012346000"},
      {-0.25, u"-0.25"},
      {1.02, u"1.02"},
  };
  // The guard must outlive the loop, as its destructor puts the old locale back.
  DecimalComma comma;
  if (!comma.Active()) std::fprintf(stderr, "no decimal-comma locale: the texts are checked in the C locale only\n");
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleText(c.value), c.text) << c.value;
    EXPECT_EQ(UnnamedColorText(5, {c.value, 0.5, 0}), u"RGB " + c.text + u" 0.5 0") << c.value;
  }
}

class AttributeValueReports : public hosttest::HostFixture {};

TEST_F(AttributeValueReports, AColourWithoutANameReportsItsSpaceAndComponents) {
  hosttest::DocumentBuilder b;
  const UID named = b.Swatch(u"Red", 5, {1, 0, 0});
  const UID unnamed = b.Swatch(u"", 6, {0, 0.5, 1, 0});
  // Both attributes carry the same name and the stored text "?", so a resolved colour can be told
  // from the stored text.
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
    // Without a database the UID cannot be resolved and the stored "?" comes back; the reused
    // PMString shows that the earlier text is replaced, not appended to.
    report->GetValueText(text, nullptr);
    EXPECT_EQ(text.GetUTF16(), u"?");
  }
}

}  // namespace
