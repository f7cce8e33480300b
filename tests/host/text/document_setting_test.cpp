// The document setting 0x244 with its command 0x23D, and recomposition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/command.h"
#include "host/core/command_data.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/text/document_setting.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Each test fills the builder's root record first and then calls Open, which creates the document
// and sets doc and db.
class DocSetting : public hosttest::HostFixture {
 protected:
  void Open() {
    doc = &b.Open(session);
    db = doc->GetDataBase();
  }
  // The interface is queried anew on each call, so a test reads the value as it stands after the
  // last command.
  std::uint16_t Flag() { return InterfacePtr<IDocSetting>(db, db->GetRootUID(), kIID_DocSetting)->Get(); }
  // The book walk's steps: 0x1004 slot 5 the document object, 0x1003 slot 3 the value.
  ErrorCode Set(std::int32_t value, UIDRef target = {}) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_DocSettingCmd));
    InterfacePtr<ITargetData> where(cmd, kIID_TargetData);
    InterfacePtr<IIntData> what(cmd, kIID_IntData);
    // A missing interface gives the same kFailure as a refused command, and nothing is
    // dereferenced before this check.
    if (!cmd || !where || !what) return kFailure;
    where->Set(target.IsSet() ? target : doc->RootRef());
    // The value goes in as a full 32-bit integer, so an out-of-range number reaches the command
    // uncut and the refusal is the command's own.
    what->Set(value);
    return CmdUtils::ProcessCommand(cmd);
  }

  hosttest::DocumentBuilder b;
  Document* doc = nullptr;
  IDataBase* db = nullptr;
};

TEST_F(DocSetting, SwitchedOffAndOnAgainThroughTheCommand) {
  b.RootRecord().setting_244 = 1;
  Open();
  EXPECT_EQ(Flag(), 1);
  EXPECT_EQ(Set(0), kSuccess);
  EXPECT_EQ(Flag(), 0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(Set(1), kSuccess);
  EXPECT_EQ(Flag(), 1);
  // Each run logs two texts, the command's name and then a sentence with the value. Two runs give
  // four entries, and comparing the whole list also rules out extra commands.
  EXPECT_EQ(session.Events().Texts("command"),
            (std::vector<std::string>{"DocSetting", "set the document setting 0x244 of Test.indd to 0", "DocSetting",
                                      "set the document setting 0x244 of Test.indd to 1"}));
}

// The book walk switches the setting off and, when it was on, processes the
// same command again with the value 1.
TEST_F(DocSetting, TheSameCommandRunsAgainWithItsNewValue) {
  b.RootRecord().setting_244 = 1;
  Open();
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_DocSettingCmd));
  // The target is set once and still holds for the second run; between the runs just the value
  // changes.
  InterfacePtr<ITargetData>(cmd, kIID_TargetData)->Set(doc->RootRef());
  InterfacePtr<IIntData> value(cmd, kIID_IntData);
  value->Set(0);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(Flag(), 0);
  value->Set(1);
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(Flag(), 1);
}

TEST_F(DocSetting, AFailedOrIllFormedCommandLeavesTheSetting) {
  b.RootRecord().setting_244 = 1;
  const UID story = b.Story().Para(u"x", b.BasicParagraph());
  Open();
  session.Faults().FailCommand(kClass_DocSettingCmd, 1, 1);  // the second run fails
  // The injected failure lets this run through and hits the next, so the setting stays at 0
  // although 1 was asked for.
  EXPECT_EQ(Set(0), kSuccess);
  EXPECT_EQ(Set(1), kFailure);
  EXPECT_EQ(Flag(), 0);
  // The snapshot comes after the injected failure, so the comparison at the end covers the four
  // ill-formed commands below.
  const DocumentData before = doc->Data();
  // The flag is read as 16 bits, where 70000 would wrap to 70000 - 65536 = 4464, so it must be
  // refused instead of stored.
  EXPECT_EQ(Set(70000), kFailure);
  EXPECT_EQ(Set(-1), kFailure);
  EXPECT_EQ(Set(1, UIDRef(db, story)), kFailure);  // not the document object
  // This command is built by hand because Set gives every command a value; here the target is
  // valid and the value was never set.
  InterfacePtr<ICommand> noValue(CmdUtils::CreateCommand(kClass_DocSettingCmd));
  InterfacePtr<ITargetData>(noValue, kIID_TargetData)->Set(doc->RootRef());
  EXPECT_EQ(CmdUtils::ProcessCommand(noValue), kFailure);
  EXPECT_EQ(doc->Data(), before);
}

TEST_F(DocSetting, RecomposingIsALoggedCommandThatChangesNothing) {
  Open();
  InterfacePtr<IRecomposer> recomposer(db, db->GetRootUID(), kIID_Recomposer);
  ASSERT_TRUE(recomposer);
  const DocumentData before = doc->Data();
  // Marking is logged under "document" with its argument in brackets, not as a command, so the
  // command log below holds one entry from RecomposeAll.
  recomposer->InvalidateAll(0);
  EXPECT_EQ(recomposer->RecomposeAll(), kSuccess);
  EXPECT_EQ(doc->Data(), before);
  EXPECT_EQ(session.Events().Texts("command"), std::vector<std::string>{"recompose every story of Test.indd"});
  EXPECT_EQ(session.Events().Texts("document").back(), "mark every story of Test.indd for recomposition (0)");
  // The last argument is the error code to inject: 9 comes back from RecomposeAll and also becomes
  // the global error code.
  session.Faults().FailCommand(kClass_RecomposeCmd, 1, 0, 9);
  EXPECT_EQ(recomposer->RecomposeAll(), 9);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 9);
}

}  // namespace
