/*
 * Checks the map between texts and their numeric references, both in memory and as the two columns
 * it writes. AddString hands out references, FindString looks them up without adding, and
 * GetString goes back from reference to text. Two tests use Enter to place texts under chosen
 * references, because that is where the look-up shortcuts could drift from the tree that holds the
 * entries. The writing tests compare stored bytes, whose order follows the texts and not the
 * references.
 */
#include "container/qdx_strings_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/qdx_records.h"
#include "container/qdx_test_support.h"

namespace {

using cftest::Bytes;

TEST(QDX_StringsMap, ReferencesInOrderOfFirstAddition) {
  QDX_StringsMap m;
  EXPECT_EQ(m.AddString(u"a"), 0u);
  EXPECT_EQ(m.AddString(u"b"), 1u);
  EXPECT_EQ(m.AddString(u"a"), 0u);
  // Look-up is case-sensitive, so "A" is a new text and gets the next reference, 2.
  EXPECT_EQ(m.AddString(u"A"), 2u);
  EXPECT_EQ(m.FindString(u"c"), kQDX_None);
  // The failed look-up above added nothing: the three texts are a, b and A.
  EXPECT_EQ(m.Size(), 3u);
  EXPECT_EQ(std::u16string(m.GetString(1)), u"b");
  EXPECT_EQ(m.GetString(3), nullptr);
  EXPECT_EQ(m.GetString(kQDX_None), nullptr);
  const std::uint32_t empty = m.AddString(u"");
  EXPECT_EQ(empty, 3u);
  ASSERT_NE(m.GetString(empty), nullptr);
  EXPECT_EQ(m.GetString(empty)[0], u'\0');
  const char16_t* held = m.GetString(0);
  // Adds 200 distinct texts of 2 to 201 units, enough to expose storage that moves when the map
  // grows. Callers may keep the pointers from GetString across additions.
  for (int i = 0; i < 200; ++i) m.AddString(std::u16string(static_cast<std::size_t>(i + 2), u'q').c_str());
  EXPECT_EQ(held, m.GetString(0));  // texts stay put
  // A null text gets no reference and is not the same as an empty one, which has its own.
  EXPECT_EQ(m.AddString(nullptr), kQDX_None);
  EXPECT_EQ(m.FindString(nullptr), kQDX_None);
}

TEST(QDX_StringsMap, WrittenInOrderOfTheTextsCodeUnits) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) {
    QDX_StringsMap_Out m;
    // The references are b 0, a 1, empty 2, ab 3 and Z 4. Sorted by code units the texts run
    // empty, Z, a, ab, b, so the reference column must read 2, 4, 1, 3, 0.
    for (const char16_t* t : {u"b", u"a", u"", u"ab", u"Z"}) m.AddString(t);
    m.WriteBundle(root, "StringsMap{}");
  });
  EXPECT_EQ(qdxtest::StoredStream(file, "m_Ref", 0),
            (Bytes{6, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(qdxtest::StoredStream(file, "m_String", 0),
            (Bytes{11, 0, 0, 0, 1, 0, 'Z', 0, 1, 0, 'a', 0, 2, 0, 'a', 0, 'b', 0, 1, 0, 'b', 0}));
}

TEST(QDX_StringsMap, AnEmptyMapWritesTwoBareColumns) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) { QDX_StringsMap_Out().WriteBundle(root, "StringsMap{}"); });
  // With no entries the type codes are still written, so both columns exist.
  EXPECT_EQ(qdxtest::StoredStream(file, "m_Ref", 0), (Bytes{6, 0}));
  EXPECT_EQ(qdxtest::StoredStream(file, "m_String", 0), (Bytes{11, 0}));
}

}  // namespace

// Texts found again skip the tree through a table of recent look-ups; a
// text entered under a reference another text held must not be found
// through what that table remembered.
TEST(QDX_StringsMap, RecentLookUpsFollowEveryChange) {
  // The using line makes Enter callable from the test.
  struct Entering : QDX_StringsMap {
    using QDX_StringsMap::Enter;
  } m;
  EXPECT_EQ(m.AddString(u"a"), 0u);
  EXPECT_EQ(m.AddString(u"a"), 0u);
  // Reference 0 now holds "b". A remembered answer for "a" would still say 0, so "a" must be gone,
  // "b" must be found at 0, and adding "a" again must give 1.
  m.Enter(0, u"b");
  EXPECT_EQ(m.FindString(u"a"), kQDX_None);
  EXPECT_EQ(m.AddString(u"b"), 0u);
  EXPECT_EQ(m.AddString(u"a"), 1u);
  // More texts than the table has places: every one keeps its reference.
  std::vector<std::u16string> texts;
  // The count of x and the last character together determine i, so all 3000 texts differ. For i =
  // 40 the text is "txxxB", from 40 % 37 = 3 and 40 / 37 = 1.
  for (int i = 0; i < 3000; ++i) texts.push_back(u"t" + std::u16string(static_cast<std::size_t>(i % 37), u'x') +
                                                 static_cast<char16_t>(u'A' + i / 37));
  // The first round hands out references from 2 on, as 0 and 1 are taken. The second must find the
  // same ones, although the table of recent look-ups cannot hold them all.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(m.AddString(texts[i].c_str()), 2 + i) << i;
  }
  EXPECT_EQ(m.Size(), 3002u);
}

namespace {

// A reference finds what the tree holds for it, however the references
// came: dense from AddString, read in any order, sparse, far above the
// count, re-entered with another text.
TEST(QDX_StringsMap, ReferencesFindWhatTheTreeHolds) {
  struct Entering : QDX_StringsMap {
    using QDX_StringsMap::Enter;
  };
  struct Step {
    std::uint32_t ref;  // kQDX_None: AddString
    std::u16string text;
  };
  using Steps = std::vector<Step>;
  const std::pair<const char*, Steps> cases[] = {
      {"added", {{kQDX_None, u"a"}, {kQDX_None, u"b"}, {kQDX_None, u"a"}, {kQDX_None, u"c"}}},
      {"read backwards", {{5, u"f"}, {4, u"e"}, {2, u"c"}, {0, u"a"}, {kQDX_None, u"g"}}},
      {"far above the count", {{0, u"a"}, {100000, u"far"}, {1, u"b"}, {kQDX_None, u"n"}, {3000, u"mid"}}},
      {"at the top", {{0xFFFFFFFEu, u"top"}, {kQDX_None, u"low"}, {kQDX_None, u"next"}, {7, u"h"}}},
      {"re-entered", {{0, u"a"}, {1, u"b"}, {0, u"b"}, {1, u"z"}, {kQDX_None, u"a"}, {2000, u"x"}, {2000, u"y"}}},
  };
  // Sparse while the map is small, then covered as added texts reach it.
  Steps grown{{1500, u"sparse"}};
  for (int i = 0; i < 600; ++i) grown.push_back({kQDX_None, u"t" + std::u16string(static_cast<std::size_t>(i % 50), u'x') +
                                                     static_cast<char16_t>(u'A' + i / 50)});
  std::vector<std::pair<const char*, Steps>> all(std::begin(cases), std::end(cases));
  all.emplace_back("grown over a sparse one", grown);
  for (const auto& [name, steps] : all) {
    SCOPED_TRACE(name);
    Entering m;
    // These three are asked after every step: the highest references and kQDX_None itself.
    std::vector<std::uint32_t> asked{0xFFFFFFFDu, 0xFFFFFFFEu, kQDX_None};
    for (const Step& s : steps) {
      if (s.ref == kQDX_None) {
        asked.push_back(m.AddString(s.text.c_str()));
      } else {
        m.Enter(s.ref, s.text);
        asked.push_back(s.ref);
      }
      for (std::uint32_t r = 0; r < 3100; ++r) asked.push_back(r);
      for (const std::uint32_t ref : asked) {
        // The tree is the standard here: GetString must return null exactly when the tree has no
        // entry, and the same text otherwise. No expected text is spelled out, so the cases do not
        // fix what becomes of a replaced entry.
        const auto held = m.ByRef().find(ref);
        const char16_t* got = m.GetString(ref);
        if (held == m.ByRef().end()) {
          EXPECT_EQ(got, nullptr) << ref;
        } else {
          ASSERT_NE(got, nullptr) << ref;
          EXPECT_EQ(std::u16string(got), held->second) << ref;
        }
      }
      // Drops all but the three fixed references, so the list does not grow by 3100 with each
      // step. A reference outside the range, such as 100000, is therefore asked only right after
      // its own step.
      asked.resize(3);
    }
  }
}

}  // namespace
