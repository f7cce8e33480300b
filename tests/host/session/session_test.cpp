// The session: plug-ins, locale, alerts and answers, commands, clock, documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/document/document_error.h"
#include "host/document/document_interfaces.h"
#include "host/session/alerts.h"
#include "host/session/locale_setting.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/values/file_utils.h"
#include "tests/support/document_builder.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace host;

// Uses no fixture, because the fixture brings a session and this test has to begin without one.
TEST(SessionLife, OneAtATime) {
  EXPECT_EQ(GetExecutionContextSession(), nullptr);
  // An alert without a session does not fail; it is answered with 1.
  EXPECT_EQ(CAlert::WarningAlert("no session"), 1);
  {
    Session session;
    EXPECT_NE(GetExecutionContextSession(), nullptr);
    // The second session is refused by an exception, and the first one stays the current one.
    EXPECT_THROW(Session(), std::logic_error);
    EXPECT_EQ(Session::Current(), &session);
  }
  EXPECT_EQ(GetExecutionContextSession(), nullptr);
}

using SessionTest = hosttest::HostFixture;

TEST_F(SessionTest, PluginListGivesTheFileOfALoadedPlugin) {
  session.SetPluginFile(PluginID(0xB4F00), IDFile("/opt/plugins/Dexport.pln"));
  InterfacePtr<IPluginList> plugins(GetExecutionContextSession(), kIID_PluginList);
  ASSERT_TRUE(plugins);
  // Starts filled: a plug-in that is found must replace the path, and one that is not found must
  // empty it instead of leaving the path of the last call.
  IDFile file("/stale");
  EXPECT_EQ(plugins->GetPluginFile(PluginID(0xB4F00), &file), kTrue);
  EXPECT_EQ(file.GetPath(), "/opt/plugins/Dexport.pln");
  EXPECT_EQ(plugins->GetPluginFile(PluginID(0xB4F01), &file), kFalse);
  EXPECT_TRUE(file.IsEmpty());
}

TEST_F(SessionTest, LocaleFeatureSet) {
  EXPECT_EQ(WLocaleSetting::GetLocale().GetFeatureSetId(), kRomanFeatureSet);
  session.SetFeatureSet(0x101);
  // The locale is asked for again after the change, so the new value has to come from the
  // session's present setting.
  EXPECT_EQ(WLocaleSetting::GetLocale().GetFeatureSetId(), 0x101);
}

TEST_F(SessionTest, AlertsAreAnsweredFromTheScriptAndLogged) {
  // The expected text may be a part of the alert's text: here it is found on the second line of a
  // longer message.
  answers.ExpectAlert(AlertKind::kWarning, u"There are track changes");
  // The last argument is the button the script presses, 2 for "No"; the alert's own default is 1.
  answers.ExpectAlert(AlertKind::kModal, u"Replace?", 2);
  EXPECT_EQ(CAlert::WarningAlert("Warning.\nThere are track changes that are not yet accepted."), 1);
  EXPECT_EQ(CAlert::ModalAlert("Replace?", "Yes", "No", "", 1, 2), 2);
  EXPECT_TRUE(answers.Done());
  ASSERT_EQ(session.Alerts().size(), 2u);
  // The empty third label does not count as a button.
  EXPECT_EQ(session.Alerts()[1].request.buttons.size(), 2u);
  EXPECT_EQ(session.Alerts()[1].answer, 2);
  EXPECT_EQ(session.Events().Texts("alert")[1], "modal: Replace? [answer 2]");
}

// Works with its own session and script, which hold the problems provoked here.
TEST(ScriptedAnswers, UnexpectedAndLeftOverAnswersAreProblemsAndTheSafeAnswerIsGiven) {
  Session session;
  ScriptedAnswerProvider answers;
  session.SetAnswerProvider(&answers);
  // No error alert follows, so this entry is left over and becomes the last of the problems.
  answers.ExpectAlert(AlertKind::kError, u"never");
  // Unexpected: the cancel button when there is one, else the default.
  EXPECT_EQ(CAlert::ModalAlert("Delete all?", "Delete", "Keep", "", 1, 2), 2);
  EXPECT_EQ(CAlert::InformationAlert("Done"), 1);
  const std::vector<std::string> problems = answers.Problems();
  // Two alerts that were not expected, in the order they came, and then the one expectation that
  // was left.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "unexpected modal alert: Delete all?");
  EXPECT_EQ(problems[2], "expected error alert never came: never");
  // Without a script: the safe answers.
  session.SetAnswerProvider(nullptr);
  // The default is button 1 and the cancel button is 2; without a script the cancel button wins
  // over the default.
  EXPECT_EQ(CAlert::ModalAlert("Overwrite?", "Overwrite", "Cancel", "", 1, 2), 2);
  // The plug-ins' overwrite question passes an icon number (4) there: the
  // safe answer is still its Cancel, never a button that does not exist.
  EXPECT_EQ(CAlert::ModalAlert("Replace them?", "Yes", "No", "Cancel", 1, 4), 3);
  EXPECT_EQ(CAlert::ModalAlert("Finished.", "OK", "", "", 1, 1), 1);
  // Cancel is given as button 2 but there is just one button, so the answer is 1.
  EXPECT_EQ(CAlert::ModalAlert("Empty.", "OK", "", "", 1, 2), 1);
}

TEST_F(SessionTest, CommandsNestAreLoggedAndFailOnRequest) {
  std::ostringstream echo;
  std::ostringstream json;
  session.Events().EchoTo(&echo);
  session.Events().JsonLinesTo(&json);
  int ran = 0;
  const ClassID outerClass(0x7F0002A0);
  const ClassID innerClass(0x7F0002A1);
  // Builds a new command object for each run. The fault injector counts by class, so both runs
  // count although the objects differ.
  auto inner = [&] {
    InterfacePtr<ICommand> cmd(MakeCommand(session, innerClass, "Inner", "inner \"step\"", [&] {
      ++ran;
      return kSuccess;
    }));
    return CmdUtils::ProcessCommand(cmd);
  };
  InterfacePtr<ICommand> outer(MakeCommand(session, outerClass, "Outer", "outer", [&] {
    // The depth is already 1 while the outer command's own work runs, which is why the inner
    // commands are logged at depth 1.
    EXPECT_EQ(session.CommandDepth(), 1);
    const ErrorCode a = inner();
    const ErrorCode b = inner();
    // The inner error 7 is not passed on: the outer command turns it into kFailure.
    return a == kSuccess && b == kSuccess ? kSuccess : kFailure;
  }));
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->GetName(), PMString("Outer"));
  session.Faults().FailCommand(innerClass, 1, 1, 7);  // the second inner command fails
  EXPECT_EQ(CmdUtils::ProcessCommand(outer), kFailure);
  // The injected failure takes the place of the command's work, so the counter stays at the first
  // run.
  EXPECT_EQ(ran, 1);
  // The outer command fails last, so its code replaces the 7 that the inner one left.
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure);
  std::vector<std::pair<std::string, std::int32_t>> log;
  for (const HostEvent& e : session.Events().Events()) log.emplace_back(e.text, e.depth);
  // A command is logged when it starts and once more if it fails, so "outer" comes first and its
  // failure last. "injected" marks the failure the test asked for; the outer command failed by its
  // own result and has no such mark.
  EXPECT_EQ(log, (std::vector<std::pair<std::string, std::int32_t>>{{"outer", 0},
                                                                    {"inner \"step\"", 1},
                                                                    {"inner \"step\"", 1},
                                                                    {"failed: Inner (error 7, injected)", 1},
                                                                    {"failed: Outer (error 1)", 0}}));
  // The echo indents by two spaces for each level and leaves quotes as they are. The 36 characters
  // are the first line, 16 with its line end, and 20 of the second.
  EXPECT_EQ(echo.str().substr(0, 36), "[command] outer\n  [command] inner \"s");
  // One JSON object per line: the first takes 44 characters with its line end, and 10 more show
  // that the next one starts on a new line.
  EXPECT_EQ(json.str().substr(0, 54), "{\"kind\":\"command\",\"text\":\"outer\",\"depth\":0}\n{\"kind\":\"c");
  // A null command is a failure, not a crash.
  EXPECT_EQ(CmdUtils::ProcessCommand(nullptr), kFailure);
  // Both streams are locals of this test while the session belongs to the fixture and lives
  // longer, so they are taken off before they go.
  session.Events().EchoTo(nullptr);
  session.Events().JsonLinesTo(nullptr);
}

// An object that answers the command interface without being a command.
class NotACommand final : public View<ICommand> {
 public:
  using View::View;
  PMString GetName() const override { return PMString("not a command"); }
  const UIDList& GetItemListReference() const override { return m_Items; }
  void SetItemList(const UIDList& list) override { m_Items = list; }

 private:
  UIDList m_Items;
};

// The global error code is the last failure's until a caller clears it: a
// command that succeeds leaves it (the import and the book export clear it
// around the commands they check). Only command objects are run.
TEST_F(SessionTest, TheGlobalErrorStaysUntilClearedAndOnlyCommandsRun) {
  const ClassID cls(0x7F0002A2);
  // Runs one command whose work does nothing but return the given code, so what changes in the
  // global error comes from the command handling.
  auto run = [&](ErrorCode result) {
    InterfacePtr<ICommand> cmd(MakeCommand(session, cls, "Step", "step", [result] { return result; }));
    return CmdUtils::ProcessCommand(cmd);
  };
  EXPECT_EQ(run(5), 5);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 5);
  EXPECT_EQ(run(kSuccess), kSuccess);
  // The successful command in between has not cleared the 5; a caller that reads the code without
  // clearing it first may see an older failure.
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 5);
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(run(kSuccess), kSuccess);
  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

  const ClassID plain(0x7F0002A3);
  // Registers the impostor under the command interface's id, so asking an object of this class for
  // that interface succeeds and the refusal has to come from ProcessCommand.
  session.Classes().Define<NotACommand>(plain, kIID_Command);
  Boss object(session, plain, BossLifetime::kOwned);
  InterfacePtr<ICommand> impostor = InterfacePtr<ICommand>::Adopt(object.Query(kIID_Command));
  ASSERT_TRUE(impostor);
  // Taken before the call to show that the impostor is refused before anything is logged.
  const std::size_t logged = session.Events().Events().size();
  EXPECT_EQ(CmdUtils::ProcessCommand(impostor), kFailure);
  EXPECT_EQ(session.Events().Events().size(), logged);
  // The refused call leaves the nesting depth balanced, so later commands are logged at the right
  // level.
  EXPECT_EQ(session.CommandDepth(), 0);
}

TEST_F(SessionTest, TheClockIsVirtualUnlessAskedOtherwise) {
  const std::int64_t start = session.Clock().NowMilliseconds();
  session.Clock().Sleep(250);
  // Exact equality holds because sleeping moves the clock by precisely the time asked for,
  // whatever real time passes.
  EXPECT_EQ(session.Clock().NowMilliseconds(), start + 250);
  // A negative sleep is ignored and does not turn the clock back.
  session.Clock().Sleep(-5);
  EXPECT_EQ(session.Clock().NowMilliseconds(), start + 250);
}

TEST_F(SessionTest, NewDocumentsAreNamedAndChecked) {
  hosttest::DocumentBuilder b;
  Document& first = session.NewDocument(b.Build());
  Document& second = session.NewDocument(b.Build());
  // Documents made without a name are numbered from 1 in the order they are made.
  EXPECT_EQ(first.Name(), u"Untitled-1");
  EXPECT_EQ(second.Name(), u"Untitled-2");
  // Spoils the root on purpose: the data is refused with an exception, and the count below shows
  // that no document was added for it.
  b.Data().root = 999;
  EXPECT_THROW(session.NewDocument(b.Data(), u"Bad.indd"), DocumentError);
  EXPECT_EQ(session.Documents().size(), 2u);
}

TEST_F(SessionTest, SaveACopyKeepsTheDocumentsOwnFileNameAndModifiedFlag) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qdxhost-copy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  hosttest::DocumentBuilder b;
  b.Story().Para(u"text", b.BasicParagraph());
  Document& doc = session.NewDocument(b.Build(), u"Mine.indd");
  // Set before the copy is made, so that a save which cleared the flag would be noticed.
  doc.SetModified(true);
  InterfacePtr<IDocument> document(doc.GetDataBase(), doc.Data().root, kIID_Document);
  const IDFile copy((dir / "copy.indd").string());
  EXPECT_EQ(document->SaveACopy(copy), kSuccess);
  EXPECT_EQ(FileUtils::DoesFileExist(copy), kTrue);
  PMString name;
  document->GetName(name);
  EXPECT_EQ(name, PMString("Mine.indd"));
  EXPECT_TRUE(document->GetFile().IsEmpty());
  EXPECT_EQ(document->IsModified(), kTrue);
  // The copy opens while the original is still open and carries equal data, the story included.
  Document* reopened = session.OpenDocument(copy);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Data(), doc.Data());

  // Made to fail: no file, an error result.
  session.Faults().FailCommand(kClass_SaveACopyCmd);
  const IDFile second((dir / "second.indd").string());
  // The injected failure comes back as the result of SaveACopy, and the missing file shows that
  // nothing was written before it.
  EXPECT_EQ(document->SaveACopy(second), kFailure);
  EXPECT_EQ(FileUtils::DoesFileExist(second), kFalse);
  // The directory "missing" was never made; this too ends in an error result and not in an
  // exception.
  EXPECT_EQ(document->SaveACopy(IDFile((dir / "missing" / "x.indd").string())), kFailure);
  std::filesystem::remove_all(dir);
}

}  // namespace
