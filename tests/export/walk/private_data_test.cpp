/*
 * Checks the bytes that WritePrivateData makes from a walk's context, and the keys that
 * RegisterPrivateAttrs gives to attribute records. Tests fill the context of the fixture, write it
 * out and compare the result with a sequence put together by hand. Texts go into the string map
 * first, because records and colours hold only references, which the writer resolves. Record keys
 * count up from 1, and a record equal in its character-level values to an earlier one gets that
 * one's key.
 */
#include "export/walk/private_data.h"

#include <gtest/gtest.h>

#include "export/walk/qdx_document_info.h"
#include "tests/export/walk/walk_test_support.h"
#include "tests/support/host_fixture.h"

namespace {

using walktest::Bytes;
using walktest::VectorOut;

// Written in place of a string that has no value. An empty string is different: it is written as
// length 0.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

class PrivateDataTest : public hosttest::HostFixture {
 protected:
  std::vector<unsigned char> Written() {
    VectorOut out;
    WritePrivateData(context, out);
    return out.bytes;
  }
  QDX_StringsMap_Out strings;
  // Declared after the string map, whose address it takes.
  QDX_DocumentInfo context{nullptr, nullptr, nullptr, &strings};
  QDX_WalkPosition at;
};

TEST_F(PrivateDataTest, AnEmptyWalkWritesElevenSections) {
  context.m_ItemNumber = 7;
  // Ten of the eleven numbers are counts of empty sections. The 7 is the item number, which is
  // written as it is in eighth place.
  EXPECT_EQ(Written(), Bytes().U32s({0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}).Get());
}

TEST_F(PrivateDataTest, EverySectionByteForByte) {
  const std::uint32_t para = strings.AddString(u"Body");
  const std::uint32_t empty = strings.AddString(u"");
  const std::uint32_t red = strings.AddString(u"Red\u00e9s");
  const std::uint32_t cyan = strings.AddString(u"C");
  const std::uint32_t feature = strings.AddString(u"liga");

  PrivateAttrRecord first;
  first.m_Values[PrivateAttrRecord::kParaStyle] = para;
  first.m_Values[PrivateAttrRecord::kCharStyle] = empty;
  first.m_Values[PrivateAttrRecord::kNestedStyle] = feature;  // never written
  first.Slot(0) = feature;
  first.Slot(40) = empty;
  PrivateAttrRecord second;
  second.Slot(5) = feature;
  EXPECT_EQ(RegisterPrivateAttrs(context, first), 1u);
  EXPECT_EQ(RegisterPrivateAttrs(context, second), 2u);

  context.m_PlaceHolderTypes = {1, 4};
  context.m_SeeUIDs = {300};
  // The second argument chooses the section: 0 and 1 each have one, while 2 and 3 share the last,
  // where 800 and 801 stand together. The calls are deliberately not in section order, as the
  // writer fixes that order itself.
  context.InsertMarker(at, 0, 400, 2);
  context.InsertTable(at, 2, 500);
  context.m_RGBColors[red] = {255, 0, 10};
  context.m_CMYKColors[cyan] = {100, 0, 0, 5};
  context.m_ItemNumber = 3;
  context.InsertMarker(at, 1, 600, 4);
  context.InsertBookmark(at, 700);
  context.InsertMarker(at, 2, 800, 8);
  context.InsertMarker(at, 3, 801, 8);

  Bytes expected;
  expected.U32(2);
  // Key 1, then paragraph style, character style and the 41 slots. Slot 0 is liga, slots 1 to 39
  // have no value, and slot 40 is the empty string.
  expected.U32(1).Text(u"Body").Text(u"").Text(u"liga");
  for (int k = 1; k < 40; ++k) expected.U32(kNone);
  expected.Text(u"");
  expected.U32(2).U32(kNone).U32(kNone);
  for (int k = 0; k < 41; ++k) {
    if (k == 5) {
      expected.Text(u"liga");
    } else {
      expected.U32(kNone);
    }
  }
  expected.U32s({2, 1, 4});
  expected.U32s({1, 300});
  expected.U32s({1, 400});
  expected.U32s({1, 0, 2, 500});
  expected.U32(1).Text(u"Red\u00e9s").U32s({255, 0, 10});
  expected.U32(1).Text(u"C").U32s({100, 0, 0, 5});
  expected.U32(3);
  expected.U32s({1, 600});
  expected.U32s({1, 79999, 700});
  expected.U32s({2, 800, 801});
  EXPECT_EQ(Written(), expected.Get());
}

TEST_F(PrivateDataTest, StringsWithAndWithoutValue) {
  const std::uint32_t empty = strings.AddString(u"");
  const std::uint32_t five = strings.AddString(u"Green");
  VectorOut out;
  WritePrivateString(context, kNone, out);
  WritePrivateString(context, empty, out);
  WritePrivateString(context, five, out);
  WritePrivateString(context, 1000, out);  // a reference the map does not hold
  EXPECT_EQ(out.bytes, Bytes().U32(kNone).U32(0).Text(u"Green").U32(kNone).Get());
  // "Green" takes 14 bytes: four for the length and two for each of its five characters, with no
  // terminator.
  EXPECT_EQ(out.bytes.size(), 4u + 4u + 14u + 4u);
}

TEST_F(PrivateDataTest, RecordsAreSharedOnCharacterValuesOnly) {
  PrivateAttrRecord base;
  base.m_Values[PrivateAttrRecord::kParaStyle] = 1;
  base.m_Values[PrivateAttrRecord::kCharStyle] = 2;
  base.Slot(3) = 4;
  ASSERT_EQ(RegisterPrivateAttrs(context, base), 1u);

  struct Case {
    const char* what;
    std::size_t index;
    std::uint32_t value;
    std::uint32_t key;
  };
  // Slots 19 and 24 are the neighbours of the paragraph-level slots 20 to 23 and must still tell
  // records apart. The order of the cases matters, since each new record takes the next free key,
  // here 2, 3 and 4.
  const Case cases[] = {
      {"paragraph style", PrivateAttrRecord::kParaStyle, 9, 1},
      {"nested style", PrivateAttrRecord::kNestedStyle, 9, 1},
      {"slot 20", PrivateAttrRecord::kFirstSlot + 20, 9, 1},
      {"slot 21", PrivateAttrRecord::kFirstSlot + 21, 9, 1},
      {"slot 23", PrivateAttrRecord::kFirstSlot + 23, 9, 1},
      {"character style", PrivateAttrRecord::kCharStyle, 9, 2},
      {"slot 19", PrivateAttrRecord::kFirstSlot + 19, 9, 3},
      {"slot 24", PrivateAttrRecord::kFirstSlot + 24, 9, 4},
  };
  for (const Case& c : cases) {
    PrivateAttrRecord record = base;
    record.m_Values[c.index] = c.value;
    EXPECT_EQ(RegisterPrivateAttrs(context, record), c.key) << c.what;
  }
  // The first record registered is the one kept.
  EXPECT_EQ(context.m_PrivateAttrs.at(1).m_Values[PrivateAttrRecord::kParaStyle], 1u);
  EXPECT_EQ(context.m_PrivateAttrs.size(), 4u);
}

}  // namespace

// Many formats, asked again in another order and between each other: every
// record keeps the key it got first, whichever was asked just before, and a
// record differing from an earlier one only in a paragraph slot gets that
// one's key.
TEST_F(PrivateDataTest, ManyRecordsKeepTheirFirstKeys) {
  constexpr std::uint32_t kRecords = 300;
  auto recordOf = [](std::uint32_t n) {
    PrivateAttrRecord r;
    r.m_Values[PrivateAttrRecord::kCharStyle] = n % 7;
    // Makes every record unique: two numbers that share a slot here put different values into it.
    r.Slot(n % 19) = n;      // slots 0-18
    r.Slot(24 + n % 17) = n / 3;  // slots 24-40
    return r;
  };
  for (std::uint32_t n = 0; n < kRecords; ++n) ASSERT_EQ(RegisterPrivateAttrs(context, recordOf(n)), n + 1) << n;
  for (std::uint32_t step = 0; step < kRecords; ++step) {
    // 37 and 300 have no common factor, so the steps visit every record exactly once in a
    // scattered order: 0, 37, 74 and so on.
    const std::uint32_t n = (step * 37) % kRecords;
    PrivateAttrRecord again = recordOf(n);
    again.Slot(20 + step % 4) = step;  // a paragraph-level slot
    again.m_Values[PrivateAttrRecord::kParaStyle] = step;
    EXPECT_EQ(RegisterPrivateAttrs(context, again), n + 1) << n;
    // Asks for a neighbour in between, so that the next request never follows its own record.
    EXPECT_EQ(RegisterPrivateAttrs(context, recordOf((n + 1) % kRecords)), (n + 1) % kRecords + 1);
  }
  EXPECT_EQ(context.m_PrivateAttrs.size(), kRecords);
  PrivateAttrRecord other = recordOf(5);
  // Record 5 sets slots 5 and 29 only, so this changes one otherwise unset slot, the last, and
  // that alone must give the new key 301.
  other.Slot(40) += 1000;
  EXPECT_EQ(RegisterPrivateAttrs(context, other), kRecords + 1);
}
