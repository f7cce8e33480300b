/*
 * Checks conversion between UTF-16 and UTF-8 in both directions, with valid and malformed input,
 * and then the printf-like formatter with its truncation.
 */
#include "platform/win/unicode.h"

#include <gtest/gtest.h>

#include "platform/win/format_message.h"

namespace {

TEST(Unicode, RoundTripsBmpAndSupplementary) {
  // Covers UTF-8 lengths of one to four bytes; U+1F600 is a surrogate pair in UTF-16. U+FEFF must
  // survive and not be dropped as a byte order mark.
  const std::u16string text = u"A\u00e9\u4e2d\U0001F600\u000D\uFEFF";
  EXPECT_EQ(win::Utf16ToUtf8(text), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\r\xEF\xBB\xBF");
  EXPECT_EQ(win::Utf8ToUtf16(win::Utf16ToUtf8(text)), text);
}

TEST(Unicode, BadInputBecomesReplacementCharacter) {
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(win::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");       // overlong
  // Each bad byte gives its own replacement character, so three bytes become three.
  EXPECT_EQ(win::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(win::Utf8ToUtf16("a\xE4"), u"a\uFFFD");                // truncated
  EXPECT_EQ(win::Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(win::Utf16ToUtf8(u"abcdef", 3), "abc");
}

TEST(FormatMessage, ConversionsAndTruncation) {
  char buf[win::kMessageBufferSize];
  win::FormatMessage(buf, sizeof buf, "%d|%5ld|%lu|%x|%s|%ls|%c|%%|%.2f", -3, 7L, 9UL, 255u, "s",
                     u"w", 'c', 1.5);
  EXPECT_STREQ(buf, "-3|    7|9|ff|s|w|c|%|1.50");
  win::FormatMessage(buf, sizeof buf, "%s|%ls", static_cast<const char*>(nullptr),
                     static_cast<const char16_t*>(nullptr));
  EXPECT_STREQ(buf, "|");
  char small[5];
  // Returns the characters stored, not the 8 that snprintf would report; the fifth byte holds the
  // NUL.
  EXPECT_EQ(win::FormatMessage(small, sizeof small, "%s", "abcdefgh"), 4u);
  EXPECT_STREQ(small, "abcd");
}

}  // namespace
