// The index as the index export reads it: the document's index list, the
// sections and topics with their levels, see topics found through the
// entry count, the topic record and the two cross-reference look-ups; and
// index marks in text.
#include <gtest/gtest.h>

#include <vector>

#include "host/core/interface_ptr.h"
#include "host/document/document_error.h"
#include "host/document/document_interfaces.h"
#include "host/objects/indexes.h"
#include "tests/host/objects/text_objects_fixture.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;

// The tests read the fixture's index through FirstIndex, which goes by the document's index list
// as an export would rather than by the known UID.
class IndexViews : public hosttest::ObjectsFixture {
 protected:
  InterfacePtr<IIndex> FirstIndex() const {
    InterfacePtr<IIndexList> list(db, db->GetRootUID(), kIID_IndexList);
    // Without a list the result is an empty pointer, so the tests that use it check it before the
    // first call.
    if (!list) return {};
    return InterfacePtr<IIndex>(db, list->GetNthIndexUID(0), kIID_Index);
  }
};

TEST_F(IndexViews, TheDocumentObjectListsItsIndexes) {
  InterfacePtr<IDocumentObject> docObject(db, db->GetRootUID(), kIID_DocumentObject);
  // The list is asked for on the document object here, while FirstIndex asks for it on the root by
  // UID; both ways must work.
  InterfacePtr<IIndexList> list(docObject, kIID_IndexList);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetIndexCount(), 1);
  EXPECT_EQ(list->GetNthIndexUID(0), Id(hosttest::kIndex));
  // With one index only 0 is in range. Numbers past the end or below zero give the invalid UID,
  // not a failure.
  EXPECT_EQ(list->GetNthIndexUID(1), kInvalidUID);
  EXPECT_EQ(list->GetNthIndexUID(-1), kInvalidUID);
}

TEST_F(IndexViews, SeeTopicsAreThoseWithoutEntriesWithAnEmptyRecordAndACrossReference) {
  InterfacePtr<IIndex> index = FirstIndex();
  ASSERT_TRUE(index);
  ASSERT_EQ(index->GetSectionCount(), 2);
  PMString name;
  EXPECT_TRUE(index->GetSectionName(0, name));
  EXPECT_EQ(name, PMString(u"Letters"));
  // The buffer still holds "Letters" from the call before, so this shows that a failed look-up
  // clears it.
  EXPECT_FALSE(index->GetSectionName(2, name));
  EXPECT_TRUE(name.IsEmpty());
  // The walk of the see stories.
  std::vector<UID> see;
  std::vector<std::u16string> texts;
  for (std::int32_t s = 0; s < index->GetSectionCount(); ++s) {
    // No topic count is asked for: -1 ends the loop. It has to differ from 0, which is a real
    // topic without entries and the very kind the walk is after.
    for (std::int32_t k = 0; index->GetEntryCount(s, k) != -1; ++k) {
      IndexTopicLevels levels;
      ASSERT_TRUE(index->GetTopicLevels(s, k, levels));
      IndexTopicRecord record{99, 99};
      record = {};
      ASSERT_TRUE(index->GetTopicRecord(s, k, 0, record));
      // Both conditions must hold for a see topic. Topic 3 of section 0, for example, has an extra
      // of 5 and drops out here.
      if (index->GetEntryCount(s, k) != 0 || record.extra != 0) continue;
      // The topic's own cross-reference comes first and the target is only asked for when there is
      // none. A topic with neither is left out.
      UID uid = index->GetCrossReferenceUID(s, k);
      if (uid == kInvalidUID) uid = index->GetCrossReferenceTargetUID(s, k);
      if (uid == kInvalidUID) continue;
      see.push_back(uid);
      for (std::uint16_t i = 0; i < levels.count; ++i) {
        texts.push_back(levels.levels[i].display.GetUTF16() + u"/" + levels.levels[i].sort.GetUTF16());
      }
    }
  }
  EXPECT_EQ(see, (std::vector<UID>{Id(hosttest::kXRef1), Id(hosttest::kXRef2)}));
  // Topic 1 gives the first two texts, as it has two levels, and topic 2 gives the third. An empty
  // sort text leaves nothing after the slash.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Fruit/", u"Pears/pears", u"Pears/"}));
  IndexTopicRecord record;
  ASSERT_TRUE(index->GetTopicRecord(0, 3, 0, record));
  EXPECT_EQ(record.value, 0x1122334455667788ull);
  EXPECT_EQ(record.extra, 5u);
}

TEST_F(IndexViews, OutOfRangeTopicsAndSectionsGiveTheEndMarks) {
  InterfacePtr<IIndex> index = FirstIndex();
  EXPECT_EQ(index->GetEntryCount(0, 0), 2);
  // Section 0 has topics 0 to 3, so 4 is the first past the end. Section 1 exists but is empty and
  // section 2 doesn't exist, yet both give -1, so a walk ends the same way in each case.
  EXPECT_EQ(index->GetEntryCount(0, 4), -1);
  EXPECT_EQ(index->GetEntryCount(1, 0), -1);
  EXPECT_EQ(index->GetEntryCount(2, 0), -1);
  EXPECT_EQ(index->GetEntryCount(-1, 0), -1);
  EXPECT_EQ(index->GetEntryCount(0, -1), -1);
  EXPECT_EQ(index->GetCrossReferenceUID(0, 9), kInvalidUID);
  IndexTopicRecord record{7, 7};
  EXPECT_FALSE(index->GetTopicRecord(0, 9, 0, record));
  // A reused buffer keeps nothing of an earlier, longer topic.
  IndexTopicLevels levels;
  ASSERT_TRUE(index->GetTopicLevels(0, 1, levels));
  EXPECT_EQ(levels.count, 2);
  EXPECT_EQ(levels.levels[1].number, 1);
  EXPECT_EQ(levels.levels[1].flags, 256);
  // Topic 1 filled two levels and topic 0 has one, so the second level must be wiped as well as
  // the count lowered. A failed call sets the count to 0.
  ASSERT_TRUE(index->GetTopicLevels(0, 0, levels));
  EXPECT_EQ(levels.count, 1);
  EXPECT_TRUE(levels.levels[1].display.empty());
  EXPECT_FALSE(index->GetTopicLevels(5, 0, levels));
  EXPECT_EQ(levels.count, 0);
}

TEST_F(IndexViews, AnIndexMarkOnFeffFillsItsLevels) {
  const StoryRecord& story = *doc->Data().Get<StoryRecord>(Id(hosttest::kStory));
  EXPECT_EQ(story.text[12], u'\uFEFF');
  // The mark is the fourth owned item of the story, and its UID is taken from there as a walk
  // through the text would do.
  EXPECT_EQ(story.owned_items.at(3).class_id, kClass_IndexMark);
  InterfacePtr<IIndexMark> mark(db, story.owned_items.at(3).uid, kIID_IndexMark);
  ASSERT_TRUE(mark);
  IndexTopicLevels levels;
  ASSERT_TRUE(mark->GetTopicLevels(levels, 0, 0));
  ASSERT_EQ(levels.count, 2);
  EXPECT_EQ(levels.levels[0].display, WideString(u"Alpha"));
  EXPECT_EQ(levels.levels[0].sort, WideString(u"a"));
  EXPECT_EQ(levels.levels[1].display, WideString(u"Beta"));
  EXPECT_TRUE(levels.levels[1].sort.empty());
}

TEST(IndexFile, ATopicHoldsAtMostFourLevels) {
  DocumentBuilder b;
  const std::vector<TopicLevelData> five(5, TopicLevelData{u"x", u""});
  // Four levels are the largest number allowed, and this mark shows that the limit itself still
  // passes.
  b.Object(kClass_IndexMark, IndexMarkRecord{std::vector<TopicLevelData>(five.begin(), five.begin() + 4)});
  EXPECT_NO_THROW(ValidateDocument(b.Data(), "t.indd"));
  const UID mark = b.Object(kClass_IndexMark, IndexMarkRecord{five});
  EXPECT_THROW(ValidateDocument(b.Data(), "t.indd"), DocumentError);
  // Taking one level off makes the mark valid again, so the second exception can only come from
  // the five levels of the index topic.
  b.Get<IndexMarkRecord>(mark).levels.pop_back();
  IndexRecord index;
  index.sections.push_back({u"S", {IndexTopicData{five, 1, 0, 0, kInvalidUID, kInvalidUID}}});
  hosttest::Index(b, index);
  EXPECT_THROW(ValidateDocument(b.Data(), "t.indd"), DocumentError);
}

}  // namespace
