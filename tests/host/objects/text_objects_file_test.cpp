// The objects in text in the document file, and what every owned item and
// inline object answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document_file.h"
#include "host/objects/inline_objects.h"
#include "host/objects/owned_item.h"
#include "tests/host/objects/text_objects_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// Checks that the fixture's document survives saving and reopening, and that objects placed in
// text answer the interfaces asked of them. The file test compares records and bytes, then damages
// the text to see it refused. The other tests query the open fixture document, or build a small
// second one in the same session to try objects with default records or none. Switches and edits
// are made after the checks that need the untouched state.
class TextObjectsFile : public hosttest::ObjectsFixture {};

TEST_F(TextObjectsFile, BuiltSavedAndReopenedIsIdentical) {
  EXPECT_EQ(doc->Data(), built);
  // Binary mode keeps the bytes as they are on disk, since the comparison below allows no newline
  // translation.
  std::ifstream in(dir + "/objects.indd", std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // Writing the reopened data must give the same bytes again, so the writer's output has to depend
  // on the data alone.
  EXPECT_EQ(WriteDocument(doc->Data()), bytes);
  // Spans are written only for merged cells.
  EXPECT_NE(bytes.find("\"column_span\": 2"), std::string::npos);
  // The one merged cell spans two columns but a single row, and a span of 1 is left out.
  EXPECT_EQ(bytes.find("\"row_span\""), std::string::npos);
  const std::string edited = [&] {
    std::string b = bytes;
    const auto at = b.find("\"column_span\": 2");
    // Both strings are 16 characters long, so nothing else shifts. The cell starts at column 1, so
    // a span of 3 would cover columns 1 to 3 of a grid that ends at column 2.
    b.replace(at, 16, "\"column_span\": 3");  // now reaches past the table's columns
    return b;
  }();
  EXPECT_THROW(ReadDocument(edited, "objects.indd"), DocumentError);
}

TEST_F(TextObjectsFile, EveryOwnedItemAnswersTheOwnedItemInterface) {
  const StoryRecord& story = *doc->Data().Get<StoryRecord>(Id(hosttest::kStory));
  ASSERT_EQ(story.owned_items.size(), 6u);
  for (const OwnedItemRecord& item : story.owned_items) {
    SCOPED_TRACE(FormatHostId(item.class_id));
    // The class is stored both in the story's list and with the object, and the two must agree.
    EXPECT_EQ(db->GetClass(item.uid), item.class_id);
    EXPECT_TRUE(InterfacePtr<IOwnedItem>(db, item.uid, kIID_OwnedItem));
  }
  // Takes the interface from index marks only; the inline object, of another class, keeps it.
  session.Classes().SwitchOff(kClass_IndexMark, kIID_OwnedItem);
  EXPECT_FALSE(InterfacePtr<IOwnedItem>(db, Id(hosttest::kMark), kIID_OwnedItem));
  EXPECT_TRUE(InterfacePtr<IOwnedItem>(db, Id(hosttest::kInline), kIID_OwnedItem));
}

TEST_F(TextObjectsFile, OwnedItemClassesAnswerWhatTheWalkAsksOfThem) {
  struct Case {
    ClassID cls;
    ObjectRecord record;
    PMIID iid;  // the interface the walk instantiates on that class
  };
  const Case cases[] = {
      {kClass_HyperlinkTextDestinationMarker, DestinationMarkerRecord{}, kIID_DestinationMarker},
      {kClass_FootnoteReference, FootnoteRecord{}, kIID_Footnote},
      {kClass_TextVariableInstance, VariableInstanceRecord{}, kIID_VariableInstanceText},
      {kClass_TableAnchor, TableAnchorRecord{}, kIID_TableAnchor},
      {kClass_IndexMark, IndexMarkRecord{}, kIID_IndexMark},
      {kClass_EndnoteReference, EndnoteReferenceRecord{}, kIID_OwnedItem},
  };
  DocumentBuilder b;
  // Runs parallel to the cases: the UID at an index belongs to the case at that index.
  std::vector<UID> uids;
  for (const Case& c : cases) uids.push_back(b.Object(c.cls, c.record));
  Document& d = b.Open(session);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(FormatHostId(cases[i].cls));
    InterfacePtr<IPMUnknown> item(d.GetDataBase(), uids[i], cases[i].iid);
    EXPECT_TRUE(item);
    // Asked of the object already obtained, as the walk may do, so one item must lead from its
    // special interface to the general one.
    EXPECT_TRUE(InterfacePtr<IOwnedItem>(item, kIID_OwnedItem));
    EXPECT_FALSE(InterfacePtr<IInlineGeometry>(item, kIID_InlineGeometry));
  }
}

TEST_F(TextObjectsFile, InlineObjectsGiveTheirExtentAndWhetherItCounts) {
  InterfacePtr<IInlineUtils> utils = UtilsBoss::Query<IInlineUtils>();
  ASSERT_TRUE(utils);
  // U+FFFC, Unicode's object replacement character, holds the inline object's place in the text.
  EXPECT_EQ(doc->Data().Get<StoryRecord>(Id(hosttest::kStory))->text[13], u'\uFFFC');
  EXPECT_NE(utils->CountsInlineExtent(UIDRef(db, Id(hosttest::kInline)), 0, 0, 0), 0);
  InterfacePtr<IInlineGeometry> geometry(db, Id(hosttest::kInline), kIID_InlineGeometry);
  ASSERT_TRUE(geometry);
  PMReal a = 0;
  geometry->GetExtentValue(a);
  std::pair<PMReal, PMReal> pair;
  geometry->GetExtentPair(pair);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(pair, std::make_pair(1.0, -7.5));
  // Anything else does not count.
  for (UID other : {Id(hosttest::kMark), Id(hosttest::kStory), UID{9999}, kInvalidUID}) {
    EXPECT_EQ(utils->CountsInlineExtent(UIDRef(db, other), 0, 0, 0), 0) << other;
  }
  EXPECT_EQ(utils->CountsInlineExtent(UIDRef(nullptr, Id(hosttest::kInline)), 0, 0, 0), 0);
  // Changed in the open document, this must show in the next call, so the answer cannot be one
  // kept from before.
  doc->Edit().Get<InlineObjectRecord>(Id(hosttest::kInline))->counts_extent = false;
  EXPECT_EQ(utils->CountsInlineExtent(UIDRef(db, Id(hosttest::kInline)), 0, 0, 0), 0);
  // A plain object of the inline class has no extent to give.
  DocumentBuilder b;
  // Without a record there are no values to return, so the interface itself is refused.
  const UID plain = b.Object(kClass_InlineObject);
  Document& d = b.Open(session);
  EXPECT_EQ(d.GetDataBase()->Instantiate(plain, kIID_InlineGeometry), nullptr);
}

}  // namespace
