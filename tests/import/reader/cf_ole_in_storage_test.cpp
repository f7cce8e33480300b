#include "import/reader/cf_ole_in_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "container/lz_in_stream.h"
#include "container/lz_out_stream.h"
#include "container/mem_file.h"
#include "container/test_streams.h"
#include "container/shared_value_sets.h"
#include "import/reader/code_file_bytes.h"
#include "import/reader/qdx_reader_test_support.h"

namespace {

using cfbytes::Bytes;
using cfbytes::CodeFileBytes;
using cfbytes::Of;
using cfbytes::Open;
using cfbytes::ReadAll;
using qdx_test::MessageOf;

const char* const kCorrupt = "The code file is corrupt";

Bytes Deflated(const Bytes& data, int windowBits) {
  MemFile out;
  auto z = LZ_OutStream::Create(&out, -1, windowBits, 3);
  if (!data.empty()) z->Write(data.data(), static_cast<std::uint32_t>(data.size()));
  z->Finish();
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

struct Listed {
  std::vector<std::pair<std::string, std::uint32_t>> items;
  int stopAfter = -1;
};

class Collect final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  explicit Collect(Listed& l) : m_Listed(l) {}
  bool Receive(const char* name, std::uint32_t number) override {
    m_Listed.items.push_back({name, number});
    return m_Listed.stopAfter < 0 || static_cast<int>(m_Listed.items.size()) < m_Listed.stopAfter;
  }

 private:
  Listed& m_Listed;
};

Bytes ReadStream(CF_InStorage& s, const char* name, std::uint32_t number) {
  auto stream = s.OpenStream(name, number);
  if (!stream) return Of("<null>");
  return ReadAll(*stream);
}

TEST(CF_OLEInStorage, VersionGate) {
  struct Case {
    int major;
    int minor;
    bool inlineNames;
    const char* error;
  } cases[] = {
      {-1, -1, true, nullptr},  // no version: 0.0, names inline
      {1, 0, true, nullptr},
      {1, 1, false, nullptr},
      {0, 5, false, nullptr},
      {1, 2, false, "The code file is of unsupported version"},
      {2, 0, true, "The code file is of unsupported version"},
  };
  for (const Case& c : cases) {
    CodeFileBytes f;
    f.Add("s", 0, 0, f.Stream(Of("data")));
    const Bytes code = f.Build(c.inlineNames);
    if (c.error) {
      EXPECT_EQ(MessageOf([&] { Open(code, c.major, c.minor); }), c.error) << c.major << "." << c.minor;
      continue;
    }
    auto s = Open(code, c.major, c.minor);
    EXPECT_EQ(ReadStream(*s, "s", 0), Of("data")) << c.major << "." << c.minor;
  }
}

TEST(CF_OLEInStorage, DamageIsCorrupt) {
  auto good = [] {
    CodeFileBytes f;
    f.Add("s", 0, 0, f.Stream(Of("data")));
    return f.Build(false);
  };
  struct Case {
    const char* what;
    Bytes code;
  };
  std::vector<Case> cases;
  cases.push_back({"7 bytes", Bytes(7, 0)});
  {
    Bytes b = good();
    PutU32(&b[4], 100000);  // directory beyond the end
    cases.push_back({"directory offset", b});
  }
  {
    Bytes b = good();
    PutU32(&b[0], 0xFFFFFFFFu);  // more entries than the file can hold
    cases.push_back({"entry count", b});
  }
  {
    Bytes b = good();
    b.resize(GetU32(&b[4]) + 12);  // the only entry cut short
    cases.push_back({"cut entry", b});
  }
  for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { Open(c.code); }), kCorrupt) << c.what;

  // Inline names: an entry cut inside its name.
  CodeFileBytes f;
  f.Add("name", 0, 0, f.Stream(Of("x")));
  Bytes b = f.Build(true);
  b.resize(b.size() - 10);
  EXPECT_EQ(MessageOf([&] { Open(b, 1, 0); }), kCorrupt);
}

// Opening reads the version set first: one whose table names one value
// thousands of times is refused there, as any container could hold it.
TEST(CF_OLEInStorage, APropertySetRepeatingOneValueIsCorrupt) {
  for (const auto& set : {qdx_test::SharedTextSet(), qdx_test::SharedClipboardSet()}) {
    cfbtest::TempDir dir;
    const std::string path = dir.File("c.qdx");
    qdxreadtest::WriteWithPropertySet(path, set);
    OLEStorage file(path.c_str(), kOleReadMode, nullptr);
    OLEStorage sub(file, kCF_TextAndCodeStorage, kOleReadMode);
    EXPECT_EQ(MessageOf([&] { CF_OLEInStorage::Create(sub); }), kCorrupt);
  }
}

TEST(CF_OLEInStorage, EmptyAndOutOfRangeDirectories) {
  CodeFileBytes f;
  auto s = Open(f.Build(false));
  EXPECT_EQ(s->OpenStream("s", 0), nullptr);
  Listed l;
  Collect c(l);
  EXPECT_TRUE(s->EnumerateStreams(c));
  EXPECT_TRUE(l.items.empty());
  // Entry count 0 with the directory beyond the end: the name table finds nothing.
  Bytes b = f.Build(false);
  PutU32(&b[4], 5000);
  EXPECT_EQ(Open(b)->OpenStream("", 0), nullptr);
  EXPECT_EQ(Open(f.Build(true), 1, 0)->GetProperty(3000).AsInteger(), 0);
  EXPECT_EQ(Open(f.Build(false))->GetProperty(77).GetTag(), Variant::kEmpty);
}

TEST(CF_OLEInStorage, InlineNamesShareIdsInOrderOfAppearance) {
  CodeFileBytes f;
  f.Add("b", 0, 0, f.Stream(Of("b0")));
  f.Add("a", 0, 0, f.Stream(Of("a0")));
  f.Add("b", 0, 1, f.Stream(Of("b1")));
  f.Add(std::string("c\0junk", 6), 0, 0, f.Stream(Of("c0")));  // the name ends at its NUL
  auto s = Open(f.Build(true), 1, 0);
  EXPECT_EQ(ReadStream(*s, "b", 1), Of("b1"));
  EXPECT_EQ(ReadStream(*s, "b", 0), Of("b0"));
  EXPECT_EQ(ReadStream(*s, "c", 0), Of("c0"));
  Listed l;
  Collect c(l);
  s->EnumerateStreams(c);
  // Element 0 first, by name id (b 0, a 1, c 2), then element 1.
  EXPECT_EQ(l.items, (std::vector<std::pair<std::string, std::uint32_t>>{{"b", 0}, {"a", 0}, {"c", 0}, {"b", 1}}));
}

// Streams are found by full name and element number whatever the ids look
// like: dense ids (one table), sparse ids and ids shared by many names and
// entries (the two look-ups of name id and entry) answer alike. A name listed
// twice takes its last id, names sharing an id share its streams, and of
// two entries for one stream the first counts.
TEST(CF_OLEInStorage, RepeatedNamesAndEntriesAnswerAlikeWhateverTheIds) {
  struct Layout {
    const char* what;
    std::uint32_t base;  // added to every id
    int crowd;           // names and entries sharing one more id
  };
  for (const Layout& layout : {Layout{"dense", 0, 0}, Layout{"sparse", 0x40000000u, 0}, Layout{"crowded", 0, 40}}) {
    CodeFileBytes f;
    const std::uint32_t b = layout.base;
    f.Add("x", b + 1, 0, f.Stream(Of("x-first-id")));
    f.Add("x", b + 1, 5, f.Stream(Of("x5-first-id")));
    f.Add("x", b + 2, 0, f.Stream(Of("x-last-id")));
    f.Add("p", b + 3, 0, f.Stream(Of("p-first")));
    f.Add("q", b + 3, 0, f.Stream(Of("q-second")));  // the same stream: the first entry counts
    f.Add("long\x01name\x01of\x01a\x01member", b + 4, 7, f.Stream(Of("member")));
    for (int i = 0; i < layout.crowd; ++i) {
      f.Add("crowd" + std::to_string(i), b + 9, static_cast<std::uint32_t>(i), f.Stream(Of("c" + std::to_string(i))));
    }
    auto s = Open(f.Build(false));
    SCOPED_TRACE(layout.what);
    EXPECT_EQ(ReadStream(*s, "x", 0), Of("x-last-id"));
    EXPECT_EQ(ReadStream(*s, "x", 5), Of("<null>"));  // an entry of the id "x" no longer has
    EXPECT_EQ(ReadStream(*s, "p", 0), Of("p-first"));
    EXPECT_EQ(ReadStream(*s, "q", 0), Of("p-first"));
    EXPECT_EQ(ReadStream(*s, "long\x01name\x01of\x01a\x01member", 7), Of("member"));
    EXPECT_EQ(ReadStream(*s, "long\x01name\x01of\x01a\x01member", 0), Of("<null>"));
    EXPECT_EQ(ReadStream(*s, "long", 7), Of("<null>"));
    EXPECT_EQ(ReadStream(*s, "", 0), Of("<null>"));
    for (int i = 0; i < layout.crowd; ++i) {
      // Every crowd name reaches every entry of the shared id.
      EXPECT_EQ(ReadStream(*s, ("crowd" + std::to_string(i)).c_str(), static_cast<std::uint32_t>(layout.crowd - 1 - i)),
                Of("c" + std::to_string(layout.crowd - 1 - i)));
    }
    Listed l;
    Collect c(l);
    s->EnumerateStreams(c);
    ASSERT_GE(l.items.size(), 5u);
    // Element 0 by id: "x" (first id: a name it no longer has), "x", "p" for the shared id once.
    EXPECT_EQ(l.items[0], std::make_pair(std::string(), 0u));
    EXPECT_EQ(l.items[1], std::make_pair(std::string("x"), 0u));
    EXPECT_EQ(l.items[2].second, 0u);
    EXPECT_EQ(l.items.size(), 5u + static_cast<std::size_t>(layout.crowd));
  }
}

// The name table is read in pieces: names across their boundaries, and one
// of the longest length, are all found.
TEST(CF_OLEInStorage, ANameTableOfManyPiecesIsReadWhole) {
  CodeFileBytes f;
  const std::uint32_t shared = f.Stream(Of("s"));
  for (std::uint32_t i = 0; i < 3000; ++i) f.Add("folder\x01member number " + std::to_string(i), i, 0, shared);
  const std::string longest(65535, 'L');
  f.Add(longest, 3000, 2, f.Stream(Of("long")));
  auto s = Open(f.Build(false));
  for (std::uint32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(ReadStream(*s, ("folder\x01member number " + std::to_string(i)).c_str(), 0), Of("s")) << i;
  }
  EXPECT_EQ(ReadStream(*s, longest.c_str(), 2), Of("long"));
  EXPECT_EQ(ReadStream(*s, "folder\x01member number 3000", 0), Of("<null>"));
}

// Look-ups beside the one before (the records a few places back or on are
// compared without the table) answer what the table answers: names of one
// length that differ only inside or only at the end, one name under several
// element numbers, absent names beside present ones, and steps that run off
// either end of the directory.
TEST(CF_OLEInStorage, LookUpsBesideTheLastAnswerAsTheTableDoes) {
  struct Stream {
    std::string name;
    std::uint32_t number;
  };
  std::vector<Stream> streams;
  for (int run = 0; run < 4; ++run) {
    const std::string folder = "\x01" + std::to_string(run) + "\x01";
    for (const char* member : {"A\x01" "0", "B\x01" "0", "C\x01" "0"}) streams.push_back({folder + member, 0});
    streams.push_back({folder + "C\x01" "0", 1});  // one name under another element number
    streams.push_back({folder + "C\x01" "1", 0});
  }
  CodeFileBytes g;
  for (const Stream& st : streams) {
    std::uint32_t id = 0;  // a name's id: its first place
    while (streams[id].name != st.name) ++id;
    g.Add(st.name, id, st.number, g.Stream(Of(st.name + "#" + std::to_string(st.number))));
  }
  auto s = Open(g.Build(false));
  const auto expected = [&](const std::string& name, std::uint32_t number) {
    for (const Stream& st : streams)
      if (st.name == name && st.number == number) return Of(name + "#" + std::to_string(number));
    return Of("<null>");
  };
  std::vector<Stream> asks = streams;
  // Absent: another element number, the same length with another last or
  // middle byte, a prefix.
  asks.push_back({"\x01" "1\x01" "C\x01" "0", 2});
  asks.push_back({"\x01" "1\x01" "C\x01" "2", 0});
  asks.push_back({"\x01" "1\x01" "D\x01" "0", 0});
  asks.push_back({"\x01" "1\x01" "C", 0});
  struct Step {
    const char* what;
    int from;  // an index into streams, the one found before
    int delta;
  };
  const int last = static_cast<int>(streams.size()) - 1;
  std::vector<Step> steps;
  for (int d : {-3, -2, -1, 0, 1, 2, 3}) {
    steps.push_back({"middle", 7, d});
    steps.push_back({"first", 0, d});
    steps.push_back({"second", 1, d});
    steps.push_back({"last", last, d});
  }
  for (const Step& step : steps) {
    const int to = step.from + step.delta;
    if (to < 0 || to > last) continue;
    SCOPED_TRACE(std::string(step.what) + " " + std::to_string(step.delta));
    const Stream& before = streams[static_cast<std::size_t>(step.from)];
    EXPECT_EQ(ReadStream(*s, before.name.c_str(), before.number), expected(before.name, before.number));
    const Stream& want = streams[static_cast<std::size_t>(to)];
    EXPECT_EQ(ReadStream(*s, want.name.c_str(), want.number), expected(want.name, want.number));
  }
  for (const Stream& before : streams) {
    for (const Stream& ask : asks) {
      EXPECT_EQ(ReadStream(*s, before.name.c_str(), before.number), expected(before.name, before.number));
      EXPECT_EQ(ReadStream(*s, ask.name.c_str(), ask.number), expected(ask.name, ask.number))
          << ask.name << " " << ask.number;
    }
  }
}

// A look-up a few dozen records from the last one found compares the tags
// around it before the table: every distance inside, at and past the edge
// of that window, either way, near both ends of the directory, and a
// stream entered twice beside it (the first entry counts), answer what the
// table answers; absent ones asked from anywhere stay absent.
TEST(CF_OLEInStorage, LookUpsAFewDozenRecordsAwayAnswerAsTheTableDoes) {
  constexpr int kStreams = 160;
  CodeFileBytes g;
  std::vector<std::string> names;
  for (int i = 0; i < kStreams; ++i) names.push_back("\x01" + std::to_string(i / 5) + "\x01m" + std::to_string(i % 5));
  for (int i = 0; i < kStreams; ++i) {
    g.Add(names[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i), 0,
          g.Stream(Of(names[static_cast<std::size_t>(i)])));
    // Stream 80 entered again beside itself: the second entry is never read.
    if (i == 80) g.Add(names[80], 80, 0, g.Stream(Of("second entry")));
  }
  auto s = Open(g.Build(false));
  const auto check = [&](int i) {
    if (i < 0 || i >= kStreams) return;
    const std::string& n = names[static_cast<std::size_t>(i)];
    EXPECT_EQ(ReadStream(*s, n.c_str(), 0), Of(n)) << i;
  };
  struct Ask {
    std::string name;
    std::uint32_t number;
  };
  const std::vector<Ask> absent = {
      {names[81], 1},              // another element number
      {"\x01" "16\x01m5", 0},     // a member no folder has, where the scan looks
      {"\x01" "99\x01m0", 0},     // a folder not there
      {"\x01" "16\x01m", 0},      // a prefix of a name there
  };
  for (int from : {0, 1, 15, 16, 17, 47, 48, 49, 80, 81, 111, 112, 113, kStreams - 2, kStreams - 1}) {
    for (int d : {-50, -49, -48, -47, -33, -32, -31, -17, -16, -15, -3, 0, 3, 15, 16, 17, 31, 32, 33, 46, 47, 48, 49, 50}) {
      SCOPED_TRACE(std::to_string(from) + " " + std::to_string(d));
      check(from);
      check(from + d);
      check(from);
      for (const Ask& a : absent) EXPECT_EQ(ReadStream(*s, a.name.c_str(), a.number), Of("<null>")) << a.name;
      check(from + d);
    }
  }
}

// Two names of one shape (the unkeyed fingerprint the records beside the
// last one found are compared by first): each finds its own record beside
// the other, and with only one of them in the file the other is absent,
// before the filter of absent streams and after it (which says "maybe"
// for it and leaves the answer to the table).
TEST(CF_OLEInStorage, NamesOfOneShapeFindOnlyTheirOwnRecords) {
  const auto nameOf = [](std::uint32_t i) { return "\x01" "7\x01m" + std::to_string(i); };
  std::unordered_map<std::uint32_t, std::uint32_t> seen;
  std::string a, b;
  for (std::uint32_t i = 0; a.empty() && i < 2000000; ++i) {
    const auto [it, added] = seen.try_emplace(CF_OLEInStorage::ShapeOf(nameOf(i), 0), i);
    if (!added) {
      a = nameOf(it->second);
      b = nameOf(i);
    }
  }
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(CF_OLEInStorage::ShapeOf(a, 0), CF_OLEInStorage::ShapeOf(b, 0));
  for (const bool both : {true, false}) {
    SCOPED_TRACE(both ? "both" : "only the first");
    CodeFileBytes g;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("\x01" "8\x01f" + std::to_string(i));
    names.insert(names.begin() + 10, a);
    if (both) names.insert(names.begin() + 13, b);
    for (std::size_t i = 0; i < names.size(); ++i) {
      g.Add(names[i], static_cast<std::uint32_t>(i), 0, g.Stream(Of(names[i])));
    }
    auto s = Open(g.Build(false));
    for (int round = 0; round < 300; ++round) {  // past the asks that make the filter
      for (const std::string& from : {names[9], names[11], names[12], names[14], names[30]}) {
        ASSERT_EQ(ReadStream(*s, from.c_str(), 0), Of(from));
        ASSERT_EQ(ReadStream(*s, a.c_str(), 0), Of(a));
        ASSERT_EQ(ReadStream(*s, b.c_str(), 0), both ? Of(b) : Of("<null>"));
        ASSERT_EQ(ReadStream(*s, b.c_str(), 1), Of("<null>"));
        ASSERT_EQ(ReadStream(*s, "\x01" "8\x01g", 0), Of("<null>"));
      }
    }
  }
}

// Once absent streams are asked for often, a filter answers most of them:
// every stream is still found, in any order, and nothing absent is, the
// same answers as before the filter (asked first, then after many absent).
TEST(CF_OLEInStorage, AbsentStreamsAskedOftenAnswerAsBefore) {
  CodeFileBytes g;
  constexpr int kFolders = 600;
  std::vector<std::string> names;
  for (int f = 0; f < kFolders; ++f) {
    for (const char* member : {"A", "B", "C", "D", "E"}) names.push_back("\x01" + std::to_string(f) + "\x01" + member);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    g.Add(names[i], static_cast<std::uint32_t>(i), 0, g.Stream(Of(names[i])));
  }
  auto s = Open(g.Build(false));
  struct Ask {
    std::string name;
    std::uint32_t number;
    bool present;
  };
  std::vector<Ask> asks;
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = "\x01" + std::to_string(f) + "\x01";
    asks.push_back({folder + "C", 0, true});
    asks.push_back({folder + "F", 0, false});   // a member no folder has
    asks.push_back({folder + "A", 1, false});   // another element number
    asks.push_back({folder + "B", 0, true});
    asks.push_back({"\x01" + std::to_string(f + kFolders) + "\x01" + "A", 0, false});  // a folder not there
  }
  const auto check = [&](const Ask& a) {
    EXPECT_EQ(ReadStream(*s, a.name.c_str(), a.number), a.present ? Of(a.name) : Of("<null>")) << a.name << " "
                                                                                                 << a.number;
  };
  // Before the filter: the first absent ones go to the table.
  for (std::size_t i = 0; i < 40; ++i) check(asks[i]);
  for (const Ask& a : asks) check(a);
  // In reverse, then every stream there from the last to the first.
  for (auto it = asks.rbegin(); it != asks.rend(); ++it) check(*it);
  for (auto it = names.rbegin(); it != names.rend(); ++it) check({*it, 0, true});
}

TEST(CF_OLEInStorage, NameTableToleratesAShortEnd) {
  CodeFileBytes f;
  f.Add("first", 0, 0, f.Stream(Of("1")));
  f.Add("second", 1, 0, f.Stream(Of("2")));
  Bytes b = f.Build(false);
  b.resize(b.size() - 7);  // cut inside the second name
  auto s = Open(b);
  EXPECT_EQ(ReadStream(*s, "first", 0), Of("1"));
  EXPECT_EQ(s->OpenStream("second", 0), nullptr);
  Listed l;
  Collect c(l);
  s->EnumerateStreams(c);
  EXPECT_EQ(l.items, (std::vector<std::pair<std::string, std::uint32_t>>{{"first", 0}, {"", 0}}));
  // A receiver that says stop.
  Listed one;
  one.stopAfter = 1;
  Collect stop(one);
  EXPECT_FALSE(s->EnumerateStreams(stop));
  EXPECT_EQ(one.items.size(), 1u);
}

TEST(CF_OLEInStorage, ChunkListsAndTheirDamage) {
  CodeFileBytes f;
  const std::uint32_t a = f.Raw(Of("abc"));
  const std::uint32_t d = f.Raw(Of("defg"));
  f.Add("empty", 0, 0, f.List({}));
  f.Add("zero", 1, 0, f.List({{a, 0}, {a, 3}, {d, 0}, {d, 4}}));   // empty chunks are passed over
  f.Add("raw", 2, 0, f.List({{a, 3}}), 2);                          // flag 2 reads raw
  f.Add("dup", 3, 0, f.List({{a, 3}}));
  f.Add("dup", 3, 0, f.List({{d, 4}}));                             // the first entry stays
  f.Add("late", 4, 0, f.List({{a, 2}, {2000, 10}}));                // data ends early
  f.Add("sum", 5, 0, f.List({{a, 3000}, {a, 3000}}));               // more than the file holds
  f.Add("count", 6, 0, f.Raw(Bytes{0xFF, 0xFF, 0xFF, 0x0F}));       // a count beyond the file
  f.Add("list", 7, 0, 0xFFFFFFF0u);                                 // a list beyond the file
  f.Add("far", 8, 0, f.List({{0xFFFFFFF0u, 0x10}}));                // an offset beyond the file
  auto s = Open(f.Build(false));
  EXPECT_EQ(ReadStream(*s, "empty", 0), Bytes{});
  EXPECT_EQ(ReadStream(*s, "zero", 0), Of("abcdefg"));
  EXPECT_EQ(ReadStream(*s, "raw", 0), Of("abc"));
  EXPECT_EQ(ReadStream(*s, "dup", 0), Of("abc"));
  auto late = s->OpenStream("late", 0);
  ASSERT_NE(late, nullptr);
  unsigned char buf[10];
  EXPECT_EQ(late->Read(buf, 2), 2u);
  EXPECT_EQ(MessageOf([&] { late->Read(buf, 10); }), kCorrupt);
  for (const char* name : {"sum", "count", "list"}) {
    EXPECT_EQ(MessageOf([&] { s->OpenStream(name, 0); }), kCorrupt) << name;
  }
  auto far = s->OpenStream("far", 0);
  EXPECT_EQ(MessageOf([&] { far->Read(buf, 1); }), kCorrupt);
}

TEST(CF_OLEInStorage, StreamsAreIndependentAndKeepTheStorageAlive) {
  CodeFileBytes f;
  const Bytes big = qdx_test::PseudoRandomBytes(10000, 4);
  f.Add("big", 0, 0, f.Stream(big));
  f.Add("other", 1, 0, f.Stream(qdx_test::PseudoRandomBytes(7000, 5), 1000));
  auto s = Open(f.Build(false));
  auto one = s->OpenStream("big", 0);
  auto two = s->OpenStream("big", 0);
  auto three = s->OpenStream("other", 0);
  s.reset();  // the streams hold the storage
  Bytes a, b;
  unsigned char buf[333];
  for (;;) {
    const std::uint32_t n = one->Read(buf, sizeof buf);
    a.insert(a.end(), buf, buf + n);
    const std::uint32_t m = two->Read(buf, 77);
    b.insert(b.end(), buf, buf + m);
    three->Read(buf, 50);
    if (n == 0 && m == 0) break;
  }
  EXPECT_EQ(a, big);
  EXPECT_EQ(b, big);
}

TEST(CF_OLEInStorage, CompressedStreams) {
  const Bytes text = qdx_test::PseudoRandomBytes(3000, 7);
  Bytes data;
  for (int i = 0; i < 10; ++i) data.insert(data.end(), text.begin(), text.end());
  CodeFileBytes f;
  f.Add("z", 0, 0, f.Stream(Deflated(data, 10)), 1);
  f.Add("wide", 1, 0, f.Stream(Deflated(data, 15)), 1);
  f.Add("bomb", 2, 0, f.Stream(Deflated(Bytes(5 << 20, 0), 10)), 1);
  auto s = Open(f.Build(false));
  EXPECT_EQ(ReadStream(*s, "z", 0), data);
  auto bytewise = s->OpenStream("z", 0);
  EXPECT_EQ(ReadAll(*bytewise, 1), data);
  auto wide = s->OpenStream("wide", 0);
  EXPECT_EQ(MessageOf([&] { ReadAll(*wide); }), "Zlib: INPUT DATA CORRUPT");
  s->SetInflateLimit(1 << 20);
  auto bomb = s->OpenStream("bomb", 0);
  EXPECT_EQ(MessageOf([&] { ReadAll(*bomb, 65536); }), "Zlib: INFLATED DATA TOO LARGE");
  s->SetInflateLimit(CF_OLEInStorage::kDefaultInflateLimit);
  EXPECT_EQ(ReadStream(*s, "bomb", 0).size(), 5u << 20);
}

TEST(CF_OLEInStorage, InflationReadsItsSourceIn512BytePieces) {
  const Bytes data = qdx_test::PseudoRandomBytes(20000, 8);
  qdx_test::VectorInStream source(Deflated(data, 10));
  auto inflater = LZ_InStream::Create(&source, 10);
  EXPECT_EQ(ReadAll(*inflater, 65536), data);
  EXPECT_LE(source.max_request, 512u);
  EXPECT_GT(source.reads, 20000 / 512);
}

// The count the bench compares with its floor: the bytes handed to callers
// (inflated ones for a compressed stream, each read of a stream opened twice,
// a partial read as far as it went), summed into the closed storages' total
// only when the last stream holding the storage goes.
TEST(CF_OLEInStorage, CountsTheBytesItsStreamsHandOut) {
  const Bytes stored = qdx_test::PseudoRandomBytes(5000, 11);
  Bytes text;
  for (int i = 0; i < 8; ++i) text.insert(text.end(), stored.begin(), stored.begin() + 1000);
  CodeFileBytes f;
  f.Add("stored", 0, 0, f.Stream(stored, 700));
  f.Add("z", 1, 0, f.Stream(Deflated(text, 10)), 1);
  auto s = Open(f.Build(false));
  EXPECT_EQ(ReadStream(*s, "stored", 0).size(), stored.size());
  EXPECT_EQ(ReadStream(*s, "stored", 0).size(), stored.size());
  EXPECT_EQ(ReadStream(*s, "z", 0).size(), text.size());
  EXPECT_EQ(s->StreamBytes(), 2 * stored.size() + text.size());
  auto partial = s->OpenStream("stored", 0);
  unsigned char buf[1500];
  EXPECT_EQ(partial->Read(buf, 3), 3u);
  EXPECT_EQ(partial->Read(buf, sizeof buf), sizeof buf);
  EXPECT_EQ(ReadStream(*s, "absent", 0), Of("<null>"));
  const std::uint64_t expected = 2 * stored.size() + text.size() + 3 + sizeof buf;
  EXPECT_EQ(s->StreamBytes(), expected);
  const std::uint64_t closedBefore = CF_OLEInStorage::StreamBytesOfClosed();
  s.reset();  // the partial stream still holds it
  EXPECT_EQ(CF_OLEInStorage::StreamBytesOfClosed(), closedBefore);
  partial.reset();
  EXPECT_EQ(CF_OLEInStorage::StreamBytesOfClosed(), closedBefore + expected);
}

}  // namespace
