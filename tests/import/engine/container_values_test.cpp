/*
 * Checks how values read from a container are vetted before they reach the host. An object number
 * comes back unchanged if it names an object of one of the classes asked for, and as kInvalidUID
 * otherwise. Sizes, tracking and kerning are clamped to the host's limits, while a value that is
 * no number gives no result. The object checks need an open document; the number checks run
 * without the host.
 */
#include "import/engine/container_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/core/class_ids.h"
#include "host/document/document.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"
#include "tests/support/text_object_builder.h"

namespace {

class ContainerValuesTest : public hosttest::HostFixture {};

// A container number names an object only of the class asked for: the
// host answers null for some wrong classes, not for all.
TEST_F(ContainerValuesTest, AUIDOfAnotherClassIsNoObject) {
  hosttest::DocumentBuilder b;
  const UID condition = b.Condition(u"C", 1);
  const UID bookmark = b.Bookmark(u"B", kInvalidUID);
  auto s = b.Story();
  s.Paragraph(b.BasicParagraph()).Text(u"a");
  const UID note = hosttest::FootnoteReference(b, s);
  s.Text(u"b").End();
  const UID variable = b.TextVariable(u"V", kClass_TextVariable);
  host::Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  EXPECT_EQ(CheckedUID(db, condition, {kClass_Condition}), condition);
  EXPECT_EQ(CheckedUID(db, bookmark, {kClass_Condition}), kInvalidUID);
  EXPECT_EQ(CheckedUID(db, s.Uid(), {kClass_Condition}), kInvalidUID);
  EXPECT_EQ(CheckedUID(db, bookmark, {kClass_Bookmark}), bookmark);
  EXPECT_EQ(CheckedUID(db, note, {kClass_FootnoteReference}), note);
  EXPECT_EQ(CheckedUID(db, condition, {kClass_FootnoteReference}), kInvalidUID);
  // One match in the list of classes is enough.
  EXPECT_EQ(CheckedUID(db, variable, {kClass_Bookmark, kClass_TextVariable}), variable);
  // Zero, the largest value and a number far beyond the document's objects.
  for (std::uint32_t nothing : {0u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
    EXPECT_EQ(CheckedUID(db, nothing, {kClass_Condition}), kInvalidUID) << nothing;
  }
  EXPECT_EQ(CheckedUID(nullptr, condition, {kClass_Condition}), kInvalidUID);
}

TEST(ContainerValues, NumbersAreHeldToTheHostsRanges) {
  struct Case {
    double in;
    double size, tracking, kerning;
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Sizes are held to 0.1 to 1296, tracking and kerning to -1000 to 10000. So 5000 becomes 1296 as
  // a size but stays 5000 as tracking, and -5 becomes 0.1 but stays -5.
  const Case cases[] = {{12, 12, 12, 12},
                        {0, 0.1, 0, 0},
                        {-5, 0.1, -5, -5},
                        {5000, 1296, 5000, 5000},
                        {1e300, 1296, 10000, 10000},
                        {-1e300, 0.1, -1000, -1000},
                        {inf, 1296, 10000, 10000},
                        {-inf, 0.1, -1000, -1000}};
  for (const Case& c : cases) {
    EXPECT_EQ(BoundPointSize(c.in), c.size) << c.in;
    EXPECT_EQ(BoundTracking(c.in), c.tracking) << c.in;
    EXPECT_EQ(BoundKerning(c.in), c.kerning) << c.in;
  }
  // NaN compares false with both limits, so clamping alone would let it through.
  const double nan = std::nan("");
  EXPECT_FALSE(BoundPointSize(nan));
  EXPECT_FALSE(BoundTracking(nan));
  EXPECT_FALSE(BoundKerning(nan));
}

}  // namespace
