/*
 * Checks the byte layout that PropertySet writes and what it accepts when reading. Saved and Load
 * pass a set through a MemFile, so a test can compare exact bytes or make a round trip; Stream
 * assembles input by hand for types and damage that saving a normal set would not produce. A saved
 * set is 48 bytes of header and section list, then a section with its size, count, id/offset table
 * and values, which explains the fixed offsets in the tests. Values of unknown type are gathered
 * under kRawPropertiesId and written out again on saving. The last tests feed damaged input and
 * bound the memory a load may take.
 */
#include "container/property_set.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "container/allocation_meter.h"
#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/mem_file.h"
#include "container/shared_value_sets.h"
#include "container/test_streams.h"

namespace {

using Bytes = std::vector<unsigned char>;
using qdx_test::MessageOf;

// The hex escape ends at 'Q' because that is no hex digit; a name starting with A to F would be
// swallowed by it. The error messages show the name without this control character.
const char16_t* const kName = u"\x0005QuillonSummaryInformation";

Bytes Saved(const PropertySet& set) {
  MemFile out;
  set.SaveTo(out);
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

void Load(PropertySet& set, const Bytes& bytes) {
  MemFile in;
  // An empty vector may give a null data pointer, so nothing is written in that case.
  if (!bytes.empty()) in.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // Writing left the position at the end, and LoadFrom reads from the current position.
  in.Seek(0, kSeekBegin);
  set.LoadFrom(in, static_cast<std::uint32_t>(bytes.size()));
}

std::uint32_t U32At(const Bytes& b, std::size_t at) { return GetU32(&b[at]); }

// The terminator is part of the value and the size is in bytes, so "ab" becomes 6 bytes.
Variant Text(const char16_t* s) {
  std::u16string t(s);
  t.push_back(0);
  return Variant::Array(Variant::kWCharArray, t.data(), static_cast<std::uint32_t>(t.size() * 2));
}

TEST(PropertySet, TheExportedSetIs88Bytes) {
  PropertySet set(kName);
  // Set in descending order on purpose: the expected table has 3000 (0x0BB8) ahead of 3001.
  set.Set(Property(3001, Variant(static_cast<std::uint16_t>(1))));
  set.Set(Property(3000, Variant(static_cast<std::uint16_t>(1))));
  const Bytes b = Saved(set);
  // 28 + 20 bytes come before the section. The section is 8 + 2 * 8 + 2 * 8 = 40 bytes, 88 in all,
  // and the offsets 24 and 32 count from its start, not from the start of the stream.
  const Bytes expected = {
      0xFE, 0xFF, 0, 0, 4, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // header
      0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0,                       // section list
      40,   0,    0, 0, 2, 0, 0, 0,                                                             // size, count
      0xB8, 0x0B, 0, 0, 24, 0, 0, 0, 0xB9, 0x0B, 0, 0, 32, 0, 0, 0,                             // id/offset pairs
      18,   0,    0, 0, 1, 0, 0, 0, 18, 0, 0, 0, 1, 0, 0, 0};                                   // two VT_UI2 1
  EXPECT_EQ(b, expected);
}

TEST(PropertySet, EmptySetSetAndOrder) {
  PropertySet set(kName);
  Bytes b = Saved(set);
  // 48 bytes of header and section list, then a section of just size (8) and count (0).
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(U32At(b, 48), 8u);
  EXPECT_EQ(U32At(b, 52), 0u);

  set.Set(Property(7, Variant(std::int32_t{5})));
  set.Set(Property(2, Variant(std::int32_t{6})));
  // Setting an id that is already there replaces its value, so the count stays 2.
  set.Set(Property(7, Variant(std::int32_t{9})));
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.At(0).id, 2u);
  EXPECT_EQ(set.At(1).value.AsInteger(), 9);
  EXPECT_EQ(set.Get(7)->value.AsInteger(), 9);
  EXPECT_EQ(set.Get(3), nullptr);
  b = Saved(set);
  EXPECT_EQ(U32At(b, 56), 2u);  // ascending ids whatever the order of Set
  EXPECT_EQ(U32At(b, 64), 7u);
}

TEST(PropertySet, ValueEncodings) {
  PropertySet set(kName);
  set.Set(Property(0, Variant(std::uint32_t{3})));  // dictionary: a bare number
  set.Set(Property(2, Text(u"ab")));
  set.Set(Property(3, Variant()));
  set.Set(Property(4, Variant(true)));
  const Bytes b = Saved(set);
  const std::uint32_t s = 48;
  // Gives the absolute position of value i. Its offset field is the second half of table entry i
  // and counts from the section start, so s is added: with four entries, value 0 is at 48 + 8 + 32
  // = 88.
  auto value = [&](int i) { return s + U32At(b, s + 8 + 8 * static_cast<std::size_t>(i) + 4); };
  EXPECT_EQ(U32At(b, value(0)), 3u);
  // Four bytes in all, so id 0 is written without a type tag; other values put a 4-byte tag first.
  EXPECT_EQ(value(1) - value(0), 4u);
  // VT_LPWSTR: length 6 in bytes, the 6 bytes, 2 zero bytes of padding.
  const Bytes text(b.begin() + value(1), b.begin() + value(1) + 16);
  EXPECT_EQ(text, (Bytes{31, 0, 0, 0, 6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0}));
  EXPECT_EQ(value(2) - value(1), 16u);
  EXPECT_EQ(U32At(b, value(2)), 0u);  // the empty tag: VT_EMPTY, no value
  EXPECT_EQ(value(3) - value(2), 4u);
  // VT_BOOL in one byte, padded.
  EXPECT_EQ(Bytes(b.begin() + value(3), b.end()), (Bytes{11, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(PropertySet, SavedValuesLoadBack) {
  PropertySet set(kName);
  const std::string chars = "xyz";
  // The numbers are picked so that a wrong width or sign on loading shows: -2 in 16 bits, 65535
  // unsigned, and 0xFFFFFFF0, which would be -16 if read as signed.
  set.Set(Property(1, Variant(std::int16_t{-2})));
  set.Set(Property(2, Variant(std::int32_t{-70000})));
  set.Set(Property(3, Variant(1.5f)));
  set.Set(Property(4, Variant(2.25)));
  set.Set(Property(5, Variant(true)));
  set.Set(Property(6, Variant('q')));
  set.Set(Property(7, Variant(static_cast<std::uint16_t>(65535))));
  set.Set(Property(8, Variant(std::uint32_t{0xFFFFFFF0u})));
  // The size 4 takes in the terminator after "xyz".
  set.Set(Property(9, Variant::Array(Variant::kCharArray, chars.c_str(), 4)));
  set.Set(Property(10, Text(u"wide")));
  PropertySet back(kName);
  Load(back, Saved(set));
  ASSERT_EQ(back.Count(), set.Count());
  for (std::uint32_t i = 0; i < set.Count(); ++i) {
    EXPECT_EQ(back.At(i).id, set.At(i).id);
    EXPECT_TRUE(back.At(i).value == set.At(i).value) << "id " << set.At(i).id;
  }
}

TEST(PropertySet, LoadsTheExportedSet) {
  PropertySet set(kName);
  set.Set(Property(3001, Variant(static_cast<std::uint16_t>(1))));
  set.Set(Property(3000, Variant(static_cast<std::uint16_t>(1))));
  PropertySet back(kName);
  back.Set(Property(5, Variant(true)));  // replaced by the load
  Load(back, Saved(set));
  EXPECT_EQ(back.Count(), 2u);
  EXPECT_EQ(back.Get(3000)->value.GetTag(), Variant::kUShort);
  EXPECT_EQ(back.Get(3001)->value.AsInteger(), 1);
  // The raw property appears only when a load met something it had to collect.
  EXPECT_EQ(back.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId)), nullptr);
  PropertySet empty(kName);
  // Loading an empty set clears the target instead of merging into it.
  Load(back, Saved(empty));
  EXPECT_EQ(back.Count(), 0u);
}

// A stream of hand-made properties: {id, VT, value bytes}.
Bytes Stream(const std::vector<std::pair<std::uint32_t, Bytes>>& props) {
  // The first 48 bytes up to the section; just the fields set below differ from zero, the last
  // being the section's position, 48.
  Bytes b(48, 0);
  PutU16(&b[0], 0xFFFE);
  PutU32(&b[4], 0x00020004);
  PutU32(&b[24], 1);
  PutU32(&b[44], 48);
  Bytes table, values;
  // Offset of the first value from the section start: size, count and 8 bytes for each table
  // entry, so 16 with one property.
  const std::size_t head = 8 + 8 * props.size();
  for (const auto& [id, v] : props) {
    unsigned char w[8];
    PutU32(w, id);
    PutU32(w + 4, static_cast<std::uint32_t>(head + values.size()));
    table.insert(table.end(), w, w + 8);
    // Values are joined without padding, so a caller that wants 4-byte alignment has to pad its
    // own bytes.
    values.insert(values.end(), v.begin(), v.end());
  }
  Bytes section(8);
  PutU32(&section[0], static_cast<std::uint32_t>(head + values.size()));
  PutU32(&section[4], static_cast<std::uint32_t>(props.size()));
  b.insert(b.end(), section.begin(), section.end());
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), values.begin(), values.end());
  return b;
}

TEST(PropertySet, UnknownTypesAreCollected) {
  PropertySet set(kName);
  Load(set, Stream({{9, {64, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}}}));
  const Property* raw = set.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->value.GetTag(), Variant::kULongArray);
  const Bytes block(raw->value.GetData(), raw->value.GetData() + raw->value.GetByteSize());
  // A count of 1, then the record: id 9, type 64, two further bytes, length 8 and the data. That
  // is 26 bytes, and two zeros bring the array to a multiple of four.
  EXPECT_EQ(block, (Bytes{1, 0, 0, 0, 9, 0, 0, 0, 64, 0, 0, 0, 0x25, 0x04, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
  EXPECT_EQ(set.Count(), 1u);

  // VT_NULL: id, 0 and an empty Variant; its bytes are not read.
  Load(set, Stream({{4, {1, 0, 0, 0}}, {4, {3, 0, 0, 0, 7, 0, 0, 0}}, {4, {3, 0, 0, 0, 8, 0, 0, 0}}}));
  EXPECT_EQ(set.Get(4)->value.AsInteger(), 8);  // the later of two equal ids
  raw = set.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(Bytes(raw->value.GetData(), raw->value.GetData() + raw->value.GetByteSize()),
            (Bytes{1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PropertySet, CollectedPropertiesAreSavedFirstAndCountedAsWritten) {
  PropertySet set(kName);
  Load(set, Stream({{9, {64, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}}, {3, {71, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0, 0}}}));
  set.Set(Property(2, Variant(std::int32_t{5})));
  const Bytes b = Saved(set);
  // Two collected records and property 2; the raw property that carries the records is not an
  // entry itself.
  EXPECT_EQ(U32At(b, 52), 3u);
  // The records keep the order they were loaded in, 9 before 3, and are not sorted in with the
  // ordinary ids.
  EXPECT_EQ(U32At(b, 56), 9u);  // the raw records first, in their order
  EXPECT_EQ(U32At(b, 64), 3u);
  EXPECT_EQ(U32At(b, 72), 2u);
  PropertySet back(kName);
  Load(back, b);
  EXPECT_EQ(back.Get(2)->value.AsInteger(), 5);
  EXPECT_TRUE(back.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId))->value ==
              set.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId))->value);

  // A raw property that announces 3 records but holds one: 2 entries, not 4.
  Bytes block = {3, 0, 0, 0, 9, 0, 0, 0, 64, 0, 0, 0, 0x25, 0x04, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  PropertySet damaged(kName);
  damaged.Set(Property(PropertySet::kRawPropertiesId,
                       Variant::Array(Variant::kULongArray, block.data(), static_cast<std::uint32_t>(block.size()))));
  damaged.Set(Property(2, Variant(std::int32_t{5})));
  const Bytes d = Saved(damaged);
  // One record really present plus property 2. The count has to match the table as written, or a
  // reader would look for entries that do not exist.
  EXPECT_EQ(U32At(d, 52), 2u);
  // The size field covers the section alone, so the 48 bytes before it are added.
  EXPECT_EQ(U32At(d, 48) + 48, d.size());
  PropertySet reread(kName);
  Load(reread, d);  // every announced entry is there to read
  EXPECT_EQ(reread.Get(2)->value.AsInteger(), 5);

  // A raw property of another type adds no entry (and announces none).
  PropertySet other(kName);
  other.Set(Property(PropertySet::kRawPropertiesId, Variant(std::int32_t{1})));
  other.Set(Property(2, Variant(std::int32_t{5})));
  const Bytes o = Saved(other);
  EXPECT_EQ(U32At(o, 52), 1u);
  // Header, size and count, one table entry, and one value of tag plus number: 72 bytes.
  EXPECT_EQ(o.size(), 48u + 8 + 8 + 8);
}

TEST(PropertySet, ShortOrOversizedStreamsThrow) {
  const std::string text = "Can not read the stream QuillonSummaryInformation";
  PropertySet set(kName);
  // One byte short of the 28-byte header.
  EXPECT_EQ(MessageOf([&] { Load(set, Bytes(27, 0)); }), text);
  Bytes good = Stream({{2, {3, 0, 0, 0, 7, 0, 0, 0}}});
  // The section still announces its full size, but the value's last byte is missing.
  EXPECT_EQ(MessageOf([&] { Load(set, Bytes(good.begin(), good.end() - 1)); }), text);
  // Counted lengths beyond the stream are refused before anything is allocated.
  for (std::uint32_t vt : {30u, 31u}) {
    // Each length claims 0xFFFFFFF0 bytes where none follow.
    EXPECT_EQ(MessageOf([&] { Load(set, Stream({{2, {static_cast<unsigned char>(vt), 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}}})); }),
              text);
  }
  EXPECT_EQ(MessageOf([&] { Load(set, Stream({{2, {71, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF}}})); }), text);
  // A property count far beyond the stream ends at the first missing pair.
  Bytes many = Stream({});
  // Offset 52 is the property count; this stream ends at 56, so not even the first pair is there.
  PutU32(&many[52], 0xFFFFFFFFu);
  EXPECT_EQ(MessageOf([&] { Load(set, many); }), text);
  // An odd VT_LPWSTR length: the last byte is dropped.
  Load(set, Stream({{2, {31, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'x', 0}}}));
  // Length 3 holds one whole UTF-16 unit, 'a', which leaves 2 bytes.
  EXPECT_EQ(set.Get(2)->value.GetByteSize(), 2u);
}

// Every entry of the table may name one value; the copies are held to the
// stream's size, so such a set is refused cheaply and a sound one still loads.
TEST(PropertySet, EntriesSharingOneValueAreRefusedWithinABudget) {
  // Copying the shared value for every entry would need about 256 MB in the first case and 1 GB in
  // the second, so a loader that does so runs into this 64 MB limit.
  constexpr std::size_t kLimit = 64u << 20;
  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {{"4096 ids at one 64 KB VT_LPSTR", qdx_test::SharedTextSet()},
                        {"16384 ids at one 64 KB VT_CF", qdx_test::SharedClipboardSet()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled before the meter starts, so the input's own memory is not charged to the load.
    MemFile in;
    in.Write(c.stream.data(), static_cast<std::uint32_t>(c.stream.size()));
    in.Seek(0, kSeekBegin);
    PropertySet set(kName);
    std::string message;
    std::size_t taken = 0;
    bool refused = false;
    {
      qdx_test::AllocationMeter meter(kLimit);
      try {
        set.LoadFrom(in, static_cast<std::uint32_t>(c.stream.size()));
      } catch (const FilterException& e) {
        // An allocation failure is not fatal here: the checks below then report it through the
        // refused flag and the empty message.
        message = e.Message();
      } catch (const std::bad_alloc&) {
      }
      // Read while the meter is still alive; it ends with this block, before the checks run.
      taken = meter.Bytes();
      refused = meter.Refused();
    }
    EXPECT_FALSE(refused) << "the loader asked for more than " << kLimit << " bytes";
    // Too many copies give a different message from a stream that is merely short.
    EXPECT_EQ(message, "The code file is corrupt");
    // The allowance grows with the input, so the bound holds for either case whatever its size.
    EXPECT_LT(taken, 8 * c.stream.size()) << taken << " bytes for a stream of " << c.stream.size();
  }
  // Values that fill the stream, each stored once, all load.
  const Bytes text(60000, 'x');
  // 0xEA60 is 60000, the length of the text; with tag and length the value takes 60008 bytes, a
  // multiple of four.
  Bytes lpstr = {30, 0, 0, 0, 0x60, 0xEA, 0, 0};
  lpstr.insert(lpstr.end(), text.begin(), text.end());
  Bytes clip = {71, 0, 0, 0, 0x60, 0xEA, 0, 0};
  clip.insert(clip.end(), text.begin(), text.end());
  PropertySet set(kName);
  // Two entries hold equal text, but each has its own bytes in the stream, so the copies stay
  // within the stream's size.
  Load(set, Stream({{2, lpstr}, {3, clip}, {4, lpstr}}));
  EXPECT_EQ(set.Get(2)->value.GetByteSize(), 60000u);
  EXPECT_EQ(set.Get(4)->value.GetByteSize(), 60000u);
  // Type 71 is not decoded, so the clip value ends up among the raw properties.
  EXPECT_NE(set.Get(static_cast<std::int32_t>(PropertySet::kRawPropertiesId)), nullptr);
}

}  // namespace
