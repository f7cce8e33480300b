/*
 * Checks how an attribute set stores, completes, inherits and writes name and value pairs. The set
 * holds references into a strings map, so the map it was filled with is also needed to read it.
 * Look-ups and enumeration start at a set and go on through the parents linked by SetParent. The
 * written form is two stored columns, read back from a container file and compared byte for byte.
 */
#include "container/qdx_attrs_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "container/qdx_records.h"
#include "container/qdx_test_support.h"

namespace {

using cftest::Bytes;
using Attrs = std::map<std::u16string, std::u16string>;

// Own() yields the references of this set alone, without its parents' pairs. The result is sorted
// by name, so these checks say nothing about storage order.
Attrs OwnOf(const QDX_AttrsSet& set, const QDX_StringsMap& strings) {
  Attrs out;
  for (const auto& [n, v] : set.Own()) out[strings.GetString(n)] = strings.GetString(v);
  return out;
}

// Copies each pair and asks to stop by returning false once the limit is reached: with a limit of
// 1 the first pair already ends the enumeration.
struct Collect final : QDX_AttrsReceiver {
  explicit Collect(std::size_t stopAfter = 1000000) : stop(stopAfter) {}
  bool ReceiveAttribute(const char16_t* n, const char16_t* v) override {
    got.push_back({n, v});
    return got.size() < stop;
  }
  std::size_t stop;
  std::vector<std::pair<std::u16string, std::u16string>> got;
};

TEST(QDX_AttrsSet, GroupsAreCompletedUnlessAnAncestorHoldsAMember) {
  QDX_StringsMap s;
  QDX_AttrsSet set;
  set.SetAttribute(u"fore_color_green", u"128", s);
  EXPECT_EQ(OwnOf(set, s), (Attrs{{u"fore_color_green", u"128"}, {u"fore_color_red", u"0"}, {u"fore_color_blue", u"0"}}));

  // A parent holding red alone, as read from a container.
  struct OwnSet : QDX_AttrsSet {
    using QDX_AttrsSet::SetOwn;
  } parent;
  QDX_AttrsSet child;
  // SetOwn stores just this pair; SetAttribute would fill in green and blue too, and the case of a
  // partly held group would be lost.
  parent.SetOwn(s.AddString(u"fore_color_red"), s.AddString(u"200"));
  child.SetParent(&parent)->SetAttribute(u"fore_color_green", u"128", s);
  // Red is left out because a local 0 would hide the parent's 200.
  EXPECT_EQ(OwnOf(child, s), (Attrs{{u"fore_color_green", u"128"}, {u"fore_color_blue", u"0"}}));

  QDX_AttrsSet geometry;
  geometry.SetAttribute(u"width", u"100", s);
  EXPECT_EQ(OwnOf(geometry, s).size(), 6u);
  QDX_AttrsSet caseSensitive;
  // Group names match by exact case, so Width counts as an unrelated attribute and stays alone.
  caseSensitive.SetAttribute(u"Width", u"100", s);
  EXPECT_EQ(OwnOf(caseSensitive, s).size(), 1u);

  QDX_AttrsSet cmyk;
  cmyk.SetAttribute(u"fore_color_black", u"1", s);
  EXPECT_EQ(OwnOf(cmyk, s).size(), 4u);

  QDX_AttrsSet hyphen;
  hyphen.SetAttribute(u"hyphen_char", u"-", s);
  EXPECT_EQ(OwnOf(hyphen, s), (Attrs{{u"hyphen_char", u"-"}, {u"hyphen_type", u"normal"}}));
  QDX_AttrsSet noHyphen;
  noHyphen.SetAttribute(u"hyphen_char", u"", s);
  // An empty hyphen_char does not bring hyphen_type along.
  EXPECT_EQ(OwnOf(noHyphen, s).size(), 1u);
}

TEST(QDX_AttrsSet, AnEmptyMemberEmptiesTheGroup) {
  QDX_StringsMap s;
  QDX_AttrsSet set;
  set.SetAttribute(u"fore_color_red", u"5", s);
  set.SetAttribute(u"fore_color_green", u"7", s);
  // Emptying red also clears the 7 set for green and the 0 that blue got by completion.
  set.SetAttribute(u"fore_color_red", u"", s);
  EXPECT_EQ(OwnOf(set, s), (Attrs{{u"fore_color_red", u""}, {u"fore_color_green", u""}, {u"fore_color_blue", u""}}));
}

TEST(QDX_AttrsSet, NullsAndReplaceAndIfAbsent) {
  QDX_StringsMap s;
  QDX_AttrsSet set;
  set.SetAttribute(nullptr, u"x", s);
  set.SetAttribute(u"x", nullptr, s);
  // A null on either side is turned away before the other string is added to the map.
  EXPECT_EQ(s.Size(), 0u);
  // Replacing needs an existing, non-empty value: an absent name stays absent, an empty one stays
  // empty, and off becomes on.
  set.ReplaceAttribute(u"bold", u"on", s);
  EXPECT_EQ(set.GetAttribute(u"bold", s), nullptr);
  set.SetAttribute(u"bold", u"", s);
  set.ReplaceAttribute(u"bold", u"on", s);
  EXPECT_EQ(std::u16string(set.GetAttribute(u"bold", s)), u"");
  set.SetAttribute(u"bold", u"off", s);
  set.ReplaceAttribute(u"bold", u"on", s);
  set.SetAttributeIfAbsent(u"bold", u"x", s);
  EXPECT_EQ(std::u16string(set.GetAttribute(u"bold", s)), u"on");
  const std::uint32_t size = s.Size();
  EXPECT_EQ(set.GetAttribute(u"never", s), nullptr);
  EXPECT_EQ(s.Size(), size);  // look-ups add nothing
}

TEST(QDX_AttrsSet, DefaultsTakeFixedReferences) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) {
    QDX_StringsMap s;
    QDX_AttrsSet_Out set;
    set.SetDefaults(s);
    // These are 18 names and 7 distinct values: a repeated value reuses its reference, as 3 does
    // for six attributes.
    EXPECT_EQ(s.Size(), 25u);
    set.WriteBundle(root, "Attrs{}");
  });
  const std::vector<std::uint32_t> names = {0, 2, 4, 5, 6, 7, 8, 9, 11, 13, 15, 17, 18, 19, 20, 21, 22, 23};
  const std::vector<std::uint32_t> values = {1, 3, 3, 3, 3, 3, 3, 10, 12, 14, 16, 16, 16, 16, 16, 16, 16, 24};
  auto column = [](const std::vector<std::uint32_t>& v) {
    // Element code 6, then one little-endian 32-bit value per reference; filling the low byte is
    // enough while references stay below 256.
    Bytes b{6, 0};
    for (std::uint32_t x : v) b.insert(b.end(), {static_cast<unsigned char>(x), 0, 0, 0});
    return b;
  };
  EXPECT_EQ(qdxtest::StoredStream(file, "m_NameRef", 0), column(names));
  EXPECT_EQ(qdxtest::StoredStream(file, "m_ValueRef", 0), column(values));
}

TEST(QDX_AttrsSet, EnumerationGivesTheNearestValueOnce) {
  QDX_StringsMap s;
  QDX_AttrsSet parent, child;
  parent.SetAttribute(u"a", u"2", s);
  parent.SetAttribute(u"b", u"3", s);
  child.SetParent(&parent)->SetAttribute(u"a", u"1", s);
  Collect all;
  EXPECT_TRUE(child.EnumerateAttributes(all, s, nullptr));
  EXPECT_EQ(all.got, (decltype(all.got){{u"a", u"1"}, {u"b", u"3"}}));
  Collect first(1);
  EXPECT_FALSE(child.EnumerateAttributes(first, s, nullptr));
  EXPECT_EQ(first.got.size(), 1u);
  EXPECT_EQ(child.FindOwner(s.FindString(u"b")), &parent);
  EXPECT_EQ(child.FindOwner(kQDX_None), nullptr);
}

TEST(QDX_AttrsSet, AParentChainThatLoopsStillEnds) {
  QDX_StringsMap s;
  QDX_AttrsSet a, b;
  a.SetAttribute(u"x", u"1", s);
  b.SetAttribute(u"y", u"2", s);
  a.SetParent(&b);
  b.SetParent(&a);
  Collect got;
  EXPECT_TRUE(a.EnumerateAttributes(got, s, nullptr));
  EXPECT_EQ(got.got, (decltype(got.got){{u"x", u"1"}, {u"y", u"2"}}));
  EXPECT_EQ(a.GetAttribute(u"z", s), nullptr);
  // Until now z had no reference in the map; from here the look-up has something to seek and must
  // still get out of the loop.
  s.AddString(u"z");
  EXPECT_EQ(a.GetAttribute(u"z", s), nullptr);
  a.SetParent(&a);
  Collect self;
  EXPECT_TRUE(a.EnumerateAttributes(self, s, nullptr));
  EXPECT_EQ(self.got.size(), 1u);
}

TEST(QDX_AttrsSet, ASetWithoutAttributesWritesBareColumns) {
  cftest::ContainerFile file;
  qdxtest::WriteTree(file, [](QDX_OutFolder& root) { QDX_AttrsSet_Out().WriteBundle(root, "Attrs{}"); });
  EXPECT_EQ(qdxtest::StoredStream(file, "m_NameRef", 0), (Bytes{6, 0}));
  EXPECT_EQ(qdxtest::StoredStream(file, "m_ValueRef", 0), (Bytes{6, 0}));
}

}  // namespace
