/*
 * Pins down how a Variant is stored and read back: a two-byte header, for arrays a four-byte count
 * of data bytes, then the data, all low byte first. Values go out through Write to a recording
 * stream or a MemFile and come back through Read, from whole, slow, truncated and damaged sources.
 * A failed Read returns false, whereas writing or building a Variant with an unfit tag throws a
 * FilterException. The last tests cover conversions and the ownership of array data.
 */
#include "container/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "container/mem_file.h"
#include "test_streams.h"

namespace {

using qdx_test::MessageOf;
using qdx_test::RecordingOutStream;
using qdx_test::VectorInStream;

using Bytes = std::vector<unsigned char>;

// Gathers all that Write sends into one vector, so the tests compare bytes and not how the calls
// are split.
Bytes Stored(const Variant& v) {
  RecordingOutStream out;
  v.Write(out);
  return out.bytes;
}

TEST(Variant, StoredForms) {
  // The header is the tag plus 1024 times the element size: 0x0832 is tag 0x32 with two-byte
  // elements. The bit 0x04 in the tag marks an array, so the single character 0x31 becomes 0x35 as
  // an array.
  EXPECT_EQ(Stored(Variant(static_cast<std::uint16_t>(1))), (Bytes{0x32, 0x08, 0x01, 0x00}));
  EXPECT_EQ(Stored(Variant()), (Bytes{0x00, 0x00}));
  const char16_t text[] = u"hi";  // two units and the terminator: 6 bytes
  EXPECT_EQ(Stored(Variant::Array(Variant::kWCharArray, text, 6)),
            (Bytes{0x35, 0x08, 0x06, 0x00, 0x00, 0x00, 'h', 0, 'i', 0, 0, 0}));
  EXPECT_EQ(Stored(Variant(static_cast<std::int32_t>(-2))), (Bytes{0x22, 0x10, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Stored(Variant(1.0)), (Bytes{0x23, 0x20, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(Stored(Variant(u'\u20AC')), (Bytes{0x31, 0x08, 0xAC, 0x20}));
  // An empty array still stores its four size bytes, and a null pointer is accepted with size 0.
  EXPECT_EQ(Stored(Variant::Array(Variant::kLongArray, nullptr, 0)), (Bytes{0x26, 0x10, 0, 0, 0, 0}));
}

TEST(Variant, EveryTagRoundTrips) {
  const std::int32_t longs[] = {1, -1, 0x7FFFFFFF};
  const double doubles[] = {0.5, -1e300};
  const float floats[] = {1.5f};
  const std::int16_t shorts[] = {-3, 7};
  const std::uint16_t ushorts[] = {0xFFFF};
  const std::uint32_t ulongs[] = {0xFFFFFFFFu, 5};
  const bool bools[] = {true, false, true};
  const char chars[] = "text";
  const char16_t wide[] = u"w\u00e9";
  const Variant values[] = {
      Variant(),
      Variant(true),
      Variant('x'),
      Variant(u'\u4e2d'),
      Variant(static_cast<std::int16_t>(-12345)),
      Variant(static_cast<std::int32_t>(-123456789)),
      Variant(static_cast<std::uint16_t>(65535)),
      Variant(0xDEADBEEFu),
      Variant(3.25f),
      Variant(-2.5e-300),
      Variant::Array(Variant::kBoolArray, bools, sizeof bools),
      Variant::Array(Variant::kCharArray, chars, sizeof chars),
      Variant::Array(Variant::kWCharArray, wide, sizeof wide),
      Variant::Array(Variant::kShortArray, shorts, sizeof shorts),
      Variant::Array(Variant::kLongArray, longs, sizeof longs),
      Variant::Array(Variant::kUShortArray, ushorts, sizeof ushorts),
      Variant::Array(Variant::kULongArray, ulongs, sizeof ulongs),
      Variant::Array(Variant::kFloatArray, floats, sizeof floats),
      Variant::Array(Variant::kDoubleArray, doubles, sizeof doubles),
      Variant::Array(Variant::kCharArray, nullptr, 0),
  };
  MemFile file;
  for (const Variant& v : values) v.Write(file);
  // The values were written at the same position that Read uses, so it has to go back to the start
  // first.
  file.Seek(0, kSeekBegin);
  for (const Variant& v : values) {
    // Starting from a long of 99 shows that Read replaces an earlier tag and value, also when the
    // stored Variant is empty.
    Variant back(static_cast<std::int32_t>(99));
    ASSERT_TRUE(back.Read(file)) << std::hex << v.GetTag();
    EXPECT_TRUE(back == v) << std::hex << v.GetTag();
    EXPECT_EQ(back.GetHeader(), v.GetHeader());
  }
  Variant past;
  EXPECT_FALSE(past.Read(file));  // nothing left
  // Index 14 is the kLongArray and 12 the kWCharArray; an entry inserted before them shifts both
  // numbers.
  EXPECT_EQ(values[14].GetElementSize(), 4u);
  EXPECT_EQ(values[12].GetElementSize(), 2u);
}

TEST(Variant, ReadsFromASourceThatDeliversOneByteAtATime) {
  const char16_t wide[] = u"abc";
  MemFile file;
  Variant::Array(Variant::kWCharArray, wide, sizeof wide).Write(file);
  Variant(2.0).Write(file);
  // With a piece of 1 even the two-byte header takes two calls, so a short count from the source
  // must not be taken for its end.
  VectorInStream in(Bytes(file.GetData(), file.GetData() + file.GetSize()), 1);
  Variant a;
  Variant b;
  ASSERT_TRUE(a.Read(in));
  ASSERT_TRUE(b.Read(in));
  // The stored array includes its terminator, which is what ends the string here.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(a.GetData())), u"abc");
  EXPECT_EQ(b.AsDouble(), 2.0);
}

TEST(Variant, DamagedHeaders) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t consumed;  // bytes the read takes before it gives up
  } const cases[] = {
      {"no header", {}, 0},
      {"half a header", {0x22}, 1},
      {"tag 20", {0x14, 0x00, 1, 2, 3, 4}, 2},
      {"tag 100", {0x64, 0x10, 1, 2, 3, 4}, 2},
      {"array bit on the empty tag", {0x04, 0x00, 0, 0, 0, 0}, 2},
      {"long with element size 2", {0x22, 0x08, 1, 2, 3, 4, 9}, 6},
      {"empty with element size 1", {0x00, 0x04, 7}, 2},
      {"short value", {0x23, 0x20, 1, 2, 3}, 5},
      {"short array size", {0x25, 0x04, 3, 0, 0}, 5},
      {"short array data", {0x25, 0x04, 5, 0, 0, 0, 'a', 'b'}, 8},
  };
  // The consumed count shows where Read stops. An unknown tag ends it after the two header bytes,
  // but the long with element size 2 is read in full, 2 + 4 bytes, before it is refused, and the 9
  // stays in the source.
  for (const Case& c : cases) {
    VectorInStream in(c.bytes);
    Variant v(1.0);
    EXPECT_FALSE(v.Read(in)) << c.what;
    EXPECT_EQ(in.consumed(), c.consumed) << c.what;
  }
  // what was read stays: header set, data as far as it came
  VectorInStream in({0x25, 0x04, 5, 0, 0, 0, 'a', 'b'});
  Variant v;
  ASSERT_FALSE(v.Read(in));
  EXPECT_EQ(v.GetTag(), Variant::kCharArray);
  EXPECT_EQ(v.GetByteSize(), 2u);
  EXPECT_EQ(std::memcmp(v.GetData(), "ab", 2), 0);
}

TEST(Variant, HugeDamagedArraySizeAllocatesOnlyWhatArrives) {
  // A size of 4 GiB - 1 with ten bytes behind it. Reading it in one piece
  // would need a buffer of the whole claimed size first.
  Bytes bytes = {0x25, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
  bytes.insert(bytes.end(), 10, 'z');
  VectorInStream in(bytes);
  Variant v;
  EXPECT_FALSE(v.Read(in));
  EXPECT_EQ(v.GetByteSize(), 10u);
  // Requests of at most 64 KiB let the buffer grow with the data that comes, not with the size the
  // header claims.
  EXPECT_LE(in.max_request, 64u * 1024u);
}

TEST(Variant, Conversions) {
  // An unsigned long keeps its 32 bits, so 0xFFFFFFFF turns into -1, while 16-bit values are
  // widened by their own sign. Integers and floating values aren't converted into each other: the
  // result is 0, so a caller has to look at the tag to tell that from a real 0.
  EXPECT_EQ(Variant(0xFFFFFFFFu).AsInteger(), -1);
  EXPECT_EQ(Variant(static_cast<std::int16_t>(-2)).AsInteger(), -2);
  EXPECT_EQ(Variant(static_cast<std::uint16_t>(0xFFFF)).AsInteger(), 0xFFFF);
  EXPECT_EQ(Variant(static_cast<std::int32_t>(7)).AsDouble(), 0.0);
  EXPECT_EQ(Variant(1.5f).AsDouble(), 1.5);
  EXPECT_EQ(Variant(1.5).AsInteger(), 0);
  EXPECT_EQ(Variant('c').AsInteger(), 0);
}

TEST(Variant, AssignCopiesDeeplyAndClearKeepsTheTag) {
  const char chars[] = "abc";
  Variant a = Variant::Array(Variant::kCharArray, chars, 4);
  // Assigning to itself has to keep the four bytes; releasing the old data before copying would
  // lose them.
  a.Assign(a);
  EXPECT_EQ(a.GetByteSize(), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(a.GetData()), "abc");
  Variant b(a);
  Variant c;
  c = a;
  ASSERT_NE(b.GetData(), a.GetData());
  // Each copy owns its buffer, so giving b a new one leaves the text in a as it was.
  b.AllocateData(2);
  EXPECT_STREQ(reinterpret_cast<const char*>(a.GetData()), "abc");
  EXPECT_TRUE(c == a);
  c.Clear();
  EXPECT_EQ(c.GetTag(), Variant::kCharArray);
  EXPECT_EQ(c.GetByteSize(), 0u);
  // The tag outlives Clear, so the header is still valid and the Variant is stored as an array of
  // size 0.
  EXPECT_EQ(Stored(c), (Bytes{0x25, 0x04, 0, 0, 0, 0}));
  Variant d(static_cast<std::int32_t>(5));
  d = a;
  EXPECT_TRUE(d == a);
  d = Variant(2.0);
  // The byte size covers array data alone: the double that replaced the array reports 0, not 8.
  EXPECT_EQ(d.GetByteSize(), 0u);
  EXPECT_EQ(d.AsDouble(), 2.0);
}

TEST(Variant, UnknownTagIsNotWritten) {
  Variant v;
  v.SetHeader(0x0414);  // tag 20, as a damaged read leaves it
  RecordingOutStream out;
  EXPECT_EQ(MessageOf([&] { v.Write(out); }), "Variant of unknown type 20");
  // The tag is checked before the header goes out, so a refused Variant leaves no half record
  // behind.
  EXPECT_TRUE(out.bytes.empty());
  // Array refuses the tag of a single value: kLong is 0x22, the 34 in the message, and lacks the
  // array bit.
  EXPECT_EQ(MessageOf([] { Variant::Array(Variant::kLong, nullptr, 0); }), "Variant of unknown type 34");
}

}  // namespace
