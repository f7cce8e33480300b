#include "container/ini_tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "settings_files.h"

namespace {

using qdx_test::SettingsFolder;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class IniTokenizer : public ::testing::Test {
 protected:
  IniInput& Input(const std::string& bytes) {
    file_.reset(folder_.Open("t.ini", bytes));
    EXPECT_NE(file_, nullptr);
    input_ = std::make_unique<IniInput>(file_.get());
    return *input_;
  }
  SettingsFolder folder_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::unique_ptr<IniInput> input_;
};

TEST(IniSpace, OnlyTabLineFeedVerticalTab) {
  for (int c = -1; c < 256; ++c) EXPECT_EQ(IsIniSpace(c), c == 9 || c == 10 || c == 11) << c;
}

TEST_F(IniTokenizer, SectionNames) {
  std::string name;
  IniInput& in = Input("\t\n\v[My Font ]\r\n[Second]");
  ASSERT_TRUE(ReadIniSectionName(in, name));
  EXPECT_EQ(name, "My Font ");  // spaces kept
  ASSERT_TRUE(ReadIniSectionName(in, name));  // CR LF arrives as LF, which is skipped
  EXPECT_EQ(name, "Second");
  EXPECT_FALSE(ReadIniSectionName(in, name));  // end of file

  EXPECT_FALSE(ReadIniSectionName(Input(" [ID]"), name));   // a space is not skipped
  EXPECT_FALSE(ReadIniSectionName(Input("\r[ID]"), name));  // nor a lone CR
  EXPECT_FALSE(ReadIniSectionName(Input("[ID"), name));
  EXPECT_FALSE(ReadIniSectionName(Input("ID]"), name));
}

TEST_F(IniTokenizer, NamesAndKeysHoldAtMost511Characters) {
  std::string text;
  const std::string n511(511, 'n');
  const std::string n512(512, 'n');
  IniInput& in = Input("[" + n511 + "]\n[" + n512 + "]\n[after]" + n511 + "=1\n" + n512 + "=2\nk=3");
  ASSERT_TRUE(ReadIniSectionName(in, text));
  EXPECT_EQ(text, n511);
  EXPECT_FALSE(ReadIniSectionName(in, text));  // read up to its "]"
  ASSERT_TRUE(ReadIniSectionName(in, text));
  EXPECT_EQ(text, "after");
  ASSERT_TRUE(ReadIniKey(in, text));
  EXPECT_EQ(text, n511);
  ASSERT_TRUE(ReadIniValue(in, text));
  EXPECT_FALSE(ReadIniKey(in, text));  // read up to its "="
  ASSERT_TRUE(ReadIniValue(in, text));
  EXPECT_EQ(text, "2");
  ASSERT_TRUE(ReadIniKey(in, text));
  EXPECT_EQ(text, "k");
}

TEST_F(IniTokenizer, KeysDropBlanksAndRunOverLineEnds) {
  std::string key;
  std::string value;
  IniInput& in = Input("  \tSilent\n Mode = 1\r\n;note\nNext=x");
  ASSERT_TRUE(ReadIniKey(in, key));
  EXPECT_EQ(key, "SilentMode");
  ASSERT_TRUE(ReadIniValue(in, value));
  EXPECT_EQ(value, " 1");
  ASSERT_TRUE(ReadIniKey(in, key));
  EXPECT_EQ(key, ";noteNext");  // no comments: the line joins the next key
  ASSERT_TRUE(ReadIniValue(in, value));
  EXPECT_FALSE(ReadIniKey(in, key));
  EXPECT_FALSE(ReadIniKey(Input("no equals sign"), key));

  ASSERT_TRUE(ReadIniKey(Input("\rKey=1"), key));  // a lone CR stays in the key...
  EXPECT_EQ(key, "\rKey");
  EXPECT_STREQ(IniKeyText(key), "Key");  // ...and is left out when keys are matched
}

TEST_F(IniTokenizer, ValuesKeepSpacesAndStopAtTabLineFeedVerticalTab) {
  std::string value;
  for (const char* end : {"\t", "\n", "\v", "\r\n"}) {
    IniInput& in = Input(std::string(" a b \r") + "x" + end + "rest");
    ASSERT_TRUE(ReadIniValue(in, value));
    EXPECT_EQ(value, " a b \rx");  // a CR not before LF is kept
  }
  ASSERT_TRUE(ReadIniValue(Input("\nk=1"), value));  // empty, not failed
  EXPECT_EQ(value, "");
  ASSERT_TRUE(ReadIniValue(Input("last"), value));
  EXPECT_EQ(value, "last");
  EXPECT_FALSE(ReadIniValue(Input(""), value));

  IniInput& in = Input(std::string(600, 'v') + "\nk=1");
  ASSERT_TRUE(ReadIniValue(in, value));
  EXPECT_EQ(value, std::string(510, 'v'));
  ASSERT_TRUE(ReadIniKey(in, value));  // the dropped rest was read
  EXPECT_EQ(value, "k");
}

TEST_F(IniTokenizer, ValueOffsetsAreRawBytes) {
  std::string value;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  IniInput& in = Input("\xEF\xBB\xBFk=val\r\nx=");
  std::string key;
  ASSERT_TRUE(ReadIniKey(in, key));
  ASSERT_TRUE(ReadIniValue(in, value, &start, &end));
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 8u);  // the CR LF is not the value's
  EXPECT_EQ(in.Offset(), 10u);
  ASSERT_TRUE(ReadIniKey(in, key));
  EXPECT_FALSE(ReadIniValue(in, value, &start, &end));
  EXPECT_EQ(start, 12u);
  EXPECT_EQ(end, 12u);
}

TEST_F(IniTokenizer, SectionSearch) {
  std::string key;
  IniInput& in = Input("x=[y\n[Color]\nColor1=a\n[Options]\nSilentMode=1\n[Options]");
  ASSERT_TRUE(FindIniSection(in, "Options"));
  ASSERT_TRUE(ReadIniKey(in, key));
  EXPECT_EQ(key, "SilentMode");
  EXPECT_FALSE(FindIniSection(in, "Color"));  // searches on, not from the start
  in.Rewind();
  // The stray "[" takes everything up to the next "]" as its name, so
  // "[Color]" is swallowed.
  EXPECT_FALSE(FindIniSection(in, "Color"));
  in.Rewind();
  EXPECT_FALSE(FindIniSection(in, "options"));  // case-sensitive
  EXPECT_TRUE(FindIniSection(Input("x=y\n[Color]\n"), "Color"));

  // A name too long for the buffer ends the search.
  EXPECT_FALSE(FindIniSection(Input("[" + std::string(512, 'a') + "]\n[Options]\n"), "Options"));
  EXPECT_TRUE(FindIniSection(Input("[" + std::string(511, 'a') + "]\n[Options]\n"), "Options"));
}

TEST_F(IniTokenizer, ByteOrderMarkIsSkippedAlsoAfterRewind) {
  std::string name;
  IniInput& in = Input("\xEF\xBB\xBF[ID]");
  EXPECT_EQ(in.Offset(), 3u);
  ASSERT_TRUE(ReadIniSectionName(in, name));
  EXPECT_EQ(name, "ID");
  in.Rewind();
  EXPECT_EQ(in.Offset(), 3u);
  ASSERT_TRUE(ReadIniSectionName(in, name));
  // Anything else at the start is the file's own text.
  IniInput& other = Input("\xEF\xBB[ID]");
  EXPECT_EQ(other.Get(), 0xEF);
  EXPECT_EQ(other.Get(), 0xBB);
  EXPECT_EQ(other.Get(), '[');
}

TEST(IniNumber, ReadsAsAtoiWithoutOverflow) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"2", 2},   {" 1", 1},   {"yes", 0},     {"-3", -3}, {"+4", 4},        {"12abc", 12}, {"", 0},
      {"\t7", 7}, {"1 2", 1},  {"- 1", 0},     {"0x10", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"99999999999999999999", INT_MAX},        {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(IniNumber(c.text), c.value) << c.text;
}

}  // namespace
