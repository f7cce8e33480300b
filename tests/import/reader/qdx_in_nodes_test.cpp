/*
 * Checks the reader's folders, bundles and streams against containers made in two ways: by the
 * writer for round trips, and byte by byte with WriteRaw for short, mistyped or missing data. A
 * raw stream is a two-byte type code, low byte first, followed by its values, and a bundle is a
 * folder whose streams are the columns of its records. Many tests read the same data by two routes
 * and require equal values, some also equal byte counts. Opened supplies the root folder and a
 * weak pointer to the reader, which gives the byte counter and shows when the reader is gone.
 */
#include "import/reader/qdx_in_nodes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "import/reader/qdx_in_records.h"
#include "import/reader/qdx_reader_test_support.h"

namespace {

using cftest::Bytes;
using qdxreadtest::InBundleFn;
using qdxreadtest::InFolderFn;
using qdxreadtest::InStreamFn;
using qdxreadtest::Opened;
using qdxreadtest::ReadValues;
using qdxreadtest::WriteRaw;
using qdxtest::WriteTree;
using qdxtest::WriteValues;

TEST(QDX_InNodes, EveryElementTypeRoundTrips) {
  cftest::ContainerFile file;
  const std::vector<std::int16_t> shorts = {-32768, 0, 32767};
  // 0xD800 is half of a surrogate pair; it has to come back as it is, because these are plain
  // 16-bit units and not text to be validated.
  const std::vector<std::uint16_t> units = {0, 0xD800, 0xFFFF};
  const std::vector<std::int32_t> longs = {-1, 0, 0x7FFFFFFF};
  const std::vector<std::uint32_t> ulongs = {0xFFFFFFFFu, 1};
  const std::vector<float> floats = {1.5f, -0.0f};
  const std::vector<double> doubles = {3.141592653589793, 1e300};
  const std::vector<std::string> strings = {"", "ab", std::string(300, 'z')};
  // A wide string is stored with a 16-bit count of units before it, so 65535 units is the longest
  // that the count can express.
  const std::vector<std::u16string> wide = {u"", u"abc", std::u16string(300, u'\x4E2D'), std::u16string(65535, u'w')};
  // The array variant takes raw bytes and their length: eight bytes make two longs, 1 and 2. The
  // length is needed because the literal contains zeros.
  const std::vector<Variant> variants = {Variant(static_cast<std::int32_t>(-5)), Variant(2.5),
                                         Variant::Array(Variant::kLongArray, "\1\0\0\0\2\0\0\0", 8)};
  WriteTree(file, [&](QDX_OutFolder& root) {
    WriteValues<bool>(root, "bool", {true, false, true});
    WriteValues<char>(root, "char", {'x', '\x80'});
    WriteValues<unsigned char>(root, "uchar", {0, 255});
    WriteValues(root, "short", shorts);
    WriteValues(root, "ushort", units);
    WriteValues(root, "long", longs);
    WriteValues(root, "ulong", ulongs);
    WriteValues(root, "float", floats);
    WriteValues(root, "double", doubles);
    WriteValues(root, "string", strings);
    WriteValues(root, "wstring", wide);
    WriteValues(root, "variant", variants);
  });
  Opened in(file.Path());
  ASSERT_TRUE(in.root);
  EXPECT_EQ(ReadValues<bool>(*in.root, "bool"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(ReadValues<char>(*in.root, "char"), (std::vector<char>{'x', '\x80'}));
  EXPECT_EQ(ReadValues<unsigned char>(*in.root, "uchar"), (std::vector<unsigned char>{0, 255}));
  EXPECT_EQ(ReadValues<std::int16_t>(*in.root, "short"), shorts);
  EXPECT_EQ(ReadValues<std::uint16_t>(*in.root, "ushort"), units);
  EXPECT_EQ(ReadValues<std::int32_t>(*in.root, "long"), longs);
  EXPECT_EQ(ReadValues<std::uint32_t>(*in.root, "ulong"), ulongs);
  EXPECT_EQ(ReadValues<float>(*in.root, "float"), floats);
  EXPECT_EQ(ReadValues<double>(*in.root, "double"), doubles);
  EXPECT_EQ(ReadValues<std::string>(*in.root, "string"), strings);
  EXPECT_EQ(ReadValues<std::u16string>(*in.root, "wstring"), wide);
  EXPECT_EQ(ReadValues<Variant>(*in.root, "variant"), variants);
}

// Columns longer than a stream's read-ahead, their values straddling its
// pieces: one value a read gives what one read of them all gives, and the
// reader counts the same bytes either way.
template <typename T>
void ExpectOneByOneAsWhole(QDX_InFolder2& root, const Opened& in, const char* name, const std::vector<T>& written) {
  SCOPED_TRACE(name);
  // The counter runs on for the reader's whole life, so each route's share is a difference: the
  // first is what single reads add to this value, the second is what remains after taking both
  // away from the final total.
  const std::uint64_t before = in.weakReader.lock()->StreamBytes();
  const std::vector<T> single = ReadValues<T>(root, name);
  const std::uint64_t singleBytes = in.weakReader.lock()->StreamBytes() - before;
  ReferredPtr<QDX_InStream2> stream;
  root.OpenValueStream(stream, typeid(T), name, 0);
  ASSERT_TRUE(stream);
  // Eight spare elements let a read that returns too many show up in n instead of running over the
  // end. A plain array is used because std::vector<bool> packs its bits and has no bool buffer to
  // read into.
  std::unique_ptr<T[]> all(new T[written.size() + 8]);
  const std::uint32_t n =
      dynamic_cast<QDX_In<T>&>(*stream).Read(all.get(), static_cast<std::uint32_t>(written.size() + 8));
  // The stream is let go before the counter is looked at, so anything its release might add is
  // included in the comparison.
  stream = ReferredPtr<QDX_InStream2>();
  const std::uint64_t wholeBytes = in.weakReader.lock()->StreamBytes() - before - singleBytes;
  EXPECT_EQ(single, written);
  EXPECT_EQ(std::vector<T>(all.get(), all.get() + n), written);
  EXPECT_EQ(singleBytes, wholeBytes);
}

// The type code puts the first value at offset 2, so a piece ending at a multiple of 8 cuts a
// double in two: at offset 512, double number 63 covers bytes 506 to 513. The longs are cut in the
// same way at multiples of 4.
TEST(QDX_InNodes, ValuesOneByOneAcrossTheReadAhead) {
  cftest::ContainerFile file;
  std::vector<bool> bools;
  std::vector<std::int16_t> shorts;
  std::vector<std::int32_t> longs;
  std::vector<double> doubles;
  for (int i = 0; i < 1500; ++i) bools.push_back(i % 3 == 0);
  // Runs from -20000 to 1000 * 37 - 20000 = 17000, so each value fits a signed 16-bit integer.
  for (int i = 0; i < 1001; ++i) shorts.push_back(static_cast<std::int16_t>(i * 37 - 20000));
  // The product is taken unsigned, where passing 32 bits wraps; the same overflow in a signed type
  // would be undefined.
  for (int i = 0; i < 701; ++i) longs.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 2654435761u));
  for (int i = 0; i < 301; ++i) doubles.push_back(i * 0.1 - 7.0);
  WriteTree(file, [&](QDX_OutFolder& root) {
    WriteValues(root, "bool", bools);
    WriteValues(root, "short", shorts);
    WriteValues(root, "long", longs);
    WriteValues(root, "double", doubles);
  });
  Opened in(file.Path());
  ASSERT_TRUE(in.root);
  ExpectOneByOneAsWhole(*in.root, in, "bool", bools);
  ExpectOneByOneAsWhole(*in.root, in, "short", shorts);
  ExpectOneByOneAsWhole(*in.root, in, "long", longs);
  ExpectOneByOneAsWhole(*in.root, in, "double", doubles);
}

TEST(QDX_InNodes, AbsentMismatchedAndDamagedStreamsAreNull) {
  cftest::ContainerFile file;
  // The empty path is the root folder. "one" is too short to hold a type code, "wide" is a
  // wide-string stream with one empty string, and "raw" has code 0 followed by three bytes.
  WriteRaw(file, {{"", {{"one", {6}}, {"code13", {13, 0}}, {"wide", {11, 0, 0, 0}}, {"raw", {0, 0, 1, 2, 3}}}},
                  {"Sub/", {}}});
  Opened in(file.Path());
  struct Case {
    const char* name;
    const std::type_info& type;
    bool found;
  };
  // A stream is found when its stored type is the one asked for. "wide" shows both sides: null
  // when asked for as a long, found when asked for as a wide string.
  const Case cases[] = {
      {"missing", typeid(std::int32_t), false}, {"one", typeid(void), false},
      {"code13", typeid(void), false},          {"wide", typeid(std::int32_t), false},
      {"wide", typeid(std::u16string), true},   {"raw", typeid(void), true},
  };
  // Opening and processing must agree on every case, and a stream that is not found must leave the
  // processor uncalled.
  for (const Case& c : cases) {
    ReferredPtr<QDX_InStream2> s;
    in.root->OpenValueStream(s, c.type, c.name, 0);
    EXPECT_EQ(static_cast<bool>(s), c.found) << c.name;
    InStreamFn p([](QDX_InStream&) {});
    EXPECT_EQ(in.root->ProcessStream(p, c.type, c.name, 0), c.found) << c.name;
    EXPECT_EQ(p.calls, c.found ? 1 : 0);
  }
  InFolderFn never([](QDX_InFolder&) {});
  EXPECT_FALSE(in.root->ProcessSubFolder(never, "Nope/", 0));
  EXPECT_EQ(never.calls, 0);
  // A folder with nothing in it still exists, so it is processed, unlike "Nope/".
  EXPECT_TRUE(in.root->ProcessSubFolder(never, "Sub/", 0));
  ReferredPtr<QDX_InStream2> raw;
  in.root->OpenValueStream(raw, typeid(void), "raw", 0);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->ElementType(), typeid(void));
  unsigned char bytes[8] = {};
  // For untyped data the count is in bytes: eight are asked for and the three after the type code
  // are returned.
  EXPECT_EQ(dynamic_cast<QDX_In<void>&>(*raw).Read(bytes, 8), 3u);
}

TEST(QDX_InNodes, ShortStreamsReadWholeElementsOnly) {
  cftest::ContainerFile file;
  // "long" has ten bytes after its code: two whole values and two bytes over. "wide" holds "abc"
  // and then a string of length 0. The second string of "cut" announces five units but has one.
  WriteRaw(file, {{"",
                   {{"long", {6, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}},
                    {"wide", {11, 0, 3, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
                    {"cut", {11, 0, 1, 0, 'a', 0, 5, 0, 'b', 0}},
                    {"bools", {1, 0, 2, 0, 0xFF}}}}});
  Opened in(file.Path());
  ReferredPtr<QDX_InStream2> s;
  in.root->OpenValueStream(s, typeid(std::int32_t), "long", 0);
  std::int32_t v[3] = {};
  EXPECT_EQ(dynamic_cast<QDX_In<std::int32_t>&>(*s).Read(v, 3), 2u);
  EXPECT_EQ(v[1], 2);
  // Asking for no elements gives 0 and is no failure, even with bytes left in the stream.
  EXPECT_EQ(dynamic_cast<QDX_In<std::int32_t>&>(*s).Read(v, 0), 0u);
  in.root->OpenValueStream(s, typeid(std::u16string), "wide", 0);
  std::u16string w[3];
  // The empty string counts as an element, so the result is 2 although its text adds nothing; the
  // third request meets the end of the stream.
  EXPECT_EQ(dynamic_cast<QDX_In<std::u16string>&>(*s).Read(w, 3), 2u);
  EXPECT_EQ(w[0], u"abc");
  EXPECT_EQ(w[1], u"");
  in.root->OpenValueStream(s, typeid(std::u16string), "cut", 0);
  EXPECT_EQ(dynamic_cast<QDX_In<std::u16string>&>(*s).Read(w, 3), 1u);
  EXPECT_EQ(w[1], u"b");  // the part read stays, uncounted
  // Any byte other than 0 is true, stored as a proper bool.
  EXPECT_EQ(ReadValues<bool>(*in.root, "bools"), (std::vector<bool>{true, false, true}));
}

// Many values asked at once are read in pieces: the same values as one at a
// time, across the pieces, and a value cut at the end is not counted.
TEST(QDX_InNodes, ManyValuesAtOnceAreTheValuesOneAtATime) {
  // Starts with type code 5, the one for unsigned 16-bit values; the loop then appends each value
  // low byte first, as 48 becomes 0x30, 0x00.
  std::vector<unsigned char> units = {5, 0};
  std::vector<std::uint16_t> want;
  for (std::uint16_t i = 0; i < 1500; ++i) {
    // The largest value is 1499 * 41 + 7 = 61466, below 65536, so no two values coincide and a
    // skipped or repeated one is noticed.
    want.push_back(static_cast<std::uint16_t>(i * 41 + 7));
    units.push_back(static_cast<unsigned char>(want.back() & 0xFF));
    units.push_back(static_cast<unsigned char>(want.back() >> 8));
  }
  units.push_back(0x33);  // half a value
  cftest::ContainerFile file;
  WriteRaw(file, {{"", {{"units", units}}}});
  Opened in(file.Path());
  EXPECT_EQ(ReadValues<std::uint16_t>(*in.root, "units"), want);
  ReferredPtr<QDX_InStream2> s;
  in.root->OpenValueStream(s, typeid(std::uint16_t), "units", 0);
  auto& typed = dynamic_cast<QDX_In<std::uint16_t>&>(*s);
  std::vector<std::uint16_t> got(2000);
  EXPECT_EQ(typed.Read(got.data(), 600), 600u);
  // The second read asks for more than is left: 1500 - 600 = 900 whole values come back, and the
  // odd byte at the end is not counted.
  EXPECT_EQ(typed.Read(got.data() + 600, 1400), 900u);
  got.resize(1500);
  EXPECT_EQ(got, want);
  // Half a value is still unread here, yet the answer is 0, so a caller looping until 0 ends.
  EXPECT_EQ(typed.Read(got.data(), 1), 0u);
}

TEST(QDX_InNodes, RecordsAreResetBeforeEachReadAndEndAtTheShortestColumn) {
  cftest::ContainerFile file;
  WriteRaw(file, {{"Attrs{}", {{"m_NameRef", {6, 0, 1, 0, 0, 0, 2, 0, 0, 0}}}},
                  {"Holders{}",
                   {{"m_ObjectFolderID", {6, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
                    {"m_ObjectTypeRef", {6, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
                    {"m_ObjectUID", {6, 0, 5, 0, 0, 0}}}},
                  {"Wrong{}", {{"m_NameRef", {11, 0}}, {"m_ValueRef", {5, 0}}}}});
  Opened in(file.Path());
  QDX_Attr_Rec_In attr;
  // A leftover value that the first read has to wipe, because the bundle has no m_ValueRef column
  // to overwrite it.
  attr.m_ValueRef = 77;
  int count = 0;
  InBundleFn attrs([&](QDX_InBundle& b) {
    while (b.ReadRecord(attr)) {
      ++count;
      EXPECT_EQ(attr.m_NameRef, static_cast<std::uint32_t>(count));
      EXPECT_EQ(attr.m_ValueRef, kQDX_None);  // no column: none, not what the record held
    }
  });
  EXPECT_TRUE(in.root->ProcessBundle(attrs, QDX_Attr_Rec(), "Attrs{}", 0));
  // A column that is absent does not end the records; the two values of m_NameRef decide how many
  // there are.
  EXPECT_EQ(count, 2);

  QDX_PlaceHolder_Rec_In holder;
  std::vector<std::uint32_t> uids;
  InBundleFn holders([&](QDX_InBundle& b) {
    while (b.ReadRecord(holder)) uids.push_back(holder.m_ObjectUID);
  });
  in.root->ProcessBundle(holders, QDX_PlaceHolder_Rec(), "Holders{}", 0);
  // Two columns have two values but m_ObjectUID has one, so the second read fails and only 5 is
  // collected.
  EXPECT_EQ(uids, (std::vector<std::uint32_t>{5}));

  // Neither column has the long type, so no field can be filled and the first read fails. The
  // bundle itself exists, which is why ProcessBundle returns true and calls the processor once.
  InBundleFn wrong([&](QDX_InBundle& b) { EXPECT_FALSE(b.ReadRecord(attr)); });
  EXPECT_TRUE(in.root->ProcessBundle(wrong, QDX_Attr_Rec(), "Wrong{}", 0));
  EXPECT_EQ(wrong.calls, 1);
  InBundleFn missing([](QDX_InBundle&) {});
  EXPECT_FALSE(in.root->ProcessBundle(missing, QDX_Attr_Rec(), "None{}", 0));
}

// A record of n long fields "f0".. "f<n-1>", each read with QDX_ReadLongField.
class Longs final : public QDX_InRecord {
 public:
  // n may be at most 12, the number of names in the table. The values stay empty until ClearFields
  // gives them their size.
  explicit Longs(std::uint32_t n) : m_Count(n) {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override {
    static const char* const kNames[] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11"};
    // Counting down with i-- > 0 works for an unsigned index and for a count of 0. With three
    // fields the order is f2, f1, f0, so the index given with a name, not its turn, has to decide
    // which field a column fills.
    for (std::uint32_t i = m_Count; i-- > 0;) QDX_AddLongField(receiver, kNames[i], i);  // given backwards
  }
  // Also sizes the vector, so it has to run before ReadField stores into an element.
  void ClearFields() override { values.assign(m_Count, kQDX_None); }
  bool ReadField(std::uint32_t index, QDX_InStream* stream) override {
    // The range test comes first, so an index past the record's fields fails without touching the
    // vector.
    return index < m_Count && QDX_ReadLongField(stream, values[index]);
  }
  std::vector<std::uint32_t> values;

 private:
  std::uint32_t m_Count;
};

// A bundle keeps its first columns in place and the rest on the heap, and
// a bundle handed to a processor lives on the stack: bundles of every width,
// processed or opened, read the records their columns hold (a column of
// another type, a short one and a missing one as ever), and long columns
// read through their read-ahead give what typed reads give.
TEST(QDX_InNodes, BundlesOfAnyWidthProcessedOrOpenedReadTheirColumns) {
  // f3 is missing, f5 holds unsigned values (not a long column), f7 and f9
  // are shorter than the rest; every other column holds 300 values.
  auto column = [](std::uint32_t field, int count, std::uint16_t code) {
    Bytes b{static_cast<unsigned char>(code), 0};
    for (int r = 0; r < count; ++r) {
      // The value depends on both field and row, so a column read into the wrong field or a row
      // out of step shows as a difference. Unsigned arithmetic wraps for the large products.
      const std::uint32_t v = field * 100000u + static_cast<std::uint32_t>(r) * 2654435761u;
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
    return b;
  };
  std::map<std::string, Bytes> streams;
  for (std::uint32_t f = 0; f < 12; ++f) {
    if (f == 3) continue;
    streams["f" + std::to_string(f)] = column(f, f == 7 ? 250 : f == 9 ? 40 : 300, f == 5 ? 7 : 6);
  }
  cftest::ContainerFile file;
  WriteRaw(file, {{"Wide{}", streams}});
  Opened in(file.Path());
  // Holding the reader here keeps one counter usable for every width.
  const std::shared_ptr<CF_OLEInStorage> reader = in.weakReader.lock();
  // The widths lie on both sides of each change in the data: 8 is the first to include f7 with 250
  // values, and 10 the first to include f9 with 40.
  for (const std::uint32_t width : {1u, 3u, 5u, 8u, 9u, 10u, 12u}) {
    SCOPED_TRACE(width);
    // What the columns give: records up to the shortest column in use.
    int records = 300;
    if (width > 7) records = 250;
    if (width > 9) records = 40;
    std::vector<std::vector<std::uint32_t>> want;
    for (int r = 0; r < records; ++r) {
      // Fields start as none and f3 and f5 stay so: a missing or mistyped column leaves its field
      // empty without shortening the run of records.
      std::vector<std::uint32_t> v(width, kQDX_None);
      for (std::uint32_t f = 0; f < width; ++f) {
        if (f != 3 && f != 5) v[f] = f * 100000u + static_cast<std::uint32_t>(r) * 2654435761u;
      }
      want.push_back(v);
    }
    // One object serves as the prototype that lists the columns and as the record being filled, in
    // both passes.
    Longs record(width);
    std::vector<std::vector<std::uint32_t>> processed, opened;
    const std::uint64_t before = reader->StreamBytes();
    InBundleFn p([&](QDX_InBundle& b) {
      while (b.ReadRecord(record)) processed.push_back(record.values);
    });
    EXPECT_TRUE(in.root->ProcessBundle(p, record, "Wide{}", 0));
    const std::uint64_t processedBytes = reader->StreamBytes() - before;
    ReferredPtr<QDX_InBundle2> bundle;
    in.root->OpenBundle(bundle, record, "Wide{}", 0);
    ASSERT_TRUE(bundle);
    while (bundle->ReadRecord(record)) opened.push_back(record.values);
    bundle.Reset();
    EXPECT_EQ(processed, want);
    EXPECT_EQ(opened, want);
    // The opened pass must cost exactly as many bytes as the processed one, so the total since the
    // start is twice the first.
    EXPECT_EQ(reader->StreamBytes() - before, 2 * processedBytes);
    // Each long column read as typed values: the same values.
    for (std::uint32_t f = 0; f < width; ++f) {
      if (f == 3 || f == 5) continue;
      ReferredPtr<QDX_InFolder2> folder;
      // The bundle is opened as an ordinary folder here, which gives access to a single column as
      // a typed stream.
      in.root->OpenSubFolder(folder, "Wide{}", 0);
      ASSERT_TRUE(folder);
      const std::vector<std::int32_t> typed = ReadValues<std::int32_t>(*folder, ("f" + std::to_string(f)).c_str());
      // A column can be longer than the run of records: at width 8, f0 has 300 values while f7
      // stops the bundle at 250. The check also keeps the index below within range.
      ASSERT_GE(typed.size(), want.size());
      for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(static_cast<std::uint32_t>(typed[r]), want[r][f]);
    }
  }
}

// A stream handed to a processor lives on the stack for the call: every
// element type reads there what a stream opened from the folder reads.
TEST(QDX_InNodes, ProcessedStreamsReadAsOpenedOnes) {
  cftest::ContainerFile file;
  const std::vector<std::int32_t> longs = {-1, 0, 0x7FFFFFFF, 5};
  const std::vector<std::u16string> wide = {u"", u"abc", std::u16string(300, u'w')};
  const std::vector<Variant> variants = {Variant(static_cast<std::int32_t>(-5)), Variant(2.5)};
  const std::vector<double> doubles = {1.5, -2.25};
  WriteTree(file, [&](QDX_OutFolder& root) {
    WriteValues(root, "long", longs);
    WriteValues(root, "wstring", wide);
    WriteValues(root, "variant", variants);
    WriteValues(root, "double", doubles);
  });
  Opened in(file.Path());
  // T comes from the written vector, and the same name and type are then read by both routes.
  // Asking for char afterwards must fail without a call, as none of the streams holds that type.
  auto processed = [&]<typename T>(const char* name, const std::vector<T>& written) {
    SCOPED_TRACE(name);
    std::vector<T> got;
    InStreamFn p([&](QDX_InStream& s) {
      EXPECT_EQ(s.ElementType(), typeid(T));
      // One value object is reused for the whole stream, so a string or variant read has to
      // replace what the previous read left in it.
      T value{};
      while (QDX_ReadValue(&s, value)) got.push_back(value);
    });
    EXPECT_TRUE(in.root->ProcessStream(p, typeid(T), name, 0));
    EXPECT_EQ(got, written);
    EXPECT_EQ(ReadValues<T>(*in.root, name), written);
    InStreamFn other([](QDX_InStream&) {});
    EXPECT_FALSE(in.root->ProcessStream(other, typeid(char), name, 0));
    EXPECT_EQ(other.calls, 0);
  };
  processed("long", longs);
  processed("wstring", wide);
  processed("variant", variants);
  processed("double", doubles);
}

TEST(QDX_InNodes, CrossReferencesReadTheWritersFifthColumn) {
  cftest::ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    // Takes its field list from one base and the writing interface from the other. Each field
    // stores its index plus 10, so a value read back names the column it came from.
    struct Out final : QDX_RefPoint_Rec, QDX_OutRecord {
      void WriteField(std::uint32_t index, QDX_OutStream* stream) const override {
        QDX_WriteValue(stream, static_cast<std::int32_t>(index + 10));
      }
    };
    qdxtest::BundleFn p([](QDX_OutBundle& b) { b.WriteRecord(Out()); });
    root.ProcessBundle(p, QDX_RefPoint_Rec(), "!1:RefPoints{}", 0);
  });
  Opened in(file.Path());
  QDX_Attr_InXRef xref;
  InBundleFn read([&](QDX_InBundle& b) { EXPECT_TRUE(b.ReadRecord(xref)); });
  // The prototype decides which columns are opened, the record where their values go. Listed by
  // the writer's prototype, index 4 is the fifth column, so m_Name receives 4 + 10 = 14.
  in.root->ProcessBundle(read, QDX_RefPoint_Rec(), "!1:RefPoints{}", 0);
  EXPECT_EQ(xref.m_Name, 14u);
  EXPECT_EQ(xref.m_ObjectFolderID, 10u);
  InBundleFn own([&](QDX_InBundle& b) { EXPECT_TRUE(b.ReadRecord(xref)); });
  in.root->ProcessBundle(own, xref, "!1:RefPoints{}", 0);  // looks for "m_ObjectName"
  // The writer made no column of that name, so the same field of the same data now reads as none,
  // replacing the 14 from before.
  EXPECT_EQ(xref.m_Name, kQDX_None);
}

TEST(QDX_InNodes, NodesGoWhenTheirProcessorsReturnAndTheReaderWithTheRoot) {
  cftest::ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    qdxtest::FolderFn sub([](QDX_OutFolder& f) { WriteValues<std::int32_t>(f, "v", {1}); });
    root.ProcessSubFolder(sub, "A/", 0);
  });
  Opened in(file.Path());
  QDX_InFolder2* seen = nullptr;
  InFolderFn p([&](QDX_InFolder& f) {
    // Valid only while the processor runs, since the folder goes when it returns; nothing below
    // the call uses the pointer.
    seen = &dynamic_cast<QDX_InFolder2&>(f);
    EXPECT_EQ(seen->RefCount(), 1u);
    {
      // A reference the processor takes and lets go before it returns.
      seen->AddRef();
      // Takes over the reference added just before and adds none itself, so the count is 2 and not
      // 3; its destructor gives that reference back.
      ReferredPtr<QDX_InFolder2> kept(seen);
      EXPECT_EQ(seen->RefCount(), 2u);
    }
    EXPECT_EQ(seen->RefCount(), 1u);
    EXPECT_EQ(ReadValues<std::int32_t>(*seen, "v"), std::vector<std::int32_t>{1});
  });
  EXPECT_TRUE(in.root->ProcessSubFolder(p, "A/", 0));
  // The root keeps the reader alive after the subfolder has gone. Opened has only a weak pointer,
  // so resetting the root ends the reader.
  EXPECT_FALSE(in.weakReader.expired());
  in.root.Reset();
  EXPECT_TRUE(in.weakReader.expired());
}

}  // namespace

namespace {

// The record read field by field, as every record was before records of
// u32 fields were read with one call.
template <typename R>
class PerField final : public R {
 public:
  // Offers no field addresses, so the bundle has to fall back to ReadField for each field.
  bool LongFields(QDX_LongFields&) override { return false; }
};

// Stores names by index, whatever order they arrive in; an index that is never given keeps an
// empty name.
struct FieldNames final : QDX_FieldReceiver {
  void AddField(const std::type_info&, const char* name, std::uint32_t index) override {
    if (names.size() <= index) names.resize(index + 1);
    names[index] = name;
  }
  std::vector<std::string> names;
};

// The record's fields after each read, the read's result last, up to the
// first read that fails.
template <typename R>
std::vector<std::vector<std::uint32_t>> Reads(QDX_InFolder2& root, const QDX_FieldsEnumerator& prototype, R& record) {
  // Has one row more than there are records, because the failing read is noted too: three whole
  // records give four rows, the last ending in 0.
  std::vector<std::vector<std::uint32_t>> out;
  InBundleFn read([&](QDX_InBundle& b) {
    for (bool more = true; more;) {
      // Old values in every field: a read must not keep them.
      QDX_LongFields fields;
      // The qualified call reaches R's own version even when the record is a PerField, whose
      // override would give no addresses. Both kinds of record can thus be filled and inspected in
      // the same way.
      record.R::LongFields(fields);
      // These numbers lie well above the small ones in the columns, so a field that a read failed
      // to set is easy to tell apart.
      for (std::uint32_t i = 0; i < fields.count; ++i) *fields.at[i] = 1000 + i;
      more = b.ReadRecord(record);
      std::vector<std::uint32_t> seen;
      for (std::uint32_t i = 0; i < fields.count; ++i) seen.push_back(*fields.at[i]);
      seen.push_back(more ? 1 : 0);
      out.push_back(seen);
    }
  });
  EXPECT_TRUE(root.ProcessBundle(read, prototype, "B{}", 0));
  return out;
}

// A prototype of the record's fields and one past them.
struct WithExtra final : QDX_FieldsEnumerator {
  // Only a reference is kept, so the wrapped enumerator has to outlive this object.
  explicit WithExtra(const QDX_FieldsEnumerator& of) : inner(of) {}
  void EnumerateFields(QDX_FieldReceiver& receiver) const override {
    inner.EnumerateFields(receiver);
    QDX_AddLongField(receiver, "extra", 7);
  }
  const QDX_FieldsEnumerator& inner;
};

// Every record of u32 fields over bundles of every kind of column: read
// with one call, it gives field for field what reading it a field at a
// time gives.
template <typename R>
void ExpectOneCallAsPerField() {
  SCOPED_TRACE(typeid(R).name());
  FieldNames fieldNames;
  R().EnumerateFields(fieldNames);
  const std::vector<std::string>& names = fieldNames.names;
  // The cases below use the first and last name, which an empty list does not have.
  ASSERT_FALSE(names.empty());
  const auto longs = [](std::initializer_list<std::uint32_t> values, std::uint16_t code = 6) {
    Bytes b{static_cast<unsigned char>(code), 0};
    for (const std::uint32_t v : values) {
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
    return b;
  };
  // Each case changes a set of whole columns. It carries no expected result, since the read a
  // field at a time supplies that.
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, Bytes>&)> edit;
    bool extra;  // the prototype lists a field past the record's
  };
  const std::vector<Case> cases = {
      {"every column whole", [](auto&) {}, false},
      {"first missing", [&](auto& s) { s.erase(names.front()); }, false},
      {"last missing", [&](auto& s) { s.erase(names.back()); }, false},
      {"last shorter", [&](auto& s) { s[names.back()] = longs({9}); }, false},
      {"first shorter", [&](auto& s) { s[names.front()] = longs({9, 8}); }, false},
      {"last of another type", [&](auto& s) { s[names.back()] = longs({1, 2, 3}, 7); }, false},
      {"first of another type", [&](auto& s) { s[names.front()] = longs({1, 2, 3}, 7); }, false},
      {"a value cut short", [&](auto& s) { s[names.back()] = Bytes{6, 0, 1, 0, 0, 0, 2, 0}; }, false},
      {"type code only", [&](auto& s) { s[names.front()] = Bytes{6, 0}; }, false},
      {"no type code", [&](auto& s) { s[names.back()] = Bytes{6}; }, false},
      {"no column", [](auto& s) { s.clear(); }, false},
      {"a column past the record", [](auto& s) { s["extra"] = Bytes{6, 0, 4, 0, 0, 0}; }, true},
      {"listed past the record, absent", [](auto&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, Bytes> streams;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Columns start 16 apart, the first holding 0, 1, 2 and the second 16, 17, 18, so values
      // landing in the wrong field are seen.
      const auto v = static_cast<std::uint32_t>(i * 16);
      streams[names[i]] = longs({v, v + 1, v + 2});
    }
    c.edit(streams);
    // Added after the edit, so the bundle has a stream even in the case that clears the rest. The
    // prototype does not list it, so it must not affect the records.
    streams["unlisted"] = longs({5});
    cftest::ContainerFile file;
    WriteRaw(file, {{"B{}", streams}});
    Opened in(file.Path());
    R prototype;
    const WithExtra extra(prototype);
    // The two choices have different types, so one is cast to the common base to let the reference
    // bind to either object without a copy.
    const QDX_FieldsEnumerator& listed = c.extra ? static_cast<const QDX_FieldsEnumerator&>(extra) : prototype;
    R oneCall;
    PerField<R> perField;
    const auto want = Reads<R>(*in.root, listed, perField);
    EXPECT_EQ(Reads<R>(*in.root, listed, oneCall), want);
    // Two empty results would also compare equal; this makes sure that the processor ran and at
    // least one read was noted.
    ASSERT_FALSE(want.empty());
  }
}

// A record type is covered only by being named here. Its column names come from the type itself,
// so nothing else has to be added for it.
TEST(QDX_InNodes, RecordsOfLongFieldsReadInOneCallAsFieldByField) {
  ExpectOneCallAsPerField<QDX_Attr_Rec_In>();
  ExpectOneCallAsPerField<QDX_Attr_In>();
  ExpectOneCallAsPerField<QDX_SpecialChar_Rec_In>();
  ExpectOneCallAsPerField<QDX_TextVariables_Rec_In>();
  ExpectOneCallAsPerField<QDX_ConditionalText_Rec_In>();
  ExpectOneCallAsPerField<QDX_PlaceHolder_Rec_In>();
  ExpectOneCallAsPerField<QDX_Attr_InXRef>();
}

}  // namespace

// A bundle works out where a record's fields lie once for the record it
// reads into: a processor that changes records between reads (another
// object, another type at the same place, one read a field at a time)
// still gets each record's next values in its own fields.
TEST(QDX_InNodes, ABundleReadIntoChangingRecordsGivesEachTheNextValues) {
  cftest::ContainerFile file;
  // Five rows, 1 to 5 beside 11 to 15, one for each successful read below. Both values of a row
  // end in the same digit, which shows whether the columns stay in step.
  WriteRaw(file, {{"Pairs{}",
                   {{"m_NameRef", {6, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}},
                    {"m_ValueRef", {6, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0, 15, 0, 0, 0}}}}});
  Opened in(file.Path());
  const QDX_Attr_In fixedIn;
  const QDX_Attr_Rec fixedRec;
  const WithExtra listed(fixedRec);  // asked for its fields each time
  // The records read are the same for each prototype; only the way the bundle learns its columns
  // differs.
  for (const QDX_FieldsEnumerator* prototype :
       std::initializer_list<const QDX_FieldsEnumerator*>{&fixedIn, &fixedRec, &listed}) {
    SCOPED_TRACE(typeid(*prototype).name());
    std::vector<std::vector<std::uint32_t>> got;
    InBundleFn read([&](QDX_InBundle& b) {
      QDX_Attr_In attr;
      ASSERT_TRUE(b.ReadRecord(attr));
      got.push_back({attr.m_NameRef, attr.m_ValueRef});
      // Two records of other types, one after the other in the same place.
      alignas(std::max_align_t) unsigned char place[sizeof(QDX_SpecialChar_Rec_In) + sizeof(QDX_PlaceHolder_Rec_In)];
      // The second record is built at the address of the first once that is destroyed. Remembering
      // a record by address alone would then apply the old type's field positions to the new one.
      auto* special = new (place) QDX_SpecialChar_Rec_In;
      ASSERT_TRUE(b.ReadRecord(*special));
      got.push_back({special->m_NameRef, special->m_DataRef});
      special->~QDX_SpecialChar_Rec_In();
      auto* holder = new (place) QDX_PlaceHolder_Rec_In;
      // The bundle has no third column, so this must become none although the fields were last
      // worked out for a record of another type.
      holder->m_ObjectUID = 77;
      ASSERT_TRUE(b.ReadRecord(*holder));
      got.push_back({holder->m_ObjectFolderID, holder->m_ObjectTypeRef, holder->m_ObjectUID});
      holder->~QDX_PlaceHolder_Rec_In();
      // Read by index instead of by address, this record still has to take the fourth row, 4 and
      // 14, and leave the fifth for the next read.
      Longs byField(2);
      ASSERT_TRUE(b.ReadRecord(byField));
      got.push_back(byField.values);
      ASSERT_TRUE(b.ReadRecord(attr));
      got.push_back({attr.m_NameRef, attr.m_ValueRef});
      EXPECT_FALSE(b.ReadRecord(attr));
      // The failed sixth read clears the record as well, so the 5 from the last row does not
      // linger.
      EXPECT_EQ(attr.m_NameRef, kQDX_None);
    });
    ASSERT_TRUE(in.root->ProcessBundle(read, *prototype, "Pairs{}", 0));
    EXPECT_EQ(got, (std::vector<std::vector<std::uint32_t>>{{1, 11}, {2, 12}, {3, 13, kQDX_None}, {4, 14}, {5, 15}}));
  }
}
