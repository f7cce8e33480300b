/*
 * Feeds hand-built byte streams to ReadPrivateData and checks the fields and the string map it
 * fills. The streams carry no section tags: version and build decide which sections are expected,
 * and position alone tells them apart, so a test that wants a late section must first write a zero
 * count for those before it. Read keeps one set of outputs for a run, and Failure turns a refusal
 * into its message. Texts come back as references into the string map, with -1 for an absent one.
 */
#include "import/engine/private_data_reader.h"

#include <gtest/gtest.h>

#include "container/filter_exception.h"
#include "container/mem_file.h"
#include "tests/import/engine/private_bytes.h"

namespace {

using importtest::PrivateBytes;

// Written where a string length belongs, this means that there is no string: no units follow it
// and the reader stores the reference -1.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct Read {
  QDX_PrivateDataFields fields;
  QDX_StringsMap strings;
  void Run(const std::vector<unsigned char>& bytes, std::uint32_t version = 15, std::int32_t build = 245) {
    ReadPrivateData(fields, strings, version, build, bytes);
  }
  std::u16string Text(std::int32_t ref) const {
    const char16_t* t = ref < 0 ? nullptr : strings.GetString(static_cast<std::uint32_t>(ref));
    return t ? std::u16string(t) : u"<none>";
  }
};

// Returns an empty string when the read succeeds. Exceptions of another type are not caught here
// and fail the calling test.
std::string Failure(const std::vector<unsigned char>& bytes, std::uint32_t version = 15, std::int32_t build = 245) {
  Read r;
  try {
    r.Run(bytes, version, build);
  } catch (const FilterException& e) {
    return e.Message();
  }
  return "";
}

// One record of 41 slots, slot k holding the text "s<k>" when k is in set.
PrivateBytes& Record(PrivateBytes& b, std::uint32_t key, std::size_t slots, const std::u16string& first) {
  // The second text is left absent. Slot letters wrap after 26, so slot 24 holds "sy", slot 26
  // holds "sa" again and slot 40 holds "so", because 40 % 26 is 14.
  b.U32(key).Str(first).U32(kNone);
  for (std::size_t k = 0; k < slots; ++k) b.Str(u"s" + std::u16string(1, static_cast<char16_t>(u'a' + k % 26)));
  return b;
}

TEST(PrivateDataReader, AnEmptyStreamLeavesEveryFieldEmpty) {
  Read r;
  r.Run({});
  EXPECT_TRUE(r.fields.m_PrivateAttrs.empty());
  EXPECT_TRUE(r.fields.m_InlineKinds.empty());
  EXPECT_TRUE(r.fields.m_RgbColours.empty());
  EXPECT_EQ(r.fields.m_ParagraphTotal, 0u);
  EXPECT_TRUE(r.fields.m_EndnoteUIDs.empty());
}

TEST(PrivateDataReader, VersionFifteenReadsEverySectionTheExportWrites) {
  PrivateBytes b;
  b.U32(1);
  Record(b, 7, 41, u"Body");
  b.U32s({2, 1, 4});                  // inline kinds
  b.U32s({1, 300});                   // index entry queue
  b.U32s({1, 400});                   // index marks
  b.U32s({1, 2, 9, 500});             // tables: key 2 -> (9, 500)
  // A colour is its name followed by its channel values, three here and four for the next section.
  b.U32(1).Str(u"Red").U32s({255, 0, 10});
  b.U32(1).Str(u"C").U32s({100, 0, 0, 5});
  b.U32(3);                           // paragraph total
  b.U32s({2, 600, 601});              // footnotes
  b.U32s({1, 5, 700});                // inline IDs
  b.U32s({1, 800});                   // endnotes
  Read r;
  r.Run(b.Get());
  ASSERT_EQ(r.fields.m_PrivateAttrs.size(), 1u);
  const QDX_PrivateAttrIn& rec = r.fields.m_PrivateAttrs.at(7);
  EXPECT_EQ(r.Text(rec.m_First), u"Body");
  EXPECT_EQ(rec.m_Second, -1);
  EXPECT_EQ(r.Text(rec.m_Slots[0]), u"sa");
  EXPECT_EQ(r.Text(rec.m_Slots[40]), u"so");
  EXPECT_EQ(r.fields.m_InlineKinds, (std::vector<std::uint32_t>{1, 4}));
  // One section of the stream fills both the list and the queue.
  EXPECT_EQ(r.fields.m_InlineKindQueue, (std::vector<std::uint32_t>{1, 4}));
  EXPECT_EQ(r.fields.m_IndexEntryQueue, (std::vector<std::uint32_t>{300}));
  EXPECT_EQ(r.fields.m_IndexMarkUIDs, (std::vector<std::uint32_t>{400}));
  EXPECT_EQ(r.fields.m_TableInfo.at(2).m_First, 9);
  EXPECT_EQ(r.fields.m_TableInfo.at(2).m_Second, 500);
  // Colours are keyed by the reference of their name, so the name has to be looked up in the
  // string map before the colour can be found.
  const std::int32_t red = static_cast<std::int32_t>(r.strings.FindString(u"Red"));
  EXPECT_EQ(r.fields.m_RgbColours.at(red), (std::array<std::int32_t, 3>{255, 0, 10}));
  const std::int32_t cyan = static_cast<std::int32_t>(r.strings.FindString(u"C"));
  EXPECT_EQ(r.fields.m_CmykColours.at(cyan), (std::array<std::int32_t, 4>{100, 0, 0, 5}));
  EXPECT_EQ(r.fields.m_ParagraphTotal, 3u);
  EXPECT_EQ(r.fields.m_FootnoteUIDs, (std::vector<std::uint32_t>{600, 601}));
  EXPECT_EQ(r.fields.m_InlineIds.at(5), 700u);
  EXPECT_EQ(r.fields.m_EndnoteUIDs, (std::vector<std::uint32_t>{800}));
  EXPECT_TRUE(r.fields.m_ObjectPositions.empty());
  EXPECT_TRUE(r.fields.m_AllObjects.empty());
}

TEST(PrivateDataReader, AStringIsKeptWholeAndTheNextFieldFollowsIt) {
  const std::u16string longText(300, u'x');
  PrivateBytes b;
  // Both lengths lie past 255, so a reader that cut texts at a 255-unit buffer or kept the length
  // in one byte would fail.
  b.U32(1).U32(7).Str(longText).Str(std::u16string(256, u'y'));
  for (int k = 0; k < 41; ++k) b.U32(kNone);
  // The value 42 after the record shows that the reader consumed both long texts exactly; a wrong
  // step would take its next count from the middle of a text.
  b.U32s({1, 42});
  Read r;
  r.Run(b.Get());
  const QDX_PrivateAttrIn& rec = r.fields.m_PrivateAttrs.at(7);
  EXPECT_EQ(r.Text(rec.m_First), longText);
  EXPECT_EQ(r.Text(rec.m_Second), std::u16string(256, u'y'));
  EXPECT_EQ(r.fields.m_InlineKinds, (std::vector<std::uint32_t>{42}));
}

TEST(PrivateDataReader, TheFirstRecordOfAKeyStays) {
  PrivateBytes b;
  b.U32(2);
  Record(b, 7, 41, u"first");
  Record(b, 7, 41, u"second");
  Read r;
  r.Run(b.Get());
  ASSERT_EQ(r.fields.m_PrivateAttrs.size(), 1u);
  EXPECT_EQ(r.Text(r.fields.m_PrivateAttrs.at(7).m_First), u"first");
}

TEST(PrivateDataReader, SlotsPerRecordByVersionAndBuild) {
  struct Case {
    std::uint32_t version;
    std::int32_t build;
    std::uint32_t slots;
  };
  // The builds sit on both sides of each change for version 15, for example 128 and 129 for the
  // step from 25 to 27. Builds 146 and 147 count 32 because five slots are stored twice, and 148
  // goes back to 27. The build matters for version 15 alone in this table.
  const Case cases[] = {{0, 245, 14}, {2, -1, 14}, {3, 245, 22}, {4, 100, 22}, {5, -1, 25},  {15, 128, 25},
                        {15, 129, 27}, {15, 145, 27}, {15, 146, 32}, {15, 147, 32}, {15, 148, 27}, {15, 149, 27},
                        {15, 150, 28}, {15, 151, 37}, {15, 185, 37}, {15, 186, 38}, {15, 190, 38}, {15, 191, 40},
                        {15, 199, 40}, {15, 200, 41}, {15, 245, 41}};
  for (const Case& c : cases) {
    EXPECT_EQ(PrivateAttrSlotCount(c.version, c.build), c.slots) << c.version << " " << c.build;
  }
}

TEST(PrivateDataReader, BuildsOneFortySixAndSevenReadSlotsSixToTenTwice) {
  PrivateBytes b;
  b.U32(1).U32(7).U32(kNone).U32(kNone);
  for (int k = 0; k < 27; ++k) b.Str(u"a");
  // These five strings follow the 27 ordinary ones, 32 in all, and land in slots 6 to 10 again,
  // replacing the "a" already there.
  for (int k = 6; k <= 10; ++k) b.Str(u"b");
  b.U32s({1, 42});
  Read r;
  r.Run(b.Get(), 15, 146);
  const QDX_PrivateAttrIn& rec = r.fields.m_PrivateAttrs.at(7);
  EXPECT_EQ(r.Text(rec.m_Slots[5]), u"a");
  EXPECT_EQ(r.Text(rec.m_Slots[6]), u"b");
  EXPECT_EQ(r.Text(rec.m_Slots[10]), u"b");
  EXPECT_EQ(r.Text(rec.m_Slots[26]), u"a");
  // Though 32 strings were read, just 27 slots are filled, so slot 27 keeps its empty value.
  EXPECT_EQ(rec.m_Slots[27], -1);
  EXPECT_EQ(r.fields.m_InlineKinds, (std::vector<std::uint32_t>{42}));
}

TEST(PrivateDataReader, WithoutABuildRecordsHoldTwentyFiveSlotsAndNoEndnotesAreRead) {
  PrivateBytes b;
  b.U32(1);
  Record(b, 7, 25, u"p");
  // Six empty sections from inline kinds to CMYK colours, then the paragraph total 3, then no
  // footnotes and no inline IDs. The stream stops there, without an endnote count.
  b.U32s({0, 0, 0, 0, 0, 0, 3, 0, 0});
  Read r;
  r.Run(b.Get(), 15, -1);
  EXPECT_EQ(r.fields.m_PrivateAttrs.at(7).m_Slots[24], static_cast<std::int32_t>(r.strings.FindString(u"sy")));
  EXPECT_EQ(r.fields.m_PrivateAttrs.at(7).m_Slots[25], -1);
  EXPECT_EQ(r.fields.m_ParagraphTotal, 3u);
}

TEST(PrivateDataReader, VersionSixReadsThePositionListsAndSevenTheObjectRecords) {
  PrivateBytes six;
  six.U32(0);
  // Five lists in a row hold one entry each: a count, a key and five values. The keys run from 10
  // to 14, so the checks below can tell which list went to which map.
  for (std::uint32_t list = 0; list < 5; ++list) six.U32s({1, 10 + list, 1, 2, 3, 4, 5});
  six.U32s({0, 0, 0, 0, 0, 0});
  Read r6;
  r6.Run(six.Get(), 6, -1);
  EXPECT_EQ(r6.fields.m_EtalonFonts.at(10).m_Values, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r6.fields.m_ObjectPositions.count(11), 1u);
  EXPECT_EQ(r6.fields.m_TablePositions.count(12), 1u);
  EXPECT_EQ(r6.fields.m_MarkerPositions.count(13), 1u);
  // The entry's values are 1 to 5, so a kind of 3 shows that it is the third of them.
  EXPECT_EQ(r6.fields.m_HyperLinkPositions.at(14).m_Kind, 3);
  EXPECT_EQ(r6.fields.m_AnyKindMode, 1);
  EXPECT_TRUE(r6.fields.m_AllObjects.empty());

  PrivateBytes seven;
  // Version 7 has a single list in place of the five, and its records are six plain values without
  // a separate key.
  seven.U32(0).U32s({1, 1, 2, 3, 4, 5, 6}).U32s({0, 0, 0, 0, 0, 0});
  Read r7;
  r7.Run(seven.Get(), 7, -1);
  EXPECT_TRUE(r7.fields.m_EtalonFonts.empty());
  EXPECT_TRUE(r7.fields.m_ObjectPositions.empty());
  EXPECT_EQ(r7.fields.m_AllObjects, (std::vector<std::array<std::uint32_t, 6>>{{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(r7.fields.m_AnyKindMode, 0);
}

TEST(PrivateDataReader, OldVersionsReadColoursAsStrings) {
  PrivateBytes b;
  b.U32(0).U32(0);  // records, object positions (version 1: then the colours)
  // The channels are strings here, so the colour arrays hold string references instead of numbers.
  // That is why the checks below pass them through Text, unlike those for version 15.
  b.U32(1).Str(u"Red").Str(u"1").Str(u"0").Str(u"0");
  b.U32(1).Str(u"C").Str(u"1").Str(u"2").Str(u"3").Str(u"4");
  Read r;
  r.Run(b.Get(), 1, -1);
  const auto& rgb = r.fields.m_RgbColours.at(static_cast<std::int32_t>(r.strings.FindString(u"Red")));
  EXPECT_EQ(r.Text(rgb[0]), u"1");
  const auto& cmyk = r.fields.m_CmykColours.at(static_cast<std::int32_t>(r.strings.FindString(u"C")));
  EXPECT_EQ(r.Text(cmyk[3]), u"4");
}

TEST(PrivateDataReader, AStreamEndingWhereASectionBeginsKeepsWhatWasRead) {
  PrivateBytes b;
  // No records, two inline kinds, an empty index entry queue, and then the end, just where the
  // index mark count would start. Ending between sections is accepted; ending inside a value or a
  // record is not, as the damage test shows.
  b.U32(0).U32s({2, 1, 4}).U32s({0});
  Read r;
  EXPECT_NO_THROW(r.Run(b.Get()));
  EXPECT_EQ(r.fields.m_InlineKinds, (std::vector<std::uint32_t>{1, 4}));
  EXPECT_TRUE(r.fields.m_IndexMarkUIDs.empty());
}

// Every count and length is held to the bytes that remain: a damaged one is
// refused before anything is allocated for it (ASan fails any allocation of
// the sizes asked here).
TEST(PrivateDataReader, DamageIsRefusedWithItsText) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // The deduced return type drops the reference that U32 returns, so callers get their own copy
  // and not a reference to a temporary that is gone. With zero records written, the next value is
  // the inline kind count.
  auto head = [] { return PrivateBytes().U32(0); };
  std::vector<Case> cases;
  cases.push_back({"record count", PrivateBytes().U32(0x10000000).U32(7).Get()});
  cases.push_back({"string length", PrivateBytes().U32(1).U32(7).U32(0x7FFFFFFF).Get()});
  // The length promises three units, six bytes, but four bytes follow.
  cases.push_back({"string one unit short", PrivateBytes().U32(1).U32(7).U32(3).Raw({1, 0, 2, 0}).Get()});
  cases.push_back({"inline kinds", head().U32(0xFFFFFFFE).U32(1).Get()});
  // The count is chosen to overflow: 0x40000000 entries of four bytes make 0 in 32 bits, which
  // would fit in the zero bytes left. The RGB count does the same with at least 16 bytes per
  // colour, a name length and three channels: 0x10000000 * 16 is also 0.
  cases.push_back({"index entries", head().U32(0).U32(0x40000000).Get()});
  cases.push_back({"index marks", head().U32s({0, 0, 0x20000000}).Get()});
  cases.push_back({"tables", head().U32s({0, 0, 0, 0x15555556}).Get()});
  cases.push_back({"rgb colours", head().U32s({0, 0, 0, 0, 0x10000000}).Get()});
  // The colour count is plausible here and the name length is the damaged value, so the check has
  // to hold inside an entry too.
  cases.push_back({"rgb name", head().U32s({0, 0, 0, 0, 1, 0x7FFFFFF0, 0, 0, 0}).Get()});
  cases.push_back({"cmyk colours", head().U32s({0, 0, 0, 0, 0, 0xCCCCCCC}).Get()});
  // The seventh zero is the paragraph total, a plain value and not a count; the footnote count
  // comes after it.
  cases.push_back({"footnotes", head().U32s({0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}).Get()});
  cases.push_back({"inline ids", head().U32s({0, 0, 0, 0, 0, 0, 0, 0, 0x20000000, 1}).Get()});
  cases.push_back({"endnotes", head().U32s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40000000}).Get()});
  cases.push_back({"a value cut short", head().Raw({1, 0}).Get()});
  // The stream ends after the first text, before the second text and the slots, so this is not an
  // end between sections.
  cases.push_back({"a record cut short", PrivateBytes().U32(1).U32(7).U32(kNone).Get()});
  for (const Case& c : cases) EXPECT_EQ(Failure(c.bytes), "The code file is corrupt") << c.what;
  // The old position lists and object records too.
  EXPECT_EQ(Failure(PrivateBytes().U32(0).U32(0x0CCCCCCD).Get(), 6, -1), "The code file is corrupt");
  // A record takes 24 bytes, and 0x0AAAAAAB * 24 is 2^32 + 8, which a 32-bit product would shrink
  // to 8.
  EXPECT_EQ(Failure(PrivateBytes().U32(0).U32(0x0AAAAAAB).Get(), 7, -1), "The code file is corrupt");
}

TEST(PrivateDataReader, TheStreamIsReadToItsEnd) {
  PrivateBytes b;
  b.U32(0).U32s({3, 1, 2, 3});
  MemFile file;
  file.Write(b.Get().data(), static_cast<std::uint32_t>(b.Get().size()));
  // Rewinds the file so that the overload taking a stream starts at the first byte written.
  file.Seek(0, kSeekBegin);
  QDX_PrivateDataFields fields;
  QDX_StringsMap strings;
  ReadPrivateData(fields, strings, 15, 245, file);
  EXPECT_EQ(fields.m_InlineKinds, (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace
