#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/interface_ids.h"
#include "host/document/document_data.h"
#include "host/document/document_file.h"
#include "host/document/document_kinds.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;

// A record of each kind below that differs from the empty one, and another
// that differs from both.
template <class R>
struct Filled;
template <>
struct Filled<StoryRecord> {
  static StoryRecord A() {
    StoryRecord r;
    r.text = u"one";
    r.own_length = 3;
    r.frames = {7, 8};
    return r;
  }
  static StoryRecord B() {
    StoryRecord r = A();
    r.missing_strands.insert(kClass_TrackChangesStrand);
    return r;
  }
};
template <>
struct Filled<DocumentRecord> {
  static DocumentRecord A() {
    DocumentRecord r;
    r.stories = {3, 4};
    r.setting_244 = 1;
    return r;
  }
  static DocumentRecord B() {
    DocumentRecord r = A();
    r.cross_reference_prefix = u"see ";
    return r;
  }
};
template <>
struct Filled<ParagraphStyleRecord> {
  static ParagraphStyleRecord A() {
    ParagraphStyleRecord r;
    r.name = u"Body";
    r.composition.alignment = 1;
    return r;
  }
  static ParagraphStyleRecord B() {
    ParagraphStyleRecord r = A();
    r.attributes.reset();
    return r;
  }
};
template <>
struct Filled<FrameRecord> {
  static FrameRecord A() {
    FrameRecord r;
    r.story = 3;
    r.bounds = PMRect(0, 0, 10, 20);
    return r;
  }
  static FrameRecord B() {
    FrameRecord r = A();
    r.hidden = true;
    return r;
  }
};
template <>
struct Filled<LayoutPageRecord> {
  static LayoutPageRecord A() {
    LayoutPageRecord r;
    r.spread = 2;
    r.number_text = u"1";
    return r;
  }
  static LayoutPageRecord B() {
    LayoutPageRecord r = A();
    r.number_text = u"ii";
    return r;
  }
};
template <>
struct Filled<HyperlinkSourceRecord> {
  static HyperlinkSourceRecord A() {
    HyperlinkSourceRecord r;
    r.story = 3;
    r.end = 2;
    r.name = u"link";
    return r;
  }
  static HyperlinkSourceRecord B() {
    HyperlinkSourceRecord r = A();
    r.name = u"other";
    return r;
  }
};
template <>
struct Filled<FootnoteRecord> {
  static FootnoteRecord A() {
    FootnoteRecord r;
    r.story = 3;
    return r;
  }
  static FootnoteRecord B() {
    FootnoteRecord r;
    r.story = 4;
    return r;
  }
};

// Boxed (stories, the document, styles, frames, pages) and held in place
// (hyperlink sources, footnotes): callers see the same record either way.
template <class R>
class ObjectRecords : public ::testing::Test {};
using Kinds = ::testing::Types<StoryRecord, DocumentRecord, ParagraphStyleRecord, FrameRecord, LayoutPageRecord,
                               HyperlinkSourceRecord, FootnoteRecord>;
TYPED_TEST_SUITE(ObjectRecords, Kinds);

// The other kind a record is not: RecordIf gives null for it.
template <class R>
using OtherKind = std::conditional_t<std::is_same_v<R, StoryRecord>, NoteRecord, StoryRecord>;

TYPED_TEST(ObjectRecords, TheAccessorGivesTheRecordOfItsKindOnly) {
  using R = TypeParam;
  ObjectData object{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()};
  const ObjectData& view = object;
  ASSERT_NE(RecordIf<R>(&object), nullptr);
  EXPECT_EQ(*RecordIf<R>(&view), Filled<R>::A());
  // Reading and writing reach the same record, by the object or by its record.
  EXPECT_EQ(RecordIf<R>(&object), RecordIf<R>(&view));
  EXPECT_EQ(RecordIf<R>(&object.record), RecordIf<R>(&view));
  EXPECT_TRUE(HoldsRecord<R>(object.record));
  EXPECT_EQ(RecordIf<OtherKind<R>>(&object), nullptr);
  EXPECT_EQ(RecordIf<OtherKind<R>>(&view), nullptr);
  EXPECT_FALSE(HoldsRecord<OtherKind<R>>(object.record));
  EXPECT_EQ(RecordIf<R>(static_cast<const ObjectData*>(nullptr)), nullptr);
  EXPECT_EQ(RecordIf<R>(static_cast<ObjectRecord*>(nullptr)), nullptr);

  // The visit sees the record as its own kind, at the same place.
  const void* visited = nullptr;
  VisitRecord(
      [&](const auto& r) {
        EXPECT_TRUE((std::is_same_v<std::remove_cvref_t<decltype(r)>, R>));
        visited = &r;
      },
      view.record);
  EXPECT_EQ(visited, RecordIf<R>(&view));
  VisitRecord(
      [](auto& r) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, R>) r = Filled<R>::B();
      },
      object.record);
  EXPECT_EQ(*RecordIf<R>(&view), Filled<R>::B());
  EXPECT_EQ(KindName(object.record), KindTraits<R>::kName);
}

TYPED_TEST(ObjectRecords, CopiesAreIndependentAndEqualByContent) {
  using R = TypeParam;
  const ObjectData a{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()};
  ObjectData copy = a;
  EXPECT_EQ(copy, a);
  EXPECT_NE(RecordIf<R>(&copy), RecordIf<R>(&a));  // its own record, not a shared one
  *RecordIf<R>(&copy) = Filled<R>::B();
  EXPECT_EQ(*RecordIf<R>(&a), Filled<R>::A());
  EXPECT_FALSE(copy == a);

  // Equal records made apart compare equal; the kind counts too.
  const ObjectData same{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()};
  EXPECT_EQ(same, a);
  ObjectData other = a;
  other.record = OtherKind<R>{};
  EXPECT_FALSE(other == a);
  other = a;
  EXPECT_EQ(other, a);
}

// A pointer to an object's record stays its record when a record of the
// same kind is assigned over it (as the table's Put and the edits do).
TYPED_TEST(ObjectRecords, AssigningTheSameKindWritesIntoTheRecordInPlace) {
  using R = TypeParam;
  ObjectData object{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()};
  const R* at = RecordIf<R>(&object);

  const ObjectRecord b = Filled<R>::B();
  object.record = b;  // copied
  EXPECT_EQ(RecordIf<R>(&object), at);
  EXPECT_EQ(*at, Filled<R>::B());

  ObjectRecord a = Filled<R>::A();
  object.record = std::move(a);  // moved
  EXPECT_EQ(RecordIf<R>(&object), at);
  EXPECT_EQ(*at, Filled<R>::A());

  object.record = Filled<R>::B();  // the record itself
  EXPECT_EQ(RecordIf<R>(&object), at);
  EXPECT_EQ(*at, Filled<R>::B());

  ObjectTable<ObjectData> table;
  const R* placed = RecordIf<R>(table.emplace(5, object).first);
  table.Put(5, ObjectData{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()});
  EXPECT_EQ(RecordIf<R>(table.Find(5)), placed);
  EXPECT_EQ(*placed, Filled<R>::A());
}

TYPED_TEST(ObjectRecords, AMovedFromObjectIsStillUsable) {
  using R = TypeParam;
  ObjectData from{KindTraits<R>::kDefaultClass, {}, Filled<R>::A()};
  const ObjectData to = std::move(from);
  EXPECT_EQ(*RecordIf<R>(&to), Filled<R>::A());
  // Still of its kind; a boxed one reads as the empty record.
  ASSERT_NE(RecordIf<R>(static_cast<const ObjectData*>(&from)), nullptr);
  if constexpr (kRecordBoxed<R>) {
    EXPECT_EQ(*RecordIf<R>(static_cast<const ObjectData*>(&from)), R{});
  }
  const ObjectData copied = from;  // copied, compared, moved and written again
  EXPECT_EQ(copied, from);
  ObjectData again = std::move(from);
  from = std::move(again);
  EXPECT_EQ(copied, from);
  from.record = to.record;
  EXPECT_EQ(from, to);

  // Written through while empty: given a record of its own.
  ObjectData emptied{KindTraits<R>::kDefaultClass, {}, Filled<R>::B()};
  ObjectData taken = std::move(emptied);
  *RecordIf<R>(&emptied) = Filled<R>::A();
  EXPECT_EQ(*RecordIf<R>(&emptied), Filled<R>::A());
  EXPECT_EQ(*RecordIf<R>(&taken), Filled<R>::B());
  ObjectRecord moved = std::move(emptied.record);
  emptied.record = std::move(taken.record);  // into an emptied one, from a full one
  EXPECT_EQ(*RecordIf<R>(&emptied), Filled<R>::B());
  emptied.record = std::move(taken.record);  // from an emptied one: the empty record
  if constexpr (kRecordBoxed<R>) {
    EXPECT_EQ(*RecordIf<R>(&emptied), R{});
  }
  EXPECT_EQ(*RecordIf<R>(&moved), Filled<R>::A());
}

template <std::size_t... I>
void CheckEveryKindIsReachable(std::index_sequence<I...>) {
  (
      [] {
        using R = RecordKindAt<I>;
        ObjectRecord record;
        ASSERT_TRUE(MakeRecordOfKind(KindTraits<R>::kName, &record)) << KindTraits<R>::kName;
        EXPECT_EQ(record.index(), I);
        EXPECT_TRUE(HoldsRecord<R>(record));
        ASSERT_NE(RecordIf<R>(&record), nullptr) << KindTraits<R>::kName;
        EXPECT_EQ(*RecordIf<R>(&record), R{});
        EXPECT_EQ(KindName(record), KindTraits<R>::kName);
        // An object holds a large kind apart, so it stays small.
        EXPECT_EQ(kRecordBoxed<R>, sizeof(R) > kInlineRecordBytes) << KindTraits<R>::kName;
        EXPECT_LE(sizeof(std::variant_alternative_t<I, ObjectRecord>), kInlineRecordBytes) << KindTraits<R>::kName;
      }(),
      ...);
}

TEST(ObjectRecordKinds, EveryKindIsMadeByNameAndReachedAsItself) {
  CheckEveryKindIsReachable(std::make_index_sequence<kRecordKinds>());
}

// Interfaces switched off for an object: a set, in order, empty again when
// the last goes.
TEST(InterfaceSet, KeepsEachInterfaceOnceInOrder) {
  struct Step {
    bool insert;  // else erase
    std::uint32_t iid;
    bool changes;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::uint32_t> want;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"out of order", {{true, 0x300, true}, {true, 0x100, true}, {true, 0x200, true}}, {0x100, 0x200, 0x300}},
      {"twice", {{true, 0x200, true}, {true, 0x200, false}}, {0x200}},
      {"erased from the middle",
       {{true, 0x100, true}, {true, 0x300, true}, {true, 0x200, true}, {false, 0x200, true}},
       {0x100, 0x300}},
      {"erased what is not there", {{true, 0x100, true}, {false, 0x150, false}, {false, 0x050, false}}, {0x100}},
      {"all erased", {{true, 0x100, true}, {true, 0x200, true}, {false, 0x100, true}, {false, 0x200, true}}, {}},
      {"erased when empty", {{false, 0x100, false}}, {}},
  };
  for (const Case& c : cases) {
    InterfaceSet set;
    for (const Step& s : c.steps) {
      const bool changed = s.insert ? set.insert(PMIID(s.iid)) : set.erase(PMIID(s.iid)) == 1;
      EXPECT_EQ(changed, s.changes) << c.what << " at " << s.iid;
    }
    std::vector<std::uint32_t> got;
    for (PMIID iid : set) got.push_back(iid.Get());
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(set.size(), c.want.size()) << c.what;
    EXPECT_EQ(set.empty(), c.want.empty()) << c.what;
    for (std::uint32_t iid : {0x050u, 0x100u, 0x150u, 0x200u, 0x300u}) {
      const bool in = std::find(c.want.begin(), c.want.end(), iid) != c.want.end();
      EXPECT_EQ(set.count(PMIID(iid)), in ? 1u : 0u) << c.what << " " << iid;
    }
    // Equal to the same interfaces put in in order; copies are their own.
    InterfaceSet same;
    for (std::uint32_t iid : c.want) same.insert(PMIID(iid));
    EXPECT_TRUE(set == same) << c.what;
    InterfaceSet copy = set;
    copy.insert(PMIID(0x999));
    EXPECT_FALSE(copy == set) << c.what;
    EXPECT_EQ(set.count(PMIID(0x999)), 0u) << c.what;
    InterfaceSet moved = std::move(copy);
    EXPECT_TRUE(copy.empty()) << c.what;
    copy = moved;
    EXPECT_TRUE(copy == moved) << c.what;
  }
}

// The file's list reads in any order, is saved in order, and may not name an
// interface twice.
TEST(InterfaceSet, TheFileListIsReadAsASetAndSavedInOrder) {
  hosttest::DocumentBuilder b;
  const UID story = b.Story().Para(u"a", b.BasicParagraph()).Uid();
  b.SwitchOff(story, kIID_ComposeScanner);
  b.SwitchOff(story, kIID_Geometry);
  const DocumentData data = b.Build();
  const std::string bytes = WriteDocument(data);
  const std::string low = FormatHostId(std::min(kIID_ComposeScanner, kIID_Geometry));
  const std::string high = FormatHostId(std::max(kIID_ComposeScanner, kIID_Geometry));
  const std::string saved = "\"switched_off\": [\n        \"" + low + "\",\n        \"" + high + "\"\n      ]";
  const std::size_t at = bytes.find(saved);
  ASSERT_NE(at, std::string::npos) << bytes;
  EXPECT_EQ(ReadDocument(bytes, "a.indd"), data);

  std::string reversed = bytes;
  reversed.replace(at, saved.size(), "\"switched_off\": [\"" + high + "\", \"" + low + "\"]");
  const DocumentData back = ReadDocument(reversed, "a.indd");
  EXPECT_EQ(back, data);
  EXPECT_EQ(WriteDocument(back), bytes);

  std::string twice = bytes;
  twice.replace(at, saved.size(), "\"switched_off\": [\"" + low + "\", \"" + low + "\"]");
  try {
    ReadDocument(twice, "a.indd");
    ADD_FAILURE() << "read an interface named twice";
  } catch (const DocumentError& e) {
    EXPECT_NE(std::string(e.what()).find("switched_off: the same entry twice"), std::string::npos) << e.what();
  }
}

}  // namespace
