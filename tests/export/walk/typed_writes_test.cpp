// The walk's typed writes (the stream cast kept per stream type) and the
// strings-map references kept for literals.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "container/filter_exception.h"
#include "container/qdx_records.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/typed_stream_cast.h"
#include "tests/support/host_fixture.h"

namespace {

// Two stream types that place their QDX_Out part at different distances
// from the QDX_OutStream base: a kept distance used for the wrong one would
// write into the wrong object or off it.
struct Plain final : QDX_Out<std::int32_t> {
  void Write(const std::int32_t* v, std::uint32_t n) override { values.insert(values.end(), v, v + n); }
  std::vector<std::int32_t> values;
};

struct Padding {
  virtual ~Padding() = default;
  std::array<std::int64_t, 5> bytes{};
};

struct Shifted final : Padding, QDX_Out<std::int32_t> {
  void Write(const std::int32_t* v, std::uint32_t n) override { values.insert(values.end(), v, v + n); }
  std::vector<std::int32_t> values;
};

struct Units final : QDX_Out<std::uint16_t> {
  void Write(const std::uint16_t* v, std::uint32_t n) override { values.insert(values.end(), v, v + n); }
  std::vector<std::uint16_t> values;
};

TEST(WalkTypedWritesTest, EachStreamGetsItsOwnValuesWhateverTypeCameBefore) {
  Plain a, c;
  Shifted b, d;
  QDX_OutStream* order[] = {&a, &b, &b, &a, &c, &d, &a, &d};
  std::int32_t value = 0;
  for (QDX_OutStream* s : order) QDX_WalkWriteValue(s, ++value);
  EXPECT_EQ(a.values, (std::vector<std::int32_t>{1, 4, 7}));
  EXPECT_EQ(b.values, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(c.values, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(d.values, (std::vector<std::int32_t>{6, 8}));

  Units u;
  const std::uint16_t units[] = {0x41, 0x42};
  QDX_WalkCast<std::uint16_t>(u).Write(units, 2);
  QDX_WalkCast<std::uint16_t>(u).Write(units, 1);
  EXPECT_EQ(u.values, (std::vector<std::uint16_t>{0x41, 0x42, 0x41}));
}

TEST(WalkTypedWritesTest, AStreamOfAnotherElementTypeIsRefusedAlsoAfterAGoodOne) {
  Plain good;
  Units units;
  QDX_WalkWriteValue(static_cast<QDX_OutStream*>(&good), std::int32_t{9});
  EXPECT_THROW(QDX_WalkWriteValue(static_cast<QDX_OutStream*>(&units), std::int32_t{9}), FilterException);
  EXPECT_THROW(QDX_WalkWriteValue(static_cast<QDX_OutStream*>(nullptr), std::int32_t{9}), FilterException);
  QDX_WalkWriteValue(static_cast<QDX_OutStream*>(&good), std::int32_t{10});
  EXPECT_EQ(good.values, (std::vector<std::int32_t>{9, 10}));
  EXPECT_TRUE(units.values.empty());
}

class LiteralRefTest : public hosttest::HostFixture {
 protected:
  QDX_StringsMap_Out strings;
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
};

TEST_F(LiteralRefTest, ReferencesAreTheMapsAndNewTextsEnterWhenFirstAsked) {
  static const char16_t kOff[] = u"off";
  static const char16_t kBold[] = u"bold";
  EXPECT_EQ(context.LiteralRef(kBold), 0u);
  EXPECT_EQ(strings.AddString(u"Times"), 1u);
  EXPECT_EQ(context.LiteralRef(kOff), 2u);
  EXPECT_EQ(context.LiteralRef(kBold), 0u);
  // A text entered through the map before its first asking keeps its reference.
  static const char16_t kTimes[] = u"Times";
  EXPECT_EQ(context.LiteralRef(kTimes), 1u);
  EXPECT_EQ(strings.Size(), 3u);
  EXPECT_EQ(context.LiteralRef(nullptr), kQDX_None);
}

// More literals than the kept table holds: every one still gets its own
// reference, in the order first asked, and keeps it.
TEST_F(LiteralRefTest, MoreLiteralsThanTheTableHoldsKeepTheirReferences) {
  static std::array<std::array<char16_t, 8>, 600> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string text = u"t" + std::u16string(digits.begin(), digits.end());
    std::copy(text.begin(), text.end(), texts[i].begin());
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ASSERT_EQ(context.LiteralRef(texts[i].data()), static_cast<std::uint32_t>(i)) << "pass " << pass << " text " << i;
    }
  }
  EXPECT_EQ(strings.Size(), texts.size());
}

}  // namespace
