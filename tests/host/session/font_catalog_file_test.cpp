/*
 * Feeds font catalog texts to ReadFontCatalog and checks either what FontCatalog::Find gives
 * afterwards or which FontCatalogError comes out. Texts that need a sound beginning are built from
 * kHead plus the entries and closing brackets, so a case spells out just the part it is about. A
 * refused text is checked twice: for its message, and for leaving nothing in the catalog it was
 * read into. The last test goes through ReadFontCatalogFile and a real file instead of a text.
 */
#include "host/session/font_catalog_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::FontCatalog;
using host::FontCatalogError;
using host::ReadFontCatalog;

// Stops inside the open "fonts" list, so a text built on it has to end with "]}".
const std::string kHead = R"({"format": "qdxhost-fonts", "version": 1, "fonts": [)";

TEST(FontCatalogFile, FamiliesWithMetricsAndDescriptors) {
  FontCatalog catalog;
  std::string descriptor = "[";
  // Gives "[0,1,...,31]", so byte i holds the value i and a lookup at index 31 also shows that the
  // order is kept.
  for (int i = 0; i < 32; ++i) descriptor += std::to_string(i) + (i < 31 ? "," : "]");
  ReadFontCatalog(kHead + R"({"family": "Minion Pro", "default_metric": 0.7, "metrics": {"42": 0.9}, "char_set": 0},
                             {"family": "Symbol", "char_set": 2},
                             {"family": "Zapf", "descriptor": )" + descriptor + "}]}",
                  "fonts.json", catalog);
  const host::FontData* minion = catalog.Find(u"Minion Pro");
  ASSERT_NE(minion, nullptr);
  EXPECT_DOUBLE_EQ(minion->MetricFor(42), 0.9);
  // 42 has its own entry in "metrics"; 7 has none and falls back to "default_metric".
  EXPECT_DOUBLE_EQ(minion->MetricFor(7), 0.7);
  EXPECT_EQ(catalog.Find(u"Symbol")->descriptor[host::kFontDescriptorCharSetByte], 2);
  EXPECT_EQ(catalog.Find(u"Zapf")->descriptor[31], 31);
  EXPECT_EQ(catalog.Find(u"minion pro"), nullptr);  // families match exactly
}

TEST(FontCatalogFile, AFamilyMayBeKnownButNotInstalledOrWithoutGlyphs) {
  FontCatalog catalog;
  ReadFontCatalog(kHead + R"({"family": "Gone", "available": false}, {"family": "Dingbats", "has_glyphs": false}]})",
                  "fonts.json", catalog);
  EXPECT_FALSE(catalog.Find(u"Gone")->available);
  // A flag that is not given counts as true, and setting one flag does not touch the other.
  EXPECT_TRUE(catalog.Find(u"Gone")->has_glyphs);
  EXPECT_TRUE(catalog.Find(u"Dingbats")->available);
  EXPECT_FALSE(catalog.Find(u"Dingbats")->has_glyphs);
  FontCatalog bad;
  // The number 0 is not taken for false: the flag has to be a JSON boolean.
  EXPECT_THROW(ReadFontCatalog(kHead + R"({"family": "X", "available": 0}]})", "fonts.json", bad), FontCatalogError);
}

TEST(FontCatalogFile, DamageIsRefusedAndAddsNothing) {
  struct Case {
    std::string text;
    const char* message;
  };
  // The second text has the right format and version but in the other order, and is still refused:
  // "format" has to come first.
  const Case cases[] = {
      {"", "damaged font catalog"},
      {R"({"version": 1, "format": "qdxhost-fonts", "fonts": []})", "not a font catalog"},
      {R"({"format": "qdxhost-fonts", "version": 2, "fonts": []})", "another version"},
      {R"({"format": "qdxhost-fonts", "version": 1, "fonts": {}})", "is not a list"},
      {R"({"format": "qdxhost-fonts", "version": 1, "fonts": [], "extra": 1})", "extra: unknown member"},
      {kHead + R"({"family": "A"}, {"family": "A"}]})", "listed twice"},
      {kHead + R"({"family": "A"}, {"char_set": 0}]})", "fonts[1]: a font without \"family\""},
      {kHead + R"({"family": "A", "char_set": 256}]})", "fonts[0].char_set: expected a byte"},
      {kHead + R"({"family": "A", "descriptor": [1, 2]}]})", "expected 32 bytes"},
      {kHead + R"({"family": "A", "metrics": {"x": 1}}]})", "is no font key"},
      {kHead + R"({"family": "A", "default_metric": 1e300}]})", "out of range"},
      {kHead + R"({"family": "A", "size": 12}]})", "fonts[0].size: unknown member"},
      {std::string(host::kMaxFontCatalogBytes + 1, ' '), "larger than the host reads"},
  };
  for (const Case& c : cases) {
    FontCatalog catalog;
    try {
      // The prefix is cut to an empty string, so the text is read exactly as the table has it.
      ReadFontCatalog(kHead.substr(0, 0) + c.text, "bad.json", catalog);
      // Shortened because the oversized case would otherwise print more than kMaxFontCatalogBytes
      // spaces.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 80);
    } catch (const FontCatalogError& e) {
      const std::string what = e.what();
      // rfind from position 0 is a test for "starts with": the message names the source before the
      // complaint.
      EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what << "\n  wanted: " << c.message;
    }
    // In the "listed twice" text the first A is sound by itself, yet it must not stay behind when
    // the second one is refused.
    EXPECT_EQ(catalog.Find(u"A"), nullptr);
  }
}

TEST(FontCatalogFile, TheShippedCatalogReads) {
  FontCatalog catalog;
  host::ReadFontCatalogFile(std::string(QDX_SOURCE_DIR) + "/resources/fonts.json", catalog);
  EXPECT_NE(catalog.Find(u"Minion Pro"), nullptr);
  ASSERT_NE(catalog.Find(u"Symbol"), nullptr);
  EXPECT_EQ(catalog.Find(u"Symbol")->descriptor[host::kFontDescriptorCharSetByte], 2);
  EXPECT_THROW(host::ReadFontCatalogFile("/nonexistent/fonts.json", catalog), FontCatalogError);
}

}  // namespace
