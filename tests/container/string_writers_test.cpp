/*
 * Checks the bytes that WriteString and WriteWString append to a stream, and that a string too
 * long for the 16-bit length leaves the stream untouched.
 */
#include "container/string_writers.h"

#include <gtest/gtest.h>

#include "test_streams.h"

namespace {

using qdx_test::MessageOf;
using qdx_test::RecordingOutStream;

TEST(StringWriters, LengthPrefixedLittleEndian) {
  RecordingOutStream out;
  WriteString("ab", out);
  WriteString("", out);
  WriteWString(u"A\u20AC", out);
  // The prefix counts units, not bytes: the wide string has length 2 but four data bytes, with
  // 0x20AC stored as AC 20.
  EXPECT_EQ(out.bytes, (std::vector<unsigned char>{2, 0, 'a', 'b', 0, 0, 2, 0, 'A', 0, 0xAC, 0x20}));
}

TEST(StringWriters, LongestStringsFitLongerOnesAreRefused) {
  RecordingOutStream out;
  WriteString(std::string(65535, 'x'), out);
  EXPECT_EQ(out.bytes.size(), 2u + 65535u);
  EXPECT_EQ(out.bytes[0], 0xFF);
  EXPECT_EQ(out.bytes[1], 0xFF);
  WriteWString(std::u16string(65535, u'y'), out);
  // The limit holds for units, so the wide string may bring 131070 data bytes behind its prefix.
  EXPECT_EQ(out.bytes.size(), 2u + 65535u + 2u + 2u * 65535u);

  // A 16-bit length of 0 followed by 65536 bytes would corrupt the stream.
  RecordingOutStream refused;
  EXPECT_EQ(MessageOf([&] { WriteString(std::string(65536, 'x'), refused); }),
            "A string of 65536 units is too long to be stored");
  EXPECT_EQ(MessageOf([&] { WriteWString(std::u16string(70000, u'y'), refused); }),
            "A string of 70000 units is too long to be stored");
  EXPECT_TRUE(refused.bytes.empty());
}

}  // namespace
