// Objects, interfaces, references and the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <memory>
#include <type_traits>
#include <vector>

#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/document/document_interfaces.h"
#include "host/session/session.h"
#include "host/session/pm_stream.h"
#include "host/session/session_interfaces.h"
#include "host/text/style_interfaces.h"
#include "host/text/text_model.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;

// The kinds of ID are different types.
static_assert(!std::is_convertible_v<PMIID, ClassID>);
static_assert(!std::is_convertible_v<ClassID, PMIID>);
static_assert(!std::is_convertible_v<std::uint32_t, PMIID>);

class ObjectModel : public ::testing::Test {
 protected:
  ObjectModel() {
    hosttest::DocumentBuilder b;
    story = b.Story().Para(u"x", b.BasicParagraph()).Uid();
    style = b.BasicParagraph();
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  Session session;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
  UID story = 0, style = 0;
};

TEST_F(ObjectModel, InterfacePtrCountsEveryReference) {
  EXPECT_EQ(session.LiveReferences(), 0);
  {
    InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(session.LiveReferences(), 1);
    InterfacePtr<ITextModel> copy = model;  // copies add a reference
    EXPECT_EQ(model->GetBoss().RefCount(), 2);
    InterfacePtr<ITextModel> moved = std::move(copy);  // moves do not
    EXPECT_EQ(session.LiveReferences(), 2);
    // Another interface of the same object shares its count.
    InterfacePtr<IPMUnknown> unknown(model, kIID_Unknown);
    EXPECT_EQ(model->GetBoss().RefCount(), 3);
    EXPECT_EQ(&unknown->GetBoss(), &model->GetBoss());
    ITextModel* raw = moved.forget();
    EXPECT_EQ(session.LiveReferences(), 3);
    InterfacePtr<ITextModel> adopted(raw);
    EXPECT_EQ(session.LiveReferences(), 3);
    adopted.reset();
    EXPECT_EQ(session.LiveReferences(), 2);
    EXPECT_EQ(session.LiveReferenceReport(),
              std::vector<std::string>{"class 0x7F000101 UID " + std::to_string(story) + ": 2 references"});
  }
  EXPECT_EQ(session.LiveReferences(), 0);
}

// The session lists the objects it holds whatever order they are made and go
// in (the first, the last and one in the middle of those alive), and an object
// asked for its interfaces again and in another order gives the same views.
TEST_F(ObjectModel, TheReportNamesTheHoldersWhateverOrderObjectsGoIn) {
  const std::string streamLine = "class " + FormatHostId(kClass_Stream) + " UID 0: 1 references";
  const std::string storyLine = "class 0x7F000101 UID " + std::to_string(story) + ": 1 references";
  std::vector<InterfacePtr<IPMStream>> streams;
  for (int i = 0; i < 5; ++i) streams.emplace_back(StreamUtil::CreateMemoryStreamRead({1, 2, 3}));
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  auto expect = [&](std::size_t held) {
    std::vector<std::string> want(held, streamLine);
    want.push_back(storyLine);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(session.LiveReferenceReport(), want);
    EXPECT_EQ(session.LiveReferences(), static_cast<std::int64_t>(held) + 1);
  };
  expect(5);
  for (const std::size_t gone : {0u, 4u, 2u}) {  // the oldest, the newest, a middle one
    streams[gone].reset();
    expect(static_cast<std::size_t>(std::count_if(streams.begin(), streams.end(), [](const auto& p) { return p; })));
  }
  IPMStream* first = streams[1].get();
  InterfacePtr<IPMUnknown> unknown(first, kIID_Unknown);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(InterfacePtr<IPMStream>(unknown, kIID_PMStream).get(), first);
  EXPECT_EQ(InterfacePtr<IPMUnknown>(first, kIID_Unknown).get(), unknown.get());
  EXPECT_FALSE(InterfacePtr<IStreamFile>(first, kIID_StreamFile));  // a memory stream has no file
  unknown.reset();
  streams.clear();
  expect(0);
}

// Interface casts remember the last class per target type; every answer
// is still dynamic_cast's, whichever classes and which of an object's
// IPMUnknown parts come one after another.
struct CastA : IPMUnknown {
  virtual int A() const { return 1; }
};
struct CastB : IPMUnknown {
  virtual int B() const { return 2; }
};
struct CastAB final : CastA, CastB {  // two IPMUnknown parts
  IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  Boss& GetBoss() const override { std::abort(); }
  int pad = 0;
};
struct CastBOnly final : CastB {
  IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  Boss& GetBoss() const override { std::abort(); }
};

TEST(InterfaceCasts, GiveWhatDynamicCastGivesWhateverCameBefore) {
  CastAB ab;
  CastBOnly b;
  IPMUnknown* abAsA = static_cast<CastA*>(&ab);
  IPMUnknown* abAsB = static_cast<CastB*>(&ab);
  IPMUnknown* bOnly = &b;
  const std::vector<IPMUnknown*> order = {abAsA, abAsA, abAsB, abAsA, bOnly, abAsB, bOnly, bOnly, abAsA, nullptr, abAsB};
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    IPMUnknown* p = order[i];
    EXPECT_EQ(InterfaceCast<CastA>(p), dynamic_cast<CastA*>(p));
    EXPECT_EQ(InterfaceCast<CastB>(p), dynamic_cast<CastB*>(p));
    EXPECT_EQ(InterfaceCast<const CastB>(p), dynamic_cast<const CastB*>(p));
    EXPECT_EQ(InterfaceCast<IPMUnknown>(p), p);
  }
  EXPECT_EQ(InterfaceCast<CastA>(abAsB)->A(), 1);
  EXPECT_EQ(InterfaceCast<CastB>(abAsA)->B(), 2);
  EXPECT_EQ(InterfaceCast<CastA>(bOnly), nullptr);
}

TEST_F(ObjectModel, QueriesForTheWrongTypeReleaseWhatTheyGot) {
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  // A query whose answer is not a T gives null and keeps no reference.
  InterfacePtr<IStyle> notAStyle(model, kIID_TextModel);
  EXPECT_FALSE(notAStyle);
  auto adopted = InterfacePtr<IStyle>::Adopt(model->QueryInterface(kIID_TextModel));
  EXPECT_FALSE(adopted);
  EXPECT_EQ(session.LiveReferences(), 1);
  EXPECT_FALSE(InterfacePtr<ITextModel>(static_cast<const IPMUnknown*>(nullptr), kIID_TextModel));
  EXPECT_FALSE(InterfacePtr<ITextModel>(static_cast<IDataBase*>(nullptr), story, kIID_TextModel));
}

TEST_F(ObjectModel, DatabaseAndUIDRefs) {
  EXPECT_EQ(db->GetClass(story), kClass_TextStory);
  EXPECT_EQ(db->GetClass(0), kInvalidClass);
  EXPECT_EQ(db->GetClass(12345), kInvalidClass);
  EXPECT_EQ(db->IsValidUID(story), kTrue);
  EXPECT_EQ(db->IsValidUID(0), kFalse);
  EXPECT_EQ(db->Instantiate(0, kIID_TextModel), nullptr);
  EXPECT_EQ(db->Instantiate(12345, kIID_TextModel), nullptr);
  InterfacePtr<IDocument> document(db->GetRootRef(), kIID_Document);
  ASSERT_TRUE(document);
  EXPECT_EQ(GetDataBase(document), db);
  EXPECT_EQ(GetUIDRef(document), db->GetRootRef());
  EXPECT_TRUE(UIDRef(db, story).ExistsInDB());
  EXPECT_FALSE(UIDRef(db, 12345).ExistsInDB());
  EXPECT_FALSE(UIDRef(nullptr, story).IsSet());
  EXPECT_FALSE(UIDRef(db, kInvalidUID).IsSet());
  InterfacePtr<IPMUnknown> viaHelper = InterfacePtr<IPMUnknown>::Adopt(InstantiateInterface(UIDRef(db, story), kIID_TextModel));
  EXPECT_TRUE(viaHelper);
  EXPECT_EQ(InstantiateInterface(UIDRef(nullptr, story), kIID_TextModel), nullptr);
  // Objects outside a database have none.
  EXPECT_EQ(GetDataBase(GetExecutionContextSession()), nullptr);
  EXPECT_EQ(GetUID(nullptr), kInvalidUID);
}

TEST_F(ObjectModel, SwitchesPerObjectAndPerClass) {
  doc->SwitchOff(story, kIID_TextModel);
  EXPECT_FALSE(InterfacePtr<ITextModel>(db, story, kIID_TextModel));
  EXPECT_TRUE(InterfacePtr<IPMUnknown>(db, story, kIID_Unknown));
  doc->SwitchOn(story, kIID_TextModel);
  session.Classes().SwitchOff(kClass_ParagraphStyle, kIID_Style);
  EXPECT_FALSE(InterfacePtr<IStyle>(db, style, kIID_Style));
  EXPECT_TRUE(InterfacePtr<IStyleName>(db, style, kIID_StyleName));
  session.Classes().SwitchOn(kClass_ParagraphStyle, kIID_Style);
  EXPECT_TRUE(InterfacePtr<IStyle>(db, style, kIID_Style));
  // A class switch belongs to its session only.
  EXPECT_TRUE(StandardClasses().Find(kClass_ParagraphStyle, kIID_Style));
  EXPECT_FALSE(StandardClasses().IsSwitchedOff(kClass_ParagraphStyle, kIID_Style));
}

TEST_F(ObjectModel, AReleaseWithoutAReferenceIsLoggedAndIgnored) {
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  model->Release();
  model->Release();
  EXPECT_EQ(session.LiveReferences(), 0);
  EXPECT_EQ(session.Events().Texts("error").size(), 1u);
  model.forget();
}

TEST_F(ObjectModel, ClosingADocumentStillReferencedParksIt) {
  InterfacePtr<ITextModel> model(db, story, kIID_TextModel);
  EXPECT_EQ(session.CloseDocument(*doc), kSuccess);
  EXPECT_TRUE(session.Documents().empty());
  EXPECT_EQ(model->GetTotalLength(), 2);  // still readable
  EXPECT_EQ(session.CloseDocument(*doc), kFailure);
  model.reset();
  EXPECT_EQ(session.LiveReferences(), 0);
  hosttest::DocumentBuilder b;
  session.NewDocument(b.Build());  // parked documents without references go here
  EXPECT_EQ(session.Documents().size(), 1u);
}

// Test interfaces on a class of their own: a view that may or may not be
// backed, a view that asks its own object for another one while it is made,
// and one too big for the room an object keeps for its first view.
constexpr ClassID kTestClass{0x7F00FF10};
constexpr PMIID kIID_Backed{0x7F00FF20};
constexpr PMIID kIID_Asking{0x7F00FF21};
constexpr PMIID kIID_Asked{0x7F00FF22};
constexpr PMIID kIID_Big{0x7F00FF23};

bool g_Backed = true;
bool Backed(Boss&) { return g_Backed; }
bool NeverBacked(Boss&) { return false; }

class ITestView : public IPMUnknown {
 public:
  virtual int Value() const = 0;
};

class BackedView final : public View<ITestView> {
 public:
  using View::View;
  int Value() const override { return 1; }
};

class AskedView final : public View<ITestView> {
 public:
  using View::View;
  int Value() const override { return 2; }
};

class AskingView final : public View<ITestView> {
 public:
  explicit AskingView(Boss& boss) : View(boss) {
    IPMUnknown* asked = boss.Query(kIID_Asked);
    m_Asked = asked;
    if (asked) asked->Release();
  }
  int Value() const override { return 3; }
  const IPMUnknown* Asked() const { return m_Asked; }

 private:
  const IPMUnknown* m_Asked = nullptr;
};

class BigView final : public View<ITestView> {
 public:
  explicit BigView(Boss& boss) : View(boss) { std::fill(std::begin(m_Bytes), std::end(m_Bytes), 7); }
  int Value() const override { return m_Bytes[0] + m_Bytes[sizeof m_Bytes - 1]; }

 private:
  unsigned char m_Bytes[Boss::kViewRoom * 2];
};

int ValueOf(Boss& boss, PMIID iid) {
  IPMUnknown* p = boss.Query(iid);
  if (!p) return 0;
  const int value = host::InterfaceCast<ITestView>(p)->Value();
  p->Release();
  return value;
}

// An object keeps the views it made and the entries they came from; a change
// of its class's registration is seen at the next query, whatever was asked before.
TEST(ObjectViews, FollowTheRegistrationOfTheirClass) {
  Session session;
  session.Classes().Define<BackedView>(kTestClass, kIID_Backed, &Backed);
  Boss boss(session, kTestClass, BossLifetime::kOwned);
  g_Backed = true;
  IPMUnknown* first = boss.Query(kIID_Backed);
  ASSERT_TRUE(first);
  first->Release();
  g_Backed = false;  // the data no longer backs the view made before
  EXPECT_FALSE(boss.Query(kIID_Backed));
  g_Backed = true;
  session.Classes().Define<BackedView>(kTestClass, kIID_Backed, &NeverBacked);
  EXPECT_FALSE(boss.Query(kIID_Backed));
  session.Classes().Define<BackedView>(kTestClass, kIID_Backed);
  IPMUnknown* again = boss.Query(kIID_Backed);
  EXPECT_EQ(again, first);  // the same view
  if (again) again->Release();
  // An interface defined after the object was made is answered too.
  EXPECT_EQ(ValueOf(boss, kIID_Asked), 0);
  session.Classes().Define<AskedView>(kTestClass, kIID_Asked);
  EXPECT_EQ(ValueOf(boss, kIID_Asked), 2);
  session.Classes().SwitchOff(kTestClass, kIID_Asked);
  EXPECT_EQ(ValueOf(boss, kIID_Asked), 0);
  session.Classes().SwitchOn(kTestClass, kIID_Asked);
  EXPECT_EQ(ValueOf(boss, kIID_Asked), 2);
  EXPECT_EQ(session.LiveReferences(), 0);
}

// A class without interfaces of its own is served by its fallback's, and
// that class's switches hold for it; once it has its own, they serve it.
TEST(ObjectViews, AClassWithoutItsOwnTableIsServedByItsFallback) {
  Session session;
  const ClassID cls(0x7F00FF11);
  InterfacePtr<ICommand> cmd(MakeCommand(session, cls, "Test", "test", [] { return kSuccess; }));
  ASSERT_TRUE(cmd);
  session.Classes().SwitchOff(kClass_GenericCommand, kIID_Command);
  EXPECT_FALSE(InterfacePtr<ICommand>(cmd, kIID_Command));
  EXPECT_FALSE(MakeCommand(session, cls, "Test", "test", nullptr));
  session.Classes().SwitchOn(kClass_GenericCommand, kIID_Command);
  EXPECT_TRUE(InterfacePtr<ICommand>(cmd, kIID_Command));
  session.Classes().Define<AskedView>(cls, kIID_Asked);
  EXPECT_EQ(ValueOf(cmd->GetBoss(), kIID_Asked), 2);
  EXPECT_TRUE(InterfacePtr<ICommand>(cmd, kIID_Command));  // made before: kept
  EXPECT_FALSE(MakeCommand(session, cls, "Test", "test", nullptr));  // its own table has none
  cmd.reset();
  EXPECT_EQ(session.LiveReferences(), 0);
}

// A view made while another is being made, and views of any size: each is
// its own, answers for as long as the object lives, and goes with it.
TEST(ObjectViews, ViewsMadeInsideViewsAndBigViews) {
  Session session;
  session.Classes().Define<AskingView>(kTestClass, kIID_Asking);
  session.Classes().Define<AskedView>(kTestClass, kIID_Asked);
  session.Classes().Define<BigView>(kTestClass, kIID_Big);
  static_assert(sizeof(BigView) > Boss::kViewRoom);
  for (const PMIID firstAsked : {kIID_Asking, kIID_Big, kIID_Asked}) {
    SCOPED_TRACE(firstAsked.Get());
    Boss boss(session, kTestClass, BossLifetime::kOwned);
    EXPECT_NE(ValueOf(boss, firstAsked), 0);
    IPMUnknown* asking = boss.Query(kIID_Asking);
    IPMUnknown* asked = boss.Query(kIID_Asked);
    ASSERT_TRUE(asking && asked);
    EXPECT_EQ(static_cast<const AskingView*>(host::InterfaceCast<ITestView>(asking))->Asked(), asked);
    EXPECT_EQ(ValueOf(boss, kIID_Asking), 3);
    EXPECT_EQ(ValueOf(boss, kIID_Asked), 2);
    EXPECT_EQ(ValueOf(boss, kIID_Big), 14);
    asking->Release();
    asked->Release();
    EXPECT_EQ(session.LiveReferences(), 0);
  }
}

// Views of interfaces kNumbered+0.. that log when they go.
constexpr std::uint32_t kNumbered = 0x7F00FF40;
std::vector<int> g_Gone;

template <int N>
class NumberedView final : public View<ITestView> {
 public:
  using View::View;
  ~NumberedView() override { g_Gone.push_back(N); }
  int Value() const override { return 100 + N; }
};

// One of them too big for the room, so that views in the room and on the
// heap are mixed.
template <>
class NumberedView<3> final : public View<ITestView> {
 public:
  using View::View;
  ~NumberedView() override { g_Gone.push_back(3); }
  int Value() const override { return 100 + 3 + m_Bytes[0]; }

 private:
  unsigned char m_Bytes[Boss::kViewRoom] = {};
};

template <int... N>
void DefineNumbered(ClassRegistry& classes, std::integer_sequence<int, N...>) {
  (classes.Define<NumberedView<N>>(kTestClass, PMIID{kNumbered + static_cast<std::uint32_t>(N)}), ...);
}

// An object's views and its own switches, in any order and any number: each
// answer is what a plain record of switches and first views gives, the same
// view every time, and the views go in the order they were made.
TEST(ObjectViews, OwnSwitchesAndManyViewsAnswerAsARecordOfThem) {
  constexpr int kViews = 10;
  struct Step {
    char op;  // 'q' query, 'f' switch off, 'n' switch on
    int n;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  auto queryAll = [](std::vector<Step> steps) {
    for (int n = 0; n < kViews; ++n) steps.push_back({'q', n});
    return steps;
  };
  const Case cases[] = {
      {"views beyond every growth", queryAll({})},
      {"views in reverse", {{'q', 9}, {'q', 8}, {'q', 7}, {'q', 6}, {'q', 5}, {'q', 4}, {'q', 3}, {'q', 2}, {'q', 1}}},
      {"switched off before made", queryAll({{'f', 0}, {'f', 5}, {'q', 5}, {'n', 5}})},
      {"switched off after made", {{'q', 1}, {'q', 2}, {'f', 1}, {'q', 1}, {'q', 2}, {'n', 1}, {'q', 1}}},
      {"switch on of a switch between views",
       {{'q', 0}, {'f', 4}, {'q', 1}, {'f', 6}, {'q', 2}, {'n', 4}, {'q', 3}, {'q', 4}, {'n', 6}, {'q', 6}}},
      {"switches only", {{'f', 0}, {'f', 1}, {'f', 2}, {'f', 3}, {'f', 4}, {'n', 2}, {'n', 0}, {'n', 9}, {'q', 2}}},
      {"again and again",
       {{'f', 7}, {'f', 7}, {'n', 7}, {'n', 7}, {'q', 7}, {'f', 7}, {'q', 7}, {'n', 7}, {'q', 7}, {'q', 7}}},
      {"many switches, then views", queryAll({{'f', 0}, {'f', 1}, {'f', 2}, {'f', 3}, {'f', 4}, {'f', 5}, {'f', 6},
                                              {'n', 3}, {'n', 0}, {'n', 6}, {'n', 1}, {'n', 5}, {'n', 2}, {'n', 4}})},
  };
  Session session;
  DefineNumbered(session.Classes(), std::make_integer_sequence<int, kViews>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Gone.clear();
    std::vector<int> made;
    {
      Boss boss(session, kTestClass, BossLifetime::kOwned);
      std::set<int> off;
      std::map<int, const IPMUnknown*> first;
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step step = c.steps[i];
        const PMIID iid{kNumbered + static_cast<std::uint32_t>(step.n)};
        if (step.op == 'f') {
          boss.SwitchOff(iid);
          off.insert(step.n);
        } else if (step.op == 'n') {
          boss.SwitchOn(iid);
          off.erase(step.n);
        }
        for (int n = 0; n < kViews; ++n) {
          EXPECT_EQ(boss.IsSwitchedOff(PMIID{kNumbered + static_cast<std::uint32_t>(n)}), off.count(n) != 0) << n;
        }
        if (step.op != 'q') continue;
        IPMUnknown* p = boss.Query(iid);
        if (off.count(step.n)) {
          EXPECT_EQ(p, nullptr);
          continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(host::InterfaceCast<ITestView>(p)->Value(), 100 + step.n);
        if (first.count(step.n)) {
          EXPECT_EQ(p, first[step.n]);
        } else {
          first[step.n] = p;
          made.push_back(step.n);
        }
        p->Release();
      }
      EXPECT_EQ(session.LiveReferences(), 0);
      EXPECT_TRUE(g_Gone.empty());
    }
    EXPECT_EQ(g_Gone, made);
  }
}

// A command's action, whatever it captures (kept in the command or on the
// heap, copyable or not): it runs once, and its captures go with the command.
TEST(CommandActions, RunOnceAndGoWithTheirCommand) {
  Session session;
  const ClassID cls(0x7F00FF12);
  auto held = std::make_shared<int>(0);
  struct Big {
    unsigned char bytes[256] = {};
  };
  std::vector<CommandBoss::Action> actions;
  actions.emplace_back([held] { return ++*held == 1 ? kSuccess : kFailure; });
  actions.emplace_back([held, big = Big{}] { return ++*held + big.bytes[255] == 1 ? kSuccess : kFailure; });
  actions.emplace_back([held, owned = std::make_unique<int>(4)] { return ++*held + *owned == 5 ? kSuccess : kFailure; });
  for (CommandBoss::Action& action : actions) {
    *held = 0;
    const long holders = held.use_count();  // this action's capture among them
    CommandBoss::Action moved(std::move(action));
    EXPECT_FALSE(action);
    ASSERT_TRUE(moved);
    InterfacePtr<ICommand> cmd(MakeCommand(session, cls, "Once", "once", std::move(moved)));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(held.use_count(), holders);  // moved, never copied
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure);  // not run again
    EXPECT_EQ(*held, 1);
    cmd.reset();
    EXPECT_EQ(held.use_count(), holders - 1);
  }
  InterfacePtr<ICommand> none(MakeCommand(session, cls, "None", "none", nullptr));
  ASSERT_TRUE(none);
  EXPECT_EQ(CmdUtils::ProcessCommand(none), kFailure);
}

// A command object given back at its last release is kept for the next
// command of its class, which then answers as a new object would: its own
// name, text, action and an empty item list, run once; nothing of it is a
// live reference while kept. An object with more than its command view (a
// switch of its own), or tables changed while it was kept, is not reused.
TEST(CommandObjects, AKeptCommandObjectAnswersAsANewOne) {
  Session session;
  const ClassID first(0x7F00FF13), second(0x7F00FF14);
  int runs = 0;
  auto make = [&](ClassID cls, const char* name) {
    return InterfacePtr<ICommand>(MakeCommand(session, cls, name, name, [&runs] {
      ++runs;
      return kSuccess;
    }));
  };
  InterfacePtr<ICommand> cmd = make(first, "one");
  ASSERT_TRUE(cmd);
  const Boss* const kept = &cmd->GetBoss();
  cmd->SetItemList(UIDList(nullptr, UID{7}));
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  cmd.reset();
  EXPECT_EQ(session.LiveReferences(), 0);
  EXPECT_TRUE(session.LiveReferenceReport().empty());

  InterfacePtr<ICommand> other = make(second, "other");
  ASSERT_TRUE(other);
  EXPECT_NE(&other->GetBoss(), kept);  // another class: a new object
  cmd = make(first, "two");
  ASSERT_TRUE(cmd);
  EXPECT_EQ(&cmd->GetBoss(), kept);
  EXPECT_EQ(cmd->GetName(), PMString::FromUtf8("two"));
  EXPECT_TRUE(cmd->GetItemListReference().IsEmpty());
  EXPECT_EQ(cmd->GetBoss().RefCount(), 1);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kFailure);  // once
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"one", "two", "two", "failed: two (error 1)"}));
  EXPECT_EQ(session.LiveReferences(), 2);

  // A switch of its own: the next object has none.
  cmd->GetBoss().SwitchOff(kIID_Asked);
  cmd.reset();
  cmd = make(first, "three");
  ASSERT_TRUE(cmd);
  EXPECT_FALSE(cmd->GetBoss().IsSwitchedOff(kIID_Asked));
  // Switched off for the class: no command, kept or new.
  cmd.reset();
  session.Classes().SwitchOff(first, kIID_Command);
  EXPECT_FALSE(make(first, "four"));
  session.Classes().SwitchOn(first, kIID_Command);
  cmd = make(first, "five");
  ASSERT_TRUE(cmd);
  // The class's tables changed while an object was kept: the next is made
  // from them (its own table has no command view, so there is none).
  cmd.reset();
  session.Classes().Define<AskedView>(first, kIID_Asked);
  EXPECT_FALSE(make(first, "six"));
  other.reset();
  EXPECT_EQ(session.LiveReferences(), 0);
  EXPECT_TRUE(session.LiveReferenceReport().empty());
}

TEST(ObjectModelKinds, AClassNumberNeverHandsAnObjectToAViewOfAnotherKind) {
  Session session;
  hosttest::DocumentBuilder b;
  // A hostile document can give any object and any attribute any class.
  const UID stream = b.Object(kClass_Stream);
  const UID command = b.Object(kClass_GenericCommand);
  hosttest::AttributeData attr = hosttest::TextAttr(u"x", u"y");
  attr.class_id = kClass_TextStory;
  b.Story().Paragraph(b.BasicParagraph(), {attr}).Text(u"t").End();
  Document& doc = b.Open(session);
  IDataBase* db = doc.GetDataBase();
  EXPECT_FALSE(InterfacePtr<IPMUnknown>::Adopt(db->Instantiate(stream, kIID_PMStream)));
  EXPECT_FALSE(InterfacePtr<IPMUnknown>::Adopt(db->Instantiate(command, kIID_Command)));
  EXPECT_TRUE(InterfacePtr<IPMUnknown>::Adopt(db->Instantiate(stream, kIID_Unknown)));
  const AttributeBossList* list = doc.AttributeList(doc.Data().Root()->stories[0], AttributeListOwner::kParagraphRun, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(InterfacePtr<IPMUnknown>::Adopt(list->QueryBossN(0, kIID_TextModel)));
  EXPECT_EQ(session.LiveReferences(), 0);
}

}  // namespace
