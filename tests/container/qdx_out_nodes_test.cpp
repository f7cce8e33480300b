/*
 * Writes trees of folders, value streams and bundles into a container file and compares what is
 * stored. WriteTree hands a callback the root folder; functions wrapped in StreamFn, BundleFn or
 * FolderFn run on the node that the matching Process call opens, and StoredStream reads a stream
 * back by name and folder once the tree is written. Nodes are reference counted and are finished
 * when the last reference goes, so several tests hold on to one to see when that happens and what
 * a failure then does.
 */
#include "container/qdx_out_nodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "container/qdx_test_support.h"
#include "container/test_streams.h"

namespace {

using cftest::Bytes;
using cftest::ContainerFile;
using qdx_test::MessageOf;
using qdxtest::BundleFn;
using qdxtest::FolderFn;
using qdxtest::StoredStream;
using qdxtest::StreamFn;
using qdxtest::WriteTree;
using qdxtest::WriteValues;

// Has no element code of its own. It is used just for its type_info, and the int inside does not
// make it count as a stored long.
struct NotAStoredType {
  int x;
};

TEST(QDX_OutNodes, EveryElementTypeHasItsCodeAndLayout) {
  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    WriteValues<bool>(root, "bool", {true, false});
    WriteValues<char>(root, "char", {'a', '\xFF'});
    WriteValues<unsigned char>(root, "uchar", {0x80});
    WriteValues<std::int16_t>(root, "short", {-2});
    WriteValues<std::uint16_t>(root, "ushort", {0x1234});
    WriteValues<std::int32_t>(root, "long", {-1, 0x01020304});
    WriteValues<std::uint32_t>(root, "ulong", {0xA1B2C3D4u});
    WriteValues<float>(root, "float", {1.0f});
    WriteValues<double>(root, "double", {-2.0});
    WriteValues<std::string>(root, "string", {"xy", ""});
    WriteValues<std::u16string>(root, "wstring", {u"abc", u""});
    WriteValues<Variant>(root, "variant", {Variant(static_cast<std::int32_t>(7))});
  });
  // Each entry is the two-byte element code and then the values, low byte first. Strings carry a
  // 16-bit length counted in units, so abc in UTF-16 is 3 followed by six bytes, and an empty
  // string is just its zero length.
  const std::vector<std::pair<const char*, Bytes>> expected = {
      {"bool", {1, 0, 1, 0}},
      {"char", {2, 0, 'a', 0xFF}},
      {"uchar", {3, 0, 0x80}},
      {"short", {4, 0, 0xFE, 0xFF}},
      {"ushort", {5, 0, 0x34, 0x12}},
      {"long", {6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}},
      {"ulong", {7, 0, 0xD4, 0xC3, 0xB2, 0xA1}},
      {"float", {8, 0, 0, 0, 0x80, 0x3F}},
      {"double", {9, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"string", {10, 0, 2, 0, 'x', 'y', 0, 0}},
      {"wstring", {11, 0, 3, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
      {"variant", {12, 0, 0x22, 0x10, 7, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : expected) EXPECT_EQ(StoredStream(file, name), bytes) << name;
}

TEST(QDX_OutNodes, AnUnknownTypeIsRawBytesAndTypedAccessIsRefused) {
  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    StreamFn raw([](QDX_OutStream& s) {
      EXPECT_EQ(s.ElementType(), typeid(void));
      // The cast itself throws, before anything is written, so the same stream can still take the
      // raw bytes below.
      EXPECT_EQ(MessageOf([&] { QDX_OutCast<std::int32_t>(s); }),
                "A value stream was written with values of another type");
      // On a void stream the count is in bytes; the three bytes follow element code 0.
      QDX_OutCast<void>(s).Write("\x01\x02\x03", 3);
    });
    root.ProcessStream(raw, typeid(NotAStoredType), "raw", 0);
    // int is the stored 32-bit long here.
    StreamFn asInt([](QDX_OutStream& s) { EXPECT_EQ(s.ElementType(), typeid(std::int32_t)); });
    root.ProcessStream(asInt, typeid(int), "int", 0);
    // A stream that gets no values still stores its element code.
    WriteValues<std::uint16_t>(root, "empty", {});
  });
  EXPECT_EQ(StoredStream(file, "raw"), (Bytes{0, 0, 1, 2, 3}));
  EXPECT_EQ(StoredStream(file, "int"), (Bytes{6, 0}));
  EXPECT_EQ(StoredStream(file, "empty"), (Bytes{5, 0}));
}

TEST(QDX_OutNodes, StringsUpToTheirLengthFieldAreKeptLongerOnesRefused) {
  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    // 65535 is the most a 16-bit length field can hold; the length of a string one unit longer
    // would wrap to 0.
    WriteValues<std::u16string>(root, "max", {std::u16string(65535, u'x')});
    StreamFn tooLong([](QDX_OutStream& s) {
      const std::string big(65536, 'x');
      EXPECT_EQ(MessageOf([&] { QDX_OutCast<std::string>(s).Write(&big, 1); }),
                "A string of 65536 units is too long for the container");
    });
    root.ProcessStream(tooLong, typeid(std::string), "long", 0);
  });
  const Bytes max = StoredStream(file, "max");
  // Two bytes of code, two of length and two per unit: 131074 in all.
  ASSERT_EQ(max.size(), 4u + 2u * 65535u);
  EXPECT_EQ(GetU16(&max[2]), 65535u);
  // The refused string left neither a length nor text behind, just the code.
  EXPECT_EQ(StoredStream(file, "long"), (Bytes{10, 0}));
}

// Reports its fields backwards.
struct Backwards final : QDX_FieldsEnumerator {
  void EnumerateFields(QDX_FieldReceiver& r) const override {
    // The index decides a column's place, not the order of the calls: the field with index 0 comes
    // first although it is reported last.
    r.AddField(typeid(std::int32_t), "second", 1);
    r.AddField(typeid(std::int32_t), "first", 0);
  }
};

TEST(QDX_OutNodes, BundlesAreColumnsInFieldOrderFromThePrototype) {
  ContainerFile file;
  std::vector<std::string> created;
  WriteTree(file, [&](QDX_OutFolder& root) {
    BundleFn none([](QDX_OutBundle&) {});
    // No record is written, yet the prototype's fields already make the columns, so both streams
    // of folder 0 hold their bare code.
    root.ProcessBundle(none, QDX_Attr_Rec(), "Empty{}", 0);  // folder 0
    BundleFn three([](QDX_OutBundle& b) {
      // Each record is split over the columns: one gets 0, 1, 2 and the other 10, 11, 12.
      for (std::uint32_t i = 0; i < 3; ++i) b.WriteRecord(QDX_Attr_Rec_Out(i, 10 + i));
    });
    root.ProcessBundle(three, QDX_Attr_Rec(), "Attrs{}", 0);  // folder 1
    BundleFn backwards([](QDX_OutBundle&) {});
    root.ProcessBundle(backwards, Backwards(), "Back{}", 0);  // folder 2
  });
  EXPECT_EQ(StoredStream(file, "m_NameRef", 0), (Bytes{6, 0}));
  EXPECT_EQ(StoredStream(file, "m_ValueRef", 0), (Bytes{6, 0}));
  EXPECT_EQ(StoredStream(file, "m_NameRef", 1), (Bytes{6, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(StoredStream(file, "m_ValueRef", 1), (Bytes{6, 0, 10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0}));
  // The columns were created in field order: the first gets the lower name id.
  const cftest::CodeFileLayout layout(file.CodeFile());
  // The key is the folder's number between two \x01 characters, then the name. The literals are
  // split because a hex escape swallows the hex digits after it: joined, the 2 and the f of the
  // name would become part of the escapes.
  const auto* first = layout.Find("\x01" "2\x01" "first", 0);
  const auto* second = layout.Find("\x01" "2\x01" "second", 0);
  ASSERT_TRUE(first && second);
  EXPECT_LT(first->chunkListOffset, second->chunkListOffset);
}

// Long arrays and strings are written in gathered pieces: every element in
// its place, across the pieces' edges.
TEST(QDX_OutNodes, LongArraysKeepEveryElementInPlace) {
  std::vector<std::uint16_t> units(1000);
  // Multiples of 257 cut to 16 bits: 3 gives 0x0303 and 256 wraps to 0x0100. As 257 is odd, no two
  // of the 1000 values are equal, so a misplaced element shows.
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<std::uint16_t>(0x0100 * i + i);
  std::vector<std::int32_t> longs(300);
  // From i = 128 on the product passes 0x7FFFFFFF and the cast makes it negative, so the sign bit
  // is covered too.
  for (std::size_t i = 0; i < longs.size(); ++i) longs[i] = static_cast<std::int32_t>(0x01020304u * i);
  std::vector<double> doubles(200);
  // Element 0 is -0.0, which equals 0.0 as a number but not in its bits; the byte comparison below
  // notices a lost sign.
  for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] = -0.5 * static_cast<double>(i);
  std::vector<bool> flags(600);
  for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = i % 3 == 0;
  std::u16string text(700, u'\0');
  // Counts down from 0xD7FF to 0xD544, so the units differ from each other and stay below the
  // surrogate range.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(0xD7FF - i);
  ContainerFile file;
  WriteTree(file, [&](QDX_OutFolder& root) {
    WriteValues<std::uint16_t>(root, "units", units);
    WriteValues<std::int32_t>(root, "longs", longs);
    WriteValues<double>(root, "doubles", doubles);
    WriteValues<bool>(root, "flags", flags);
    WriteValues<std::u16string>(root, "texts", {text, u"", text});
  });
  // Builds the expected stream independently of the writer: the code, then element i at byte 2 +
  // size * i. Element 3 of a 16-bit array therefore starts at byte 8.
  auto stored = [](std::uint16_t code, std::size_t size, const std::function<void(unsigned char*, std::size_t)>& put,
                   std::size_t count) {
    Bytes b(2 + size * count);
    PutU16(b.data(), code);
    for (std::size_t i = 0; i < count; ++i) put(&b[2 + size * i], i);
    return b;
  };
  EXPECT_EQ(StoredStream(file, "units"),
            stored(5, 2, [&](unsigned char* p, std::size_t i) { PutU16(p, units[i]); }, units.size()));
  EXPECT_EQ(StoredStream(file, "longs"),
            stored(6, 4, [&](unsigned char* p, std::size_t i) { PutU32(p, static_cast<std::uint32_t>(longs[i])); },
                   longs.size()));
  EXPECT_EQ(StoredStream(file, "doubles"),
            stored(9, 8, [&](unsigned char* p, std::size_t i) { PutU64(p, std::bit_cast<std::uint64_t>(doubles[i])); },
                   doubles.size()));
  EXPECT_EQ(StoredStream(file, "flags"),
            stored(1, 1, [&](unsigned char* p, std::size_t i) { *p = flags[i] ? 1 : 0; }, flags.size()));
  Bytes texts{11, 0};
  // Strings vary in length, so their stream is built unit by unit. 700 is 0x02BC and its length
  // field reads BC 02; the empty string in the middle adds two zero bytes, and a slip there would
  // shift the whole text after it.
  for (const std::u16string& t : {text, std::u16string(), text}) {
    texts.push_back(static_cast<unsigned char>(t.size() & 0xFF));
    texts.push_back(static_cast<unsigned char>(t.size() >> 8));
    for (char16_t u : t) {
      texts.push_back(static_cast<unsigned char>(u & 0xFF));
      texts.push_back(static_cast<unsigned char>(u >> 8));
    }
  }
  EXPECT_EQ(StoredStream(file, "texts"), texts);
}

// A prototype reporting its fields in any order, some twice, many or with
// long names: one column per index, in index order, named by the last report.
TEST(QDX_OutNodes, BundleColumnsFollowTheLastReportOfEachIndex) {
  struct Fields final : QDX_FieldsEnumerator {
    std::vector<std::pair<std::string, std::uint32_t>> reported;
    void EnumerateFields(QDX_FieldReceiver& r) const override {
      // Each name from a text of its own, gone once reported.
      for (const auto& [name, index] : reported) {
        // The copy dies at the end of each turn, so a receiver that kept the pointer instead of
        // the text would be left with a dangling one.
        const std::string copy = name;
        r.AddField(typeid(std::int32_t), copy.c_str(), index);
      }
    }
  };
  const std::string longName(300, 'n');
  // In the first case indexes 2, 5 and 7 give a, b and c, with b taking index 5 from old. In the
  // second x4 is reported last and takes the place of f4 among twelve columns. The last two use a
  // name of 300 characters, once for a new index and once to replace a short name.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::uint32_t>> reported;
    std::vector<std::string> columns;  // in index order
  } cases[] = {
      {"backwards, one index twice", {{"c", 7}, {"a", 2}, {"old", 5}, {"b", 5}}, {"a", "b", "c"}},
      {"more than a record has",
       {{"f0", 0}, {"f1", 1}, {"f2", 2}, {"f3", 3}, {"f4", 4}, {"f5", 5}, {"f6", 6}, {"f7", 7}, {"f8", 8},
        {"f9", 9}, {"fa", 10}, {"fb", 11}, {"x4", 4}},
       {"f0", "f1", "f2", "f3", "x4", "f5", "f6", "f7", "f8", "f9", "fa", "fb"}},
      {"a name longer than the room for names", {{"z", 1}, {longName, 0}, {"y", 2}}, {longName, "z", "y"}},
      {"a long name replacing a short one", {{"z", 1}, {"y", 0}, {longName, 1}}, {"y", longName}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fields prototype;
    prototype.reported = c.reported;
    ContainerFile file;
    WriteTree(file, [&](QDX_OutFolder& root) {
      // The record has values for indexes 0 and 1; columns at other indexes must be created all
      // the same.
      BundleFn one([](QDX_OutBundle& b) { b.WriteRecord(QDX_Attr_Rec_Out(1, 2)); });
      root.ProcessBundle(one, prototype, "B{}", 0);
    });
    const cftest::CodeFileLayout layout(file.CodeFile());
    std::size_t previous = 0;
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const auto* record = layout.Find("\x01" "0\x01" + c.columns[i], 0);
      ASSERT_TRUE(record) << c.columns[i];
      // A higher offset stands for a later creation. The first column has no predecessor to
      // compare with.
      if (i > 0) {
        EXPECT_LT(previous, record->chunkListOffset) << c.columns[i];
      }
      previous = record->chunkListOffset;
    }
    // A replaced name must not leave a stream of its own. Only the first case reports this name;
    // for the others the check holds anyway.
    EXPECT_EQ(layout.Find("\x01" "0\x01" "old", 0), nullptr);
  }
}

TEST(QDX_OutNodes, ANodeClosesWhenItsLastReferenceGoes) {
  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder2& root) {
    ReferredPtr<QDX_OutFolder2> kept;
    FolderFn keep([&](QDX_OutFolder& f) {
      auto& counted = dynamic_cast<QDX_OutFolder2&>(f);
      // While the processor runs, the one reference is the one held by the call that opened the
      // folder.
      EXPECT_EQ(counted.RefCount(), 1u);
      // Adopt takes over a reference without adding one, so it has to be added first. Without this
      // the folder would be finished when ProcessSubFolder returns, and kept would point to a node
      // already let go.
      counted.AddRef();
      kept.Adopt(&counted);
    });
    root.ProcessSubFolder(keep, "Kept/", 0);
    ASSERT_TRUE(kept);
    // ProcessSubFolder has dropped its reference by now and kept holds the only one.
    EXPECT_EQ(kept->RefCount(), 1u);
    WriteValues<std::int32_t>(*kept, "late", {5});  // still open
    // Dropping the last reference finishes the folder while the root is still open.
    kept.Reset();
  });
  EXPECT_EQ(StoredStream(file, "late", 0), (Bytes{6, 0, 5, 0, 0, 0}));
}

// A processor may keep a reference of its own to a node; letting it go on
// the success path, however the holder does it, finishes the node.
TEST(QDX_OutNodes, AKeptReferenceLetGoNormallyFinishesTheNode) {
  using Let = std::function<void(ReferredPtr<QDX_OutFolder2>&, QDX_OutFolder2& root)>;
  // Each way makes kept give up the folder by another operation of the pointer. Those that put a
  // second folder in its place must let go of that one too, or it would stay open.
  const struct {
    const char* what;
    Let let;
  } ways[] = {
      {"destroyed", [](ReferredPtr<QDX_OutFolder2>& kept, QDX_OutFolder2&) {
         // Moving empties kept, so the folder is finished by the destructor of this local at the
         // end of the lambda.
         const ReferredPtr<QDX_OutFolder2> last(std::move(kept));
       }},
      {"copy-assigned",
       [](ReferredPtr<QDX_OutFolder2>& kept, QDX_OutFolder2&) {
         const ReferredPtr<QDX_OutFolder2> empty;
         kept = empty;
       }},
      {"move-assigned", [](ReferredPtr<QDX_OutFolder2>& kept, QDX_OutFolder2&) { kept = ReferredPtr<QDX_OutFolder2>(); }},
      {"assigned another", [](ReferredPtr<QDX_OutFolder2>& kept, QDX_OutFolder2& root) {
         ReferredPtr<QDX_OutFolder2> other;
         root.CreateSubFolder(other, "Other/", 0);
         // Assigning lets go of the first folder and shares the second, so from here both pointers
         // must be reset before Other/ is finished.
         kept = other;
         kept.Reset();
         other.Reset();
       }},
      {"adopting another", [](ReferredPtr<QDX_OutFolder2>& kept, QDX_OutFolder2& root) {
         ReferredPtr<QDX_OutFolder2> other;
         root.CreateSubFolder(other, "Other/", 0);
         // Supplies the reference that Adopt takes over; otherwise kept and other would release
         // the same one twice.
         other->AddRef();
         kept.Adopt(other.get());
         kept.Reset();
         other.Reset();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ContainerFile file;
    // MessageOf returns this fixed text when nothing is thrown, so the check is that the whole
    // tree was closed without a complaint about an incomplete file.
    EXPECT_EQ(MessageOf([&] {
                WriteTree(file, [&](QDX_OutFolder2& root) {
                  ReferredPtr<QDX_OutFolder2> kept;
                  FolderFn keep([&](QDX_OutFolder& f) {
                    auto& counted = dynamic_cast<QDX_OutFolder2&>(f);
                    counted.AddRef();
                    kept.Adopt(&counted);
                  });
                  root.ProcessSubFolder(keep, "Kept/", 0);
                  WriteValues<std::int32_t>(*kept, "late", {5});
                  way.let(kept, root);
                });
              }),
              "<no FilterException>");
    // Kept/ was opened before any Other/ folder, so it is folder 0 in each of the ways.
    EXPECT_EQ(StoredStream(file, "late", 0), (Bytes{6, 0, 5, 0, 0, 0}));
  }
}

// Finishing a node that a holder lets go can fail: an assignment reports it,
// a destructor cannot and leaves the code file failed instead.
TEST(QDX_OutNodes, AFailedFinishOnReleaseIsNeverLost) {
  // A folder whose only working part is Finish; the other overrides are empty because the base
  // leaves them to be defined. The flag lives in the test, since the node is gone when the result
  // is checked.
  struct Failing final : QDX_OutFolder2 {
    bool* finished;
    explicit Failing(bool* f) : finished(f) {}
    void ProcessSubFolder(QDX_OutFolderProcessor&, const char*, std::uint32_t) override {}
    void ProcessStream(QDX_OutStreamProcessor&, const std::type_info&, const char*, std::uint32_t) override {}
    void ProcessBundle(QDX_OutBundleProcessor&, const QDX_FieldsEnumerator&, const char*, std::uint32_t) override {}
    void Renumber(const std::uint32_t*, std::uint32_t) override {}
    void CreateSubFolder(ReferredPtr<QDX_OutFolder2>&, const char*, std::uint32_t) override {}
    void CreateValueStream(ReferredPtr<QDX_OutStream2>&, const std::type_info&, const char*, std::uint32_t) override {}
    void CreateBundle(ReferredPtr<QDX_OutBundle2>&, const QDX_FieldsEnumerator&, const char*, std::uint32_t) override {}

   protected:
    // Sets the flag before throwing, so the test can tell that finishing was tried even where the
    // exception does not get out.
    void Finish() override {
      *finished = true;
      ThrowFilterException("Disk full");
    }
  };
  bool finished = false;
  ReferredPtr<QDX_OutFolder2> held(new Failing(&finished));
  // Assigning an empty pointer drops the last reference, and the failure of Finish passes through
  // the assignment to the caller.
  EXPECT_EQ(MessageOf([&] { held = ReferredPtr<QDX_OutFolder2>(); }), "Disk full");
  EXPECT_TRUE(finished);
  // The pointer is empty despite the exception, so its destructor has nothing left to release a
  // second time.
  EXPECT_FALSE(held);
  finished = false;
  { ReferredPtr<QDX_OutFolder2> scoped(new Failing(&finished)); }  // no exception leaves the destructor
  EXPECT_TRUE(finished);
}

TEST(QDX_OutNodes, ANodeGivenUpUnfinishedLeavesTheCodeFileIncomplete) {
  ContainerFile file;
  EXPECT_EQ(MessageOf([&] {
              WriteTree(file, [](QDX_OutFolder2& root) {
                // The exception is caught inside the callback, so WriteTree sees a normal return.
                // The dropped stream must still make the file fail at the end, or a truncated
                // container would pass as complete.
                try {
                  ReferredPtr<QDX_OutStream2> stream;
                  root.CreateValueStream(stream, typeid(std::int32_t), "dropped", 0);
                  ThrowFilterException("Stopped");  // the holder lets go while this unwinds
                } catch (const FilterException&) {
                }
              });
            }),
            "The code file is incomplete");
  // A processor's failure unwinds quietly and the failure passes unchanged.
  ContainerFile second;
  EXPECT_EQ(MessageOf([&] {
              // The root is created by hand here, so the exception travels through the folder and
              // root references as they unwind. The caller must get the first failure, not the
              // message about an incomplete file.
              second.Write(false, [](const std::shared_ptr<CF_OLEOutStorage>& storage) {
                ReferredPtr<QDX_OutFolder2> root;
                QDX_CreateRootFolder(root, storage);
                FolderFn fails([](QDX_OutFolder& f) {
                  WriteValues<std::int32_t>(f, "written", {1});
                  ThrowFilterException("Disk full");
                });
                root->ProcessSubFolder(fails, "Sub/", 0);
              });
            }),
            "Disk full");
}

// A record of longs handed over as values stores what the same record
// stores through WriteRecord, byte for byte in the whole code file: a few
// records (held in the bundle) and many (past what a column holds, and past
// the code file's front of a stream), a prototype with an index the values
// do not reach, and both ways mixed in one bundle.
TEST(QDX_OutNodes, LongRecordsStoreWhatTheirRecordsStore) {
  // Columns a and b take the two values; far has index 5, beyond what the records supply, and is
  // reported between them.
  struct Three final : QDX_FieldsEnumerator {
    void EnumerateFields(QDX_FieldReceiver& r) const override {
      r.AddField(typeid(std::int32_t), "a", 0);
      r.AddField(typeid(std::int32_t), "far", 5);
      r.AddField(typeid(std::int32_t), "b", 1);
    }
  };
  enum class Way { kRecords, kLongs, kMixed };
  auto write = [](Way way, std::uint32_t records) {
    ContainerFile file;
    WriteTree(file, [&](QDX_OutFolder& root) {
      BundleFn fill([&](QDX_OutBundle& b) {
        for (std::uint32_t i = 0; i < records; ++i) {
          // For i = 3 this gives 0x03030303 and -3. The multiplication is unsigned, so it wraps
          // for large i instead of overflowing a signed type.
          const std::int32_t values[2] = {static_cast<std::int32_t>(i * 0x01010101u), -static_cast<std::int32_t>(i)};
          // When mixed, records 0, 3, 6 and so on go through WriteRecord and the rest through
          // WriteLongs, so values from both ways must keep their order within a column. With a
          // single record the mixed way is the same as the record way.
          if (way == Way::kRecords || (way == Way::kMixed && i % 3 == 0)) {
            b.WriteRecord(QDX_Attr_Rec_Out(static_cast<std::uint32_t>(values[0]), static_cast<std::uint32_t>(values[1])));
          } else {
            b.WriteLongs(values, 2);
          }
        }
      });
      root.ProcessBundle(fill, Three(), "Longs{}", 0);
      root.ProcessBundle(fill, Three(), "Longs{}", 1);  // two bundles, their chunks in turn
    });
    return file.CodeFile();
  };
  for (const std::uint32_t records : {1u, 3u, 40u, 700u}) {
    SCOPED_TRACE(records);
    // The file written through WriteRecord is the reference; whole code files are compared, so a
    // different split into chunks would fail as well as a wrong value.
    const Bytes expected = write(Way::kRecords, records);
    EXPECT_EQ(write(Way::kLongs, records), expected);
    EXPECT_EQ(write(Way::kMixed, records), expected);
  }
}

// Another bundle gets the values as a record whose fields are the values in
// order; a column of another type is refused as WriteRecord refuses it.
TEST(QDX_OutNodes, LongRecordsOfAnotherBundleAndOfAnotherColumnType) {
  // Overrides WriteRecord alone, so WriteLongs runs as inherited and has to reach the columns
  // through a record.
  struct Recording final : QDX_OutBundle {
    struct Longs final : QDX_Out<std::int32_t> {
      std::vector<std::int32_t> written;
      void Write(const std::int32_t* v, std::uint32_t n) override { written.insert(written.end(), v, v + n); }
    };
    Longs columns[4];
    void WriteRecord(const QDX_OutRecord& record) override {
      // Asks for index 3 as well, past the three values given: a field the values do not reach
      // must write nothing.
      for (std::uint32_t i = 0; i < 4; ++i) record.WriteField(i, &columns[i]);
    }
  } recording;
  const std::int32_t values[3] = {7, -8, 9};
  recording.WriteLongs(values, 3);
  // With a count of 1 just column 0 grows, to 7, 7; the other values in the array are not read
  // into columns 1 and 2.
  recording.WriteLongs(values, 1);
  EXPECT_EQ(recording.columns[0].written, (std::vector<std::int32_t>{7, 7}));
  EXPECT_EQ(recording.columns[1].written, (std::vector<std::int32_t>{-8}));
  EXPECT_EQ(recording.columns[2].written, (std::vector<std::int32_t>{9}));
  EXPECT_TRUE(recording.columns[3].written.empty());

  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    BundleFn wrong([](QDX_OutBundle& b) {
      const std::int32_t two[2] = {1, 2};
      // The exception is caught within the processor, so the bundle is closed normally and
      // WriteTree is expected to succeed.
      EXPECT_EQ(MessageOf([&] { b.WriteLongs(two, 2); }), "A value stream was written with values of another type");
    });
    // m_String is a UTF-16 string column.
    root.ProcessBundle(wrong, QDX_NumberedString_Out(1, u"x"), "Strings{}", 0);
  });
}

TEST(QDX_OutNodes, ATypeMismatchIsAFilterException) {
  ContainerFile file;
  WriteTree(file, [](QDX_OutFolder& root) {
    BundleFn wrong([](QDX_OutBundle& b) {
      EXPECT_EQ(MessageOf([&] { b.WriteRecord(QDX_NumberedString_Out(1, u"x")); }),
                "A value stream was written with values of another type");
    });
    // Columns of the attribute record: m_ValueRef is a long, not a string.
    root.ProcessBundle(wrong, QDX_Attr_Rec(), "Attrs{}", 0);
  });
}

// Streams of other implementations: one of QDX_Out<T> casts to it and to
// nothing else; one that only claims an element type is refused.
TEST(QDX_OutNodes, AStreamCastsOnlyToItsOwnElementType) {
  struct Longs final : QDX_Out<std::int32_t> {
    std::vector<std::int32_t> written;
    void Write(const std::int32_t* v, std::uint32_t n) override { written.insert(written.end(), v, v + n); }
  } longs;
  // Reports the 32-bit type but does not derive from QDX_Out of it. A cast that believed
  // ElementType alone would call a Write this object does not have.
  struct Claims final : QDX_OutStream {
    const std::type_info& ElementType() const override { return typeid(std::int32_t); }
  } claims;
  QDX_WriteValue<std::int32_t>(&longs, 7);
  // The cast gives back the very same object, not a wrapper around it.
  EXPECT_EQ(&QDX_OutCast<std::int32_t>(longs), &longs);
  EXPECT_EQ(longs.written, std::vector<std::int32_t>{7});
  const char* refused = "A value stream was written with values of another type";
  // Equal size is not enough: signed and unsigned longs are different element types, and void is
  // no way round the check either.
  EXPECT_EQ(MessageOf([&] { QDX_OutCast<std::uint32_t>(longs); }), refused);
  EXPECT_EQ(MessageOf([&] { QDX_OutCast<void>(longs); }), refused);
  EXPECT_EQ(MessageOf([&] { QDX_OutCast<std::int32_t>(claims); }), refused);
  // A null stream is reported with the same message instead of being dereferenced.
  EXPECT_EQ(MessageOf([&] { QDX_WriteValue<std::int32_t>(nullptr, 1); }), refused);
}

TEST(QDX_OutNodes, ATypedProcessorAlwaysGetsItsType) {
  ContainerFile file;
  // Run opens the stream with the template's element type and passes it to Write already typed, so
  // the processor needs no cast.
  struct Units final : QDX_TypedStreamProcessor<std::uint16_t> {
    void Write(QDX_Out<std::uint16_t>& s) override {
      const std::uint16_t text[] = {'H', 'i'};
      s.Write(text, 2);
    }
  } units;
  WriteTree(file, [&](QDX_OutFolder& root) { units.Run(root, "!1:Unicodes", 0); });
  EXPECT_EQ(StoredStream(file, "!1:Unicodes"), (Bytes{5, 0, 'H', 0, 'i', 0}));
}

}  // namespace
