#include <gtest/gtest.h>

#include "host/core/interface_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::RealAttr;

// A run's overrides box reads like an optional list: no list, the empty
// list and a list of its own are three states; {} is no list, as it is for
// an optional, while a run made without overrides has the empty list.
TEST(AttributeListBox, KeepsNoListTheEmptyListAndAListApartAndCopiesStandAlone) {
  const AttributeListBox none{};
  EXPECT_FALSE(none.has_value());
  EXPECT_TRUE((*none).empty());
  EXPECT_TRUE(StyleRunData{}.overrides.has_value());
  EXPECT_TRUE(StyleRunData{}.overrides->empty());
  EXPECT_FALSE((StyleRunData{3, kInvalidUID, {}, {}}.overrides.has_value()));

  AttributeListBox empty = AttributeList{};
  EXPECT_TRUE(empty.has_value());
  EXPECT_FALSE(empty == none);
  AttributeListBox sized = AttributeList{RealAttr(u"cSize", 20)};
  EXPECT_FALSE(sized == empty);

  AttributeListBox copy = sized;
  copy->push_back(RealAttr(u"cLeading", 30));  // the copy's own list
  EXPECT_EQ(sized->size(), 1u);
  EXPECT_EQ(copy->size(), 2u);
  copy->clear();
  EXPECT_TRUE(copy == empty);  // an emptied list equals the shared empty one
  copy = std::nullopt;
  EXPECT_TRUE(copy == none);
  empty->push_back(RealAttr(u"cSize", 20));  // writing through the empty list makes a list of its own
  EXPECT_TRUE(empty == sized);
  const AttributeListBox fresh = AttributeList{};
  EXPECT_TRUE(fresh->empty());  // the empty list every box shares stays empty
  AttributeListBox moved = std::move(sized);
  EXPECT_EQ(moved->size(), 1u);
}

class AttributeLists : public ::testing::Test {
 protected:
  AttributeLists() {
    DocumentBuilder b;
    b.Story().Paragraph(b.BasicParagraph(), {RealAttr(u"cSize", 20)}).Text(u"ab").End();
    doc = &b.Open(session);
    story = doc->Data().Root()->stories[0];
  }
  StyleRunData& Run() { return doc->Edit().Get<StoryRecord>(story)->paragraph_runs[0]; }
  const AttributeBossList* List() { return doc->AttributeList(story, AttributeListOwner::kParagraphRun, 0); }

  Session session;
  Document* doc = nullptr;
  UID story = kInvalidUID;
};

// After an edit a run's list gives what the data holds then, while a list
// handed out before stays valid with what it held, its references counted.
TEST_F(AttributeLists, AfterAnEditAListHoldsTheDataOfThenAndEarlierListsStayValid) {
  const AttributeBossList* before = List();
  ASSERT_NE(before, nullptr);
  InterfacePtr<IPMUnknown> held = InterfacePtr<IPMUnknown>::Adopt(before->QueryBossN(0, kIID_Unknown));
  ASSERT_TRUE(held);

  doc->Edit().Root()->setting_244 = 1;  // an edit elsewhere
  const AttributeBossList* same = List();
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->Attributes(), AttributeList{RealAttr(u"cSize", 20)});

  Run().overrides = AttributeList{RealAttr(u"cSize", 30)};
  const AttributeBossList* changed = List();
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->Attributes(), AttributeList{RealAttr(u"cSize", 30)});
  EXPECT_EQ(before->Attributes(), AttributeList{RealAttr(u"cSize", 20)});
  EXPECT_EQ(same->Attributes(), AttributeList{RealAttr(u"cSize", 20)});
  EXPECT_EQ(List(), changed);  // asked again without an edit: the same list

  Run().overrides.reset();
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(changed->CountBosses(), 1);
  EXPECT_EQ(session.LiveReferences(), 1);  // the reference into the first list
  held.reset();
  EXPECT_EQ(session.LiveReferences(), 0);

  Run().overrides = AttributeList{};
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->CountBosses(), 0);
}

}  // namespace
