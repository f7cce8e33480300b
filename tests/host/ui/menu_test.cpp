// The menus after start-up, with the export plug-in's resource file and a
// start-up service that builds or removes its File submenu as the settings
// say (the variants of its id.ini), and the menu manager's rules: removing a
// submenu removes what is in it, adding to a missing submenu makes it.
#include "host/ui/menu_manager.h"

#include <gtest/gtest.h>

#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"
#include "host/plugins/startup_shutdown.h"
#include "host/session/session_interfaces.h"
#include "host/ui/action_component.h"
#include "tests/support/host_fixture.h"

namespace {

// Base of the ids used here: the entries and factory records add a small offset to it, so P + 0x02
// is listed as 0xB4F02.
constexpr std::uint32_t P = 0xb4f00;
const PMString kSubmenu("Main:&File:0xb4f00kNewExportMenuKey");

// Shared by the tests and the plug-in's objects. Those objects are made through factory records,
// so a test steers and observes them through this one global.
struct Settings {
  bool optionsRead = true;
  bool extended = true;
  int startups = 0;
  int shutdowns = 0;
  std::vector<std::uint32_t> actions;
};
Settings gSettings;

class StartupService final : public CPMUnknown<IStartupShutdownService> {
 public:
  using CPMUnknown::CPMUnknown;
  // Reads the two flags at the moment it runs, so a test has to set them before calling Start().
  void Startup() override {
    ++gSettings.startups;
    InterfacePtr<IApplication> app(GetExecutionContextSession(), kIID_Application);
    InterfacePtr<IMenuManager> menus(app ? app->QueryMenuManager() : nullptr);
    // The count has already gone up here, so a start-up without a menu manager is still counted
    // although it leaves the menus alone.
    if (!menus) return;
    PMString sub = kSubmenu;
    sub.Append(":");
    // Removal comes before the settings are looked at: with either flag false the submenu is
    // simply gone, and with both true it is rebuilt from nothing instead of being added to
    // leftovers.
    menus->RemoveMenu(sub);
    if (gSettings.optionsRead && gSettings.extended) {
      // Action 0 with the path ending in ":" places the submenu itself, at 1401; the three entries
      // after it use the path without the colon and are placed inside it.
      menus->AddMenuItem(ActionID(0), sub, 1401.0, kFalse, kFalse);
      menus->AddMenuItem(ActionID(P + 0x02), kSubmenu, 1.0, kFalse, kFalse);
      menus->AddMenuItem(ActionID(P + 0x03), kSubmenu, 2.0, kFalse, kFalse);
      menus->AddMenuItem(ActionID(P + 0x04), kSubmenu, 3.0, kFalse, kFalse);
    }
  }
  void Shutdown() override { ++gSettings.shutdowns; }
};

class Actions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;
  void DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) override {
    gSettings.actions.push_back(action.Get());
  }
  // Disabling P + 0x03 here is what puts "(disabled)" behind that entry in the described menu.
  void UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown*) override {
    for (std::int32_t i = list->Length() - 1; i >= 0; --i) {
      if (list->GetNthAction(i) == ActionID(P + 0x03)) list->SetNthActionState(i, kDisabled_Unselected);
    }
  }
};

template <class T>
IPMUnknown* Create(IPMUnknown* boss) {
  return new T(boss);
}
template <class T>
IPMUnknown* Destroy(IPMUnknown* object) {
  // The cast gives delete the concrete type, so the object must come from the Create of the same
  // T.
  delete static_cast<T*>(object);
  return nullptr;
}
template <class T>
std::size_t Size() {
  return sizeof(T);
}

// Null before any constructor runs. Objects in one file are constructed in order of definition, so
// both records exist before gPlugIn takes this pointer's address; keep that order.
FactoryRecord* gRecords = nullptr;
FactoryRecord gStartup(gRecords, P + 0x09, &Create<StartupService>, &Destroy<StartupService>, &Size<StartupService>);
FactoryRecord gActions(gRecords, P + 0x00, &Create<Actions>, &Destroy<Actions>, &Size<Actions>);
PlugIn gPlugIn(&gRecords);

class Menus : public hosttest::HostFixture {
 protected:
  // The global outlives each test, so counts, actions and flags are reset here, before a test body
  // changes them.
  Menus() { gSettings = Settings(); }
  // Adds the plug-in with its resource file, then starts it. A failed ASSERT_TRUE leaves only this
  // function, not the test that called it.
  void Start() {
    std::string problem;
    ASSERT_TRUE(session.Part<host::PluginHost>().AddPlugIn(gPlugIn, QDX_SOURCE_DIR "/resources/Dexport.rsrc", &problem))
        << problem;
    host::StartLoadedPlugins(session);
  }
  std::vector<std::string> File() { return session.Part<host::MenuTree>().Describe(u"Main:&File"); }
};

// The entries that StartupService does not add. They are expected in every variant, whatever the
// settings do to the submenu.
const std::vector<std::string> kOutside = {
    "  0xB4F01 Dexport Options... [1410]",
    "  0xB4F05 Import a Folder of QDX Containers... [1411]",
    "  0xB4F06 Carry Translated Frames Over... [1412]",
};

TEST_F(Menus, WithTheExtendedInterfaceStartUpBuildsTheSubmenu) {
  Start();
  // Entries are listed by position, so the submenu at 1401 comes ahead of the entries from 1410
  // on, and its own entries are indented one level deeper.
  std::vector<std::string> expected = {"File", "  QDX Books and Folders [1401]",
                                       "    0xB4F02 Open Book for QDX... [1]",
                                       "    0xB4F03 Export the Open Book... [2] (disabled)",
                                       "    0xB4F04 Export a Folder of Documents to QDX... [3]"};
  expected.insert(expected.end(), kOutside.begin(), kOutside.end());
  EXPECT_EQ(File(), expected);
  EXPECT_EQ(gSettings.startups, 1);
  host::StartLoadedPlugins(session);  // started once only
  EXPECT_EQ(gSettings.startups, 1);
  host::EndPlugins(session);
  host::EndPlugins(session);
  EXPECT_EQ(gSettings.shutdowns, 1);
}

// The id.ini variants: extendedInterface=0; no [Options] section; neither.
class MenuVariants : public Menus, public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(MenuVariants, WithoutTheExtendedInterfaceOrItsSectionTheSubmenuIsRemoved) {
  gSettings.optionsRead = GetParam().first;
  gSettings.extended = GetParam().second;
  // A submenu left from before start-up goes with its entries.
  session.Part<host::MenuTree>().Add(ActionID(P + 0x02), kSubmenu.GetUTF16(), 1.0, kFalse, kFalse);
  Start();
  std::vector<std::string> expected = {"File"};
  expected.insert(expected.end(), kOutside.begin(), kOutside.end());
  EXPECT_EQ(File(), expected);
}

INSTANTIATE_TEST_SUITE_P(IdIni, MenuVariants,
                         ::testing::Values(std::pair{true, false}, std::pair{false, true}, std::pair{false, false}));

TEST_F(Menus, WithoutAMenuManagerStartUpChangesNothing) {
  // Must precede Start(): Startup() then gets no menu manager and returns early, while the entries
  // in kOutside still appear.
  session.Classes().SwitchOff(kClass_Session, kIID_MenuManager);
  Start();
  EXPECT_EQ(gSettings.startups, 1);
  std::vector<std::string> expected = {"File"};
  expected.insert(expected.end(), kOutside.begin(), kOutside.end());
  EXPECT_EQ(File(), expected);
}

TEST_F(Menus, RemovingASubmenuRemovesItsContentAndAddingToAMissingOneMakesIt) {
  Start();
  InterfacePtr<IApplication> app(GetExecutionContextSession(), kIID_Application);
  InterfacePtr<IMenuManager> menus(app->QueryMenuManager());
  // The same path that Startup() removes: kSubmenu with a colon at its end.
  menus->RemoveMenu("Main:&File:0xb4f00kNewExportMenuKey:");
  EXPECT_EQ(session.Part<host::MenuTree>().Find(kSubmenu.GetUTF16()), nullptr);
  // As the options dialog does after such a start-up: the submenu comes back after its siblings.
  menus->AddMenuItem(ActionID(P + 0x01), kSubmenu, 1.0, kFalse, kFalse);
  const std::vector<std::string> file = File();
  // Six lines: File, the three outside entries, the submenu made anew and its one entry.
  ASSERT_EQ(file.size(), 6u);
  // A submenu made on demand was given no position, so it lands one past its last sibling: 1412 +
  // 1 = 1413.
  EXPECT_EQ(file[4], "  QDX Books and Folders [1413]");
  EXPECT_EQ(file[5], "    0xB4F01 Dexport Options... [1]");
  // Takes the entry out of the submenu only; the one with the same id directly under File stays,
  // which leaves five lines.
  menus->RemoveMenuItem(kSubmenu, ActionID(P + 0x01));
  EXPECT_EQ(File().size(), 5u);  // the submenu stays, empty
}

TEST_F(Menus, AnActionRunsThroughItsComponent) {
  Start();
  EXPECT_TRUE(host::RunAction(session, ActionID(P + 0x04)));
  // No component answers for this id, so nothing runs and the list below holds only the first
  // action.
  EXPECT_FALSE(host::RunAction(session, ActionID(P + 0x40)));
  EXPECT_EQ(gSettings.actions, std::vector<std::uint32_t>{P + 0x04});
}

}  // namespace
