// What the import changes in hyperlinks, cross-references, text anchors,
// bookmarks and conditional text: each change a command, logged, failable,
// and refused before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/document/document.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/core/object_access.h"
#include "host/text/text_model.h"
#include "tests/host/objects/links_document.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

class LinkEdits : public hosttest::HostFixture {
 protected:
  void Open() {
    doc = &f.b.Open(session);
    db = doc->GetDataBase();
  }
  const HyperlinkSourceRecord& Src(UID uid) { return *doc->Data().Get<HyperlinkSourceRecord>(uid); }
  const std::vector<ConditionRunData>& Runs() { return doc->Data().Get<StoryRecord>(f.story)->condition_runs; }
  std::vector<std::string> Commands() { return session.Events().Texts("command"); }

  hosttest::LinksDocument f;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

// Each case applies to the story as built: Shown over [16, 22), Hidden over [30, 35).
TEST_F(LinkEdits, ConditionsAppliedOverRangesWithAndWithoutReplace) {
  const struct {
    const char* what;
    TextIndex start;
    std::int32_t length;
    bool shown, hidden;
    bool replace;
    std::vector<std::tuple<TextIndex, std::int32_t, bool, bool>> runs;  // start, length, shown, hidden
  } cases[] = {
      {"replace inside a run splits it", 18, 2, false, true, true,
       {{16, 2, true, false}, {18, 2, false, true}, {20, 2, true, false}, {30, 5, false, true}}},
      {"replace by nothing removes", 14, 20, false, false, true, {{34, 1, false, true}}},
      {"replace joins a touching equal run", 22, 3, true, false, true, {{16, 9, true, false}, {30, 5, false, true}}},
      {"add keeps what is there", 0, 4, true, true, false,
       {{0, 4, true, true}, {16, 6, true, false}, {30, 5, false, true}}},
      {"length 0 changes nothing", 5, 0, true, false, true, {{16, 6, true, false}, {30, 5, false, true}}},
  };
  Open();
  const std::vector<ConditionRunData> original = Runs();
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc->Edit().Get<StoryRecord>(f.story)->condition_runs = original;
    K2Vector<UID> list;
    if (c.hidden) list.push_back(f.hidden);  // out of the document's order on purpose
    if (c.shown) list.push_back(f.shown);
    EXPECT_EQ(utils->ApplyConditions(UIDRef(db, f.story), c.start, c.length, list, c.replace ? kTrue : kFalse),
              kSuccess);
    std::vector<ConditionRunData> expected;
    for (const auto& [start, length, shown, hidden] : c.runs) {
      std::vector<UID> conditions;
      if (shown) conditions.push_back(f.shown);
      if (hidden) conditions.push_back(f.hidden);
      expected.push_back({start, length, conditions});
    }
    EXPECT_EQ(Runs(), expected);
  }
  EXPECT_EQ(Commands().back(), "replace conditions [" + std::to_string(f.shown) + "] over 0 units at 5 in story " +
                                   std::to_string(f.story));
}

TEST_F(LinkEdits, AConditionApplicationThatCannotBeMadeChangesNothing) {
  Open();
  auto utils = UtilsBoss::Query<IConditionalTextUtils>();
  const DocumentData before = doc->Data();
  const UIDRef story(db, f.story);
  EXPECT_EQ(utils->ApplyConditions(story, 38, 2, {f.shown}, kTrue), kFailure);       // past the end
  EXPECT_EQ(utils->ApplyConditions(story, -1, 2, {f.shown}, kTrue), kFailure);
  EXPECT_EQ(utils->ApplyConditions(story, 0, 2, {f.link}, kTrue), kFailure);         // not a condition
  EXPECT_EQ(utils->ApplyConditions(UIDRef(db, f.link), 0, 2, {f.shown}, kTrue), kFailure);  // not a story
  EXPECT_EQ(utils->ApplyConditions(UIDRef(), 0, 2, {f.shown}, kTrue), kFailure);
  session.Faults().FailCommand(kClass_ApplyConditionsCmd, 1, 0, 31);
  EXPECT_EQ(utils->ApplyConditions(story, 0, 2, {f.shown}, kTrue), 31);
  EXPECT_EQ(doc->Data(), before);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
