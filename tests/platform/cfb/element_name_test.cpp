/*
 * Checks the order in which sibling names sort and which names are accepted for new elements and
 * for lookups.
 */
#include "platform/cfb/element_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cfb::CompareNames;

TEST(ElementName, SiblingOrderIsLengthFirstThenUpperCasedUnits) {
  EXPECT_LT(CompareNames(u"zz", u"aaa"), 0);
  EXPECT_LT(CompareNames(u"abc", u"abd"), 0);
  EXPECT_EQ(CompareNames(u"Root", u"rOOT"), 0);
  EXPECT_EQ(CompareNames(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
  EXPECT_EQ(CompareNames(u"\u0436", u"\u0416"), 0);  // Cyrillic zhe
  // '_' (0x5F) sorts after upper-case letters, as the upper-cased 'a' (0x41) does not.
  EXPECT_LT(CompareNames(u"a", u"_"), 0);
  // They lie 0x20 apart, as é and É do, so upper-casing by plain subtraction would make them
  // equal.
  EXPECT_NE(CompareNames(u"\u00f7", u"\u00d7"), 0);  // division and multiplication signs
}

TEST(ElementName, NewNamesHoldOneTo31UnitsWithoutReservedCharacters) {
  EXPECT_EQ(cfb::CheckNewName(std::u16string(31, u'n')), S_OK);
  EXPECT_EQ(cfb::CheckNewName(std::u16string(32, u'n')), STG_E_INVALIDNAME);
  EXPECT_EQ(cfb::CheckNewName(u""), STG_E_INVALIDNAME);
  EXPECT_EQ(cfb::CheckNewName(u"\u0005SummaryInformation"), S_OK);
  EXPECT_EQ(cfb::CheckNewName(u"a\u0001b\u0002"), S_OK);
  for (const char16_t* bad : {u"a/b", u"a\\b", u"a:b", u"a!b"}) {
    EXPECT_EQ(cfb::CheckNewName(bad), STG_E_INVALIDNAME) << static_cast<int>(bad[1]);
  }
  // The length is given because the zero unit would otherwise end the string at "a".
  EXPECT_EQ(cfb::CheckNewName(std::u16string(u"a\0b", 3)), STG_E_INVALIDNAME);
  // A lookup accepts a character that a new name may not hold.
  EXPECT_EQ(cfb::CheckLookupName(u"a!b"), S_OK);
}

}  // namespace
