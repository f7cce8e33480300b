#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "host/core/interface_ids.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;
using hosttest::DocumentBuilder;
using hosttest::IntAttr;
using hosttest::RealAttr;
using hosttest::StoryBuilder;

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


// Lists are made once per content and found again by it: runs of any story
// with equal overrides get one list, others their own, and a walk over more
// stories than the document keeps at hand gets the same lists again, each
// holding what its run holds, across edits elsewhere and of one run.
TEST(AttributeListsByContent, EqualOverridesShareAListAndEveryRunGetsItsOwnContentBack) {
  DocumentBuilder b;
  const AttributeList small{RealAttr(u"cSize", 20)};
  const AttributeList spaced{RealAttr(u"cSize", 20), RealAttr(u"cLeading", 30)};
  const AttributeList reordered{RealAttr(u"cLeading", 30), RealAttr(u"cSize", 20)};
  const std::size_t count = 12;  // 24 owners: paragraph and character runs of each story
  std::vector<UID> stories;
  for (std::size_t i = 0; i < count; ++i) {
    const double own = 40 + static_cast<double>(i);
    stories.push_back(b.Story()
                          .Paragraph(b.BasicParagraph(), i % 2 ? spaced : small)
                          .Text(u"ab")
                          .Text(u"cd", std::nullopt, {RealAttr(u"cSize", own)})
                          .Text(u"ef", std::nullopt, i % 3 ? spaced : reordered)
                          .End()
                          .Paragraph(b.BasicParagraph(), {})
                          .Text(u"gh", std::nullopt, small)
                          .End()
                          .Uid());
  }
  // Lists apart from `small` in one field each, none equal to another list here.
  auto apartIn = [&](auto change) {
    AttributeData a = small[0];
    change(a);
    return AttributeList{a};
  };
  const std::vector<AttributeList> variants{
      apartIn([](AttributeData& a) { a.class_id = ClassID{a.class_id.Get() + 1}; }),
      apartIn([](AttributeData& a) { a.name = u"cSize2"; }),
      apartIn([](AttributeData& a) { a.value = u"twenty"; }),
      apartIn([](AttributeData& a) { a.real = 21; }),
      apartIn([](AttributeData& a) { a.real.reset(); }),
      apartIn([](AttributeData& a) { a.int_value = 20; }),
      apartIn([](AttributeData& a) { a.underline = std::array<std::int32_t, 2>{1, 2}; }),
      apartIn([](AttributeData& a) { a.underline = std::array<std::int32_t, 2>{1, 3}; }),
      apartIn([](AttributeData& a) { a.value_object = 5; }),
      {small[0], small[0]},
  };
  StoryBuilder apart = b.Story().Paragraph(b.BasicParagraph(), {});
  for (const AttributeList& v : variants) apart.Text(u"x", std::nullopt, v);
  stories.push_back(apart.End().Uid());
  Session session;
  Document& doc = b.Open(session);

  using Key = std::tuple<UID, AttributeListOwner, std::size_t>;
  auto runsOf = [&](UID story, AttributeListOwner kind) -> const std::vector<StyleRunData>& {
    const StoryRecord* r = doc.Data().Get<StoryRecord>(story);
    return kind == AttributeListOwner::kParagraphRun ? r->paragraph_runs : r->character_runs;
  };
  auto walk = [&](bool backwards) {
    std::map<Key, const AttributeBossList*> lists;
    for (std::size_t n = 0; n < stories.size(); ++n) {
      const UID story = stories[backwards ? stories.size() - 1 - n : n];
      for (AttributeListOwner kind : {AttributeListOwner::kParagraphRun, AttributeListOwner::kCharacterRun}) {
        const auto& runs = runsOf(story, kind);
        for (std::size_t i = 0; i < runs.size(); ++i) {
          const AttributeBossList* list = doc.AttributeList(story, kind, i);
          EXPECT_NE(list, nullptr);
          if (!list) continue;
          EXPECT_EQ(list->Attributes(), *runs[i].overrides) << story << " " << i;
          EXPECT_EQ(doc.AttributeList(story, kind, i), list);  // asked again at once
          lists[{story, kind, i}] = list;
        }
      }
    }
    return lists;
  };

  const auto first = walk(false);
  ASSERT_EQ(first.size(), count * (2 + 4) + 1 + variants.size());
  // One list per distinct content, whoever asked for it.
  std::map<const AttributeBossList*, AttributeList> contents;
  for (const auto& [key, list] : first) {
    const auto& [story, kind, i] = key;
    const auto it = contents.emplace(list, *runsOf(story, kind)[i].overrides).first;
    EXPECT_EQ(it->second, *runsOf(story, kind)[i].overrides);  // a list shared only by equal contents
  }
  // small, spaced, reordered, the empty list, each story's own size and the variants
  EXPECT_EQ(contents.size(), 4 + count + variants.size());
  EXPECT_EQ(walk(true), first);
  EXPECT_EQ(walk(false), first);

  doc.Edit().Root()->setting_244 = 1;  // an edit elsewhere
  EXPECT_EQ(walk(true), first);

  // One run changed: its own list changes, the list it shared stays whole for the others.
  const AttributeBossList* shared = first.at({stories[4], AttributeListOwner::kParagraphRun, 0});
  InterfacePtr<IPMUnknown> held = InterfacePtr<IPMUnknown>::Adopt(shared->QueryBossN(0, kIID_Unknown));
  doc.Edit().Get<StoryRecord>(stories[4])->paragraph_runs[0].overrides = AttributeList{RealAttr(u"cSize", 41)};
  const auto after = walk(false);
  const AttributeBossList* changed = after.at({stories[4], AttributeListOwner::kParagraphRun, 0});
  EXPECT_EQ(changed, first.at({stories[1], AttributeListOwner::kCharacterRun, 1}));  // 41 points: story 1's own
  EXPECT_EQ(shared->Attributes(), small);
  EXPECT_EQ(after.at({stories[6], AttributeListOwner::kParagraphRun, 0}), shared);
  EXPECT_EQ(session.LiveReferences(), 1);
  held.reset();
  EXPECT_EQ(session.LiveReferences(), 0);
}

}  // namespace
