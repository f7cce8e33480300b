/*
 * Checks how stored string maps and attribute sets are read back, and what happens when their data
 * has gaps, duplicates or dangling references. Most tests hand-encode parallel columns, write them
 * as raw streams and open the container again through the reader; the last one goes through the
 * writer classes instead. Strings are read first, because attribute records hold only references
 * and need the string map to resolve both name and value.
 */
#include "import/reader/qdx_in_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "import/reader/qdx_reader_test_support.h"

namespace {

using cftest::Bytes;
using qdxreadtest::Opened;
using qdxreadtest::WriteRaw;

// A two-byte type code comes first, then each value in four bytes. Longs({0, 5}) is ten bytes: 06
// 00, 00 00 00 00, 05 00 00 00.
Bytes Longs(std::initializer_list<std::uint32_t> values) {
  Bytes b{6, 0};
  for (std::uint32_t v : values) {
    // Low byte first, so 0xFFFFFFFE is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  return b;
}
// Each text is a 16-bit length in code units followed by the units, with no terminator; u"A" gives
// 01 00 41 00. The high length byte is fixed at zero, so a text must stay under 256 units.
Bytes Texts(std::initializer_list<std::u16string> texts) {
  Bytes b{11, 0};
  for (const auto& t : texts) {
    b.push_back(static_cast<unsigned char>(t.size()));
    b.push_back(0);
    for (char16_t c : t) {
      b.push_back(static_cast<unsigned char>(c));
      b.push_back(static_cast<unsigned char>(c >> 8));
    }
  }
  return b;
}

struct StringsCase {
  const char* what;
  Bytes refs;
  Bytes texts;
};

TEST(QDX_StringsMap_In, GapsAndDuplicatesKeepBothDirectionsInverse) {
  cftest::ContainerFile file;
  // The two columns pair up by position: "Dup{}" holds (0, A) then (0, B), and the later pair has
  // to win in both directions.
  WriteRaw(file, {{"Dup{}", {{"m_Ref", Longs({0, 0})}, {"m_String", Texts({u"A", u"B"})}}},
                  {"Gap{}", {{"m_Ref", Longs({0, 5})}, {"m_String", Texts({u"a", u"b"})}}},
                  {"Twice{}", {{"m_Ref", Longs({0, 1})}, {"m_String", Texts({u"a", u"a"})}}},
                  {"Nul{}", {{"m_Ref", Longs({3})}, {"m_String", Texts({std::u16string(u"x\0y", 3)})}}}});
  Opened in(file.Path());
  {
    QDX_StringsMap_In m;
    EXPECT_TRUE(m.ReadBundle(*in.root, "Dup{}"));
    EXPECT_EQ(std::u16string(m.GetString(0)), u"B");
    EXPECT_EQ(m.FindString(u"A"), kQDX_None);  // "A" no longer names reference 0
    // A new text gets one more than the highest reference held, here 0 + 1, and must not displace
    // B.
    EXPECT_EQ(m.AddString(u"A"), 1u);
    EXPECT_EQ(std::u16string(m.GetString(0)), u"B");
  }
  {
    QDX_StringsMap_In m;
    m.ReadBundle(*in.root, "Gap{}");
    // Two texts are held but the highest reference is 5. Numbering by count would give 2, and go
    // on to collide with 5 later.
    const std::uint32_t c = m.AddString(u"c");
    EXPECT_EQ(c, 6u);  // not 2, and never a reference in use
    EXPECT_EQ(std::u16string(m.GetString(5)), u"b");
    EXPECT_EQ(std::u16string(m.GetString(6)), u"c");
  }
  {
    QDX_StringsMap_In m;
    m.ReadBundle(*in.root, "Twice{}");
    // Lookup by text gives the later reference, while references 0 and 1 both go on resolving.
    EXPECT_EQ(m.FindString(u"a"), 1u);
    EXPECT_EQ(std::u16string(m.GetString(0)), u"a");
    EXPECT_EQ(std::u16string(m.GetString(1)), u"a");
    EXPECT_EQ(m.AddString(u"n"), 2u);
    EXPECT_EQ(m.Size(), 3u);
  }
  {
    QDX_StringsMap_In m;
    m.ReadBundle(*in.root, "Nul{}");
    // The stored text has three units, x, NUL and y. A string built from the returned pointer ends
    // at the NUL, so only x shows.
    EXPECT_EQ(std::u16string(m.GetString(3)), u"x");
    // A bundle that is not there gives false and leaves the entry read before in place.
    EXPECT_FALSE(m.ReadBundle(*in.root, "Missing{}"));
    EXPECT_EQ(m.Size(), 1u);
  }
}

// Two source texts with one translation: the outside tool stores the text
// under both references, and records use either.
TEST(QDX_StringsMap_In, ATextHeldUnderTwoReferencesResolvesThroughBoth) {
  cftest::ContainerFile file;
  WriteRaw(file, {{"StringsMap{}",
                   {{"m_Ref", Longs({0, 3, 5, 1, 2})},
                    {"m_String", Texts({u"title", u"Capitulo", u"Capitulo", u"label", u"Other"})}}},
                  {"Attrs{}", {{"m_NameRef", Longs({0, 1})}, {"m_ValueRef", Longs({3, 5})}}}});
  Opened in(file.Path());
  QDX_StringsMap_In strings;
  ASSERT_TRUE(strings.ReadBundle(*in.root, "StringsMap{}"));
  ASSERT_NE(strings.GetString(3), nullptr);
  EXPECT_EQ(std::u16string(strings.GetString(3)), u"Capitulo");
  EXPECT_EQ(std::u16string(strings.GetString(5)), u"Capitulo");
  EXPECT_EQ(strings.FindString(u"Capitulo"), 5u);  // the later pairing
  EXPECT_EQ(strings.AddString(u"Capitulo"), 5u);
  EXPECT_EQ(strings.AddString(u"new"), 6u);
  // Only the text has to survive the round trip, not the reference: 3 gives "Capitulo", which is
  // found as 5, which gives "Capitulo" again.
  for (const auto& [ref, text] : strings.ByRef()) {
    EXPECT_EQ(std::u16string(strings.GetString(strings.FindString(text.c_str()))), text);
  }
  QDX_AttrsSet_In set;
  ASSERT_TRUE(set.ReadBundle(*in.root, "Attrs{}", strings));
  // The set keeps the references as stored; 3 is not folded into 5 although both name the same
  // text.
  EXPECT_EQ(set.Own(), (std::map<std::uint32_t, std::uint32_t>{{0, 3}, {1, 5}}));
  ASSERT_NE(set.GetAttribute(u"title", strings), nullptr);
  EXPECT_EQ(std::u16string(set.GetAttribute(u"title", strings)), u"Capitulo");
  EXPECT_EQ(std::u16string(set.GetAttribute(u"label", strings)), u"Capitulo");
}

// A stored reference just below "no text" leaves no room after it; new
// texts still get a reference of their own, and none goes missing.
TEST(QDX_StringsMap_In, TheLargestReferenceHeldLeavesRoomForNewTexts) {
  cftest::ContainerFile file;
  WriteRaw(file, {{"StringsMap{}",
                   {{"m_Ref", Longs({0, 0xFFFFFFFEu, 2})}, {"m_String", Texts({u"a", u"top", u"c"})}}}});
  Opened in(file.Path());
  QDX_StringsMap_In strings;
  ASSERT_TRUE(strings.ReadBundle(*in.root, "StringsMap{}"));
  std::set<std::uint32_t> refs;
  for (const char16_t* text : {u"n1", u"n2", u"n3"}) {
    const std::uint32_t ref = strings.AddString(text);
    ASSERT_NE(ref, kQDX_None) << "a new text vanished";
    // The insert reports false if a reference was handed out twice.
    EXPECT_TRUE(refs.insert(ref).second);
    ASSERT_NE(strings.GetString(ref), nullptr);
    EXPECT_EQ(std::u16string(strings.GetString(ref)), text);
  }
  // Checked after the additions, so a new text that took over an old reference would show here.
  EXPECT_EQ(std::u16string(strings.GetString(0)), u"a");
  EXPECT_EQ(std::u16string(strings.GetString(2)), u"c");
  EXPECT_EQ(std::u16string(strings.GetString(0xFFFFFFFEu)), u"top");
  QDX_AttrsSet_In set;
  set.SetDefaults(strings);  // every default gets a text that resolves
  for (const auto& [name, value] : set.Own()) {
    EXPECT_NE(strings.GetString(name), nullptr);
    EXPECT_NE(strings.GetString(value), nullptr);
  }
  // Without this, an empty set would let the loop above pass without checking anything.
  EXPECT_FALSE(set.Own().empty());
}

TEST(QDX_AttrsSet_In, RecordsWhoseTextsAreNotHeldAreDropped) {
  cftest::ContainerFile file;
  // The pairs are (0, 1), (2, 99), (50, 1), (0xFFFFFFFF, 1) and (2, 3). Only references 0 to 3 are
  // held, so the middle three each have a side that does not resolve.
  WriteRaw(file, {{"Attrs{}",
                   {{"m_NameRef", Longs({0, 2, 50, 0xFFFFFFFFu, 2})}, {"m_ValueRef", Longs({1, 99, 1, 1, 3})}}}});
  Opened in(file.Path());
  QDX_StringsMap strings;
  for (const char16_t* t : {u"bold", u"on", u"italic", u"yes"}) strings.AddString(t);
  QDX_AttrsSet_In set;
  EXPECT_TRUE(set.ReadBundle(*in.root, "Attrs{}", strings));
  // The dropped pair (2, 99) must not keep the later good pair (2, 3) from being stored.
  EXPECT_EQ(set.Own(), (std::map<std::uint32_t, std::uint32_t>{{0, 1}, {2, 3}}));
  EXPECT_EQ(std::u16string(set.GetAttribute(u"italic", strings)), u"yes");
}

TEST(QDX_AttrsSet_In, ReadValuesReplaceDefaultsWithoutGroupCompletion) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) {
    QDX_StringsMap_Out s;
    QDX_AttrsSet_Out set;
    set.SetDefaults(s);
    set.SetAttribute(u"bold", u"on", s);
    s.WriteBundle(root, "StringsMap{}");
    // Red alone, as a damaged or older container might hold it.
    struct Rec final : QDX_Attr_Rec, QDX_OutRecord {
      void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
        QDX_WriteTwoFields(index, stream, m_NameRef, m_ValueRef);
      }
    } red;
    red.m_NameRef = s.AddString(u"fore_color_red");
    red.m_ValueRef = s.AddString(u"9");
    // The extra record goes into the same bundle after those of the set, so the reader meets it
    // like any other.
    qdxtest::BundleFn p([&](QDX_OutBundle& b) {
      set.Process(b);
      b.WriteRecord(red);
    });
    root.ProcessBundle(p, QDX_Attr_Rec(), "Attrs{}", 0);
    // Written again because the red record added its texts after "StringsMap{}" was stored; the
    // reader below needs them to resolve that record.
    s.WriteBundle(root, "Strings2{}");
  });
  Opened in(file.Path());
  QDX_StringsMap_In strings;
  strings.ReadBundle(*in.root, "Strings2{}");
  QDX_AttrsSet_In set;
  // Defaults go in before the read, so stored records replace them: bold turns from its default to
  // on, and italic stays off.
  set.SetDefaults(strings);
  set.ReadBundle(*in.root, "Attrs{}", strings);
  EXPECT_EQ(std::u16string(set.GetAttribute(u"bold", strings)), u"on");
  EXPECT_EQ(std::u16string(set.GetAttribute(u"italic", strings)), u"off");
  EXPECT_EQ(std::u16string(set.GetAttribute(u"fore_color_red", strings)), u"9");
  EXPECT_EQ(set.GetAttribute(u"fore_color_green", strings), nullptr);
}

}  // namespace
