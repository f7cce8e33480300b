#include "container/hash_name.h"

#include <gtest/gtest.h>

#include <string>

#include "container/cf_name_composer.h"

namespace {

TEST(HashName, FillsTheHighEndThenShiftsInSignedBytes) {
  struct Case {
    std::string name;
    std::uint32_t hash;
  } cases[] = {
      {"", 0},
      {"b", 0x62000000u},
      {"ab", 0x62610000u},
      {"abc", 0x63626100u},
      {"abcd", 0x64636261u},
      {"abcdef", 0x636203B6u},
      {"abcd\x80", 0x46361F90u},  // 0x80 enters as -128, not as 128
      {"\x80\xFF", 0xFF800000u},  // the first four bytes are taken as they are
  };
  for (const Case& c : cases) EXPECT_EQ(HashName(c.name), c.hash) << c.name;
  // A short name sorts by its first bytes: "b" before "ab".
  EXPECT_LT(HashName("b"), HashName("ab"));
}

TEST(CF_NameComposer, ComposesMembersFoldersAndIndexes) {
  const CF_NameComposer root;
  EXPECT_EQ(root.ComposeIndexName(), "\x02");
  EXPECT_EQ(root.ComposeFolderName(0), "\x01" "0");
  EXPECT_EQ(root.ComposeName(""), "\x01");
  const CF_NameComposer sub(root.ComposeFolderName(0));
  EXPECT_EQ(sub.ComposeName("!1:Unicodes"), "\x01" "0\x01!1:Unicodes");
  EXPECT_EQ(sub.ComposeIndexName(), "\x01" "0\x02");
  EXPECT_EQ(sub.ComposeFolderName(10), "\x01" "0\x01" "A");
  EXPECT_EQ(sub.ComposeFolderName(255), "\x01" "0\x01" "FF");
  EXPECT_EQ(sub.ComposeFolderName(4096), "\x01" "0\x01" "1000");
  EXPECT_EQ(root.ComposeFolderName(0xFFFFFFFFu), "\x01" "FFFFFFFF");
}

}  // namespace
