// Dexport's menu actions run as the host runs them (the action's component
// from the resources, then the dialogs it queued): the about box, each
// dialog by its resource, opening a book, and the book export with and
// without a book open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/books/books.h"
#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"
#include "host/session/session_interfaces.h"
#include "host/ui/action_component.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::DialogAct;
// The tests add an offset to this base to form an action or class ID: offset 0x03 gives 0xb4f03.
constexpr std::uint32_t P = 0xb4f00;

// Loads the plug-ins into the session and gives each test a folder for its book files. A test sets
// the expected alert, dialog or chooser in answers before it calls Run, because the action shows
// them during that call.
class Actions : public hosttest::HostFixture {
 protected:
  void SetUp() override {
    // An empty result is what counts as success here; without the plug-ins there would be no
    // actions to run.
    ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty());
    // The process number keeps test runs that go on at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("action_component_test." + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    // This override replaces the one in HostFixture, which therefore has to be called by hand.
    HostFixture::TearDown();
  }
  InterfacePtr<IBookManager> Books() { return InterfacePtr<IBookManager>(GetExecutionContextSession(), kIID_BookManager); }
  bool Run(std::uint32_t offset) { return host::RunAction(session, ActionID(P + offset)); }
  fs::path dir;
};

TEST_F(Actions, TheAboutBoxShowsTheTranslatedTextWithOneButton) {
  // The expectation names just the beginning of the message; the whole text is compared below.
  answers.ExpectAlert(host::AlertKind::kModal, u"Dexport carries");
  ASSERT_TRUE(Run(0x00));
  ASSERT_EQ(session.Alerts().size(), 1u);
  const host::AlertRequest& shown = session.Alerts()[0].request;
  EXPECT_EQ(shown.message, PMString("Dexport carries the translatable text of documents and books out to QDX "
                                    "translation containers."));
  EXPECT_EQ(shown.buttons, std::vector<PMString>{PMString("OK")});
  // Buttons count from 1, so this is the single OK button.
  EXPECT_EQ(shown.defaultButton, 1);
}

TEST_F(Actions, EachDialogActionOpensItsDialog) {
  struct Case {
    std::uint32_t offset;
    std::int32_t dialog;
  };
  // Offsets 0x02 and 0x03 are left out because they depend on a chosen file or an open book and
  // have tests of their own. Each dialog is answered by a press on 0x603, set just before its
  // action runs.
  for (const Case c : {Case{0x01, 710}, Case{0x04, 760}, Case{0x05, 770}, Case{0x06, 780}}) {
    answers.ExpectDialog(c.dialog, {DialogAct::Press(0x603)});
    EXPECT_TRUE(Run(c.offset)) << c.dialog;
  }
  EXPECT_TRUE(session.Alerts().empty());
}

TEST_F(Actions, TheBookExportNeedsAnOpenBook) {
  // The state is only what the menu shows: running the disabled action still works, and the action
  // itself finds that no book is open and warns.
  EXPECT_EQ(host::ActionState(session, ActionID(P + 0x03)), kDisabled_Unselected);
  answers.ExpectAlert(host::AlertKind::kWarning, u"Please open the book.");
  ASSERT_TRUE(Run(0x03));
  ASSERT_EQ(session.Alerts().size(), 1u);
  EXPECT_EQ(session.Alerts()[0].request.message, PMString("Please open the book."));

  InterfacePtr<IBookManager> books = Books();
  ASSERT_TRUE(books);
  ASSERT_TRUE(books->NewBook(IDFile((dir / "Guide.indb").string())));
  // The new book is open at once, and that alone enables the action.
  EXPECT_EQ(host::ActionState(session, ActionID(P + 0x03)), kEnabledAction);
  answers.ExpectDialog(720, {DialogAct::Press(0x603)});
  EXPECT_TRUE(Run(0x03));
  // Alerts stay in the session's list, so the count of 1 is still the earlier warning and the
  // export added none.
  EXPECT_EQ(session.Alerts().size(), 1u);
}

TEST_F(Actions, OpeningABookTakesTheChosenFile) {
  // A book file to choose: made, closed, then opened by the action.
  InterfacePtr<IBookManager> books = Books();
  ASSERT_TRUE(books);
  const std::string file = (dir / "Guide.indb").string();
  IBook* made = books->NewBook(IDFile(file));
  ASSERT_TRUE(made);
  // NewBook leaves the book open, so it is closed again; otherwise the counts below couldn't show
  // what the action opened.
  ASSERT_TRUE(books->CloseBook(made));
  ASSERT_EQ(books->GetBookCount(), 0);

  answers.ExpectChooser(host::ChooserKind::kFiles, u"Select a Book file", std::nullopt);  // cancelled
  // Cancelling the chooser still counts as a completed run, only without a book being opened.
  ASSERT_TRUE(Run(0x02));
  EXPECT_EQ(books->GetBookCount(), 0);

  answers.ExpectChooser(host::ChooserKind::kFiles, u"Select a Book file", std::vector<std::string>{file});
  ASSERT_TRUE(Run(0x02));
  ASSERT_EQ(books->GetBookCount(), 1);
  // Looks the book up by its file, as the count alone wouldn't show that the chosen one was
  // opened.
  EXPECT_TRUE(books->FindBook(IDFile(file)));
  EXPECT_EQ(host::ActionState(session, ActionID(P + 0x03)), kEnabledAction);
}

TEST_F(Actions, OtherActionIDsDoNothing) {
  // Calls the component directly, so that IDs it doesn't handle reach its DoAction.
  auto component = InterfacePtr<IActionComponent>::Adopt(CreateObject(ClassID(P + 0x30), kIID_ActionComponent));
  ASSERT_TRUE(component);
  // P - 1 and 0 lie below the base, where an unsigned difference to P would wrap round to a huge
  // offset.
  for (std::uint32_t id : {P + 0x07, P + 0x08, P + 0x64, P - 1, 0u}) {
    component->DoAction(nullptr, ActionID(id), GSysPoint(), nullptr);
  }
  EXPECT_TRUE(session.Alerts().empty());
  IActionStateList list;
  // Both entries start in a state that a careless update would change or leave: the first must
  // stay disabled although its dialog needs no book, the second must go from enabled to disabled.
  list.AddAction(ActionID(P + 0x01), kDisabled_Unselected);
  list.AddAction(ActionID(P + 0x03), kEnabledAction);
  component->UpdateActionStates(nullptr, &list, GSysPoint(), nullptr);
  EXPECT_EQ(list.GetNthActionState(0), kDisabled_Unselected);  // left as it was
  EXPECT_EQ(list.GetNthActionState(1), kDisabled_Unselected);  // no book open
}

}  // namespace
