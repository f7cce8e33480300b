// Loading plug-in modules from a folder: registration through 0x104 in the
// order the module hands its records over, the resource file beside the
// module, its strings, its boss classes, and a module that is no plug-in.
#include "host/plugins/plugin_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/implementation_registry.h"
#include "host/session/session_interfaces.h"
#include "tests/host/plugins/module/test_plugin_interfaces.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

class PluginLoading : public hosttest::HostFixture {
 protected:
  host::PluginHost& Plugins() { return session.Part<host::PluginHost>(); }
  // Copies the ids in the registry's own order and keeps repeats, so a comparison checks both the
  // order and the number of registrations.
  std::vector<std::uint32_t> RegisteredIDs() {
    std::vector<std::uint32_t> out;
    for (const auto& r : session.Part<host::ImplementationRegistry>().Registrations()) out.push_back(r.id.Get());
    return out;
  }
};

TEST_F(PluginLoading, AModuleRegistersItsRecordsInTheOrderItHandsThemOver) {
  // LoadFolder returns its problems as texts, so an empty result means that nothing in the folder
  // was refused.
  EXPECT_TRUE(Plugins().LoadFolder(QDX_TEST_PLUGINS_DIR).empty());
  ASSERT_EQ(Plugins().Plugins().size(), 1u);
  const host::LoadedPlugin& p = Plugins().Plugins()[0];
  EXPECT_EQ(p.resources.id, kTestPluginID);
  EXPECT_EQ(p.resources.name, "TestPlugin");
  // The module builds its records as 0x7E002, 0x7E001, 0x7E003 and its list runs from the last
  // built to the first. Sorting the ids anywhere on the way would break this. 0x7E003 is
  // registered although its create function makes nothing.
  EXPECT_EQ(RegisteredIDs(), (std::vector<std::uint32_t>{0x7E003, 0x7E001, 0x7E002}));
  for (const auto& r : session.Part<host::ImplementationRegistry>().Registrations()) {
    EXPECT_EQ(r.plugin, kTestPluginID);
    // The OR is zero only when all three reserved words are zero.
    EXPECT_EQ(r.reserved[0] | r.reserved[1] | r.reserved[2], 0u);
  }
  // Registration may be repeated; the same records come again.
  p.plugin->Register(kTestPluginID);
  // Three records from loading and three from the repeat: the registry adds entries and does not
  // merge equal ids.
  EXPECT_EQ(RegisteredIDs().size(), 6u);
}

TEST_F(PluginLoading, TheResourceFileIsTheModulesOwnPathAndItsStringsTranslate) {
  ASSERT_TRUE(Plugins().LoadFolder(QDX_TEST_PLUGINS_DIR).empty());
  // The canonical form has no links or relative parts. The loader reports the module in this form,
  // so the plain string comparisons below need it too.
  const std::string module = fs::canonical(fs::path(QDX_TEST_PLUGINS_DIR) / "test_plugin.pln").string();
  EXPECT_EQ(Plugins().Plugins()[0].module, module);
  EXPECT_EQ(Plugins().Plugins()[0].resourceFile.GetPath(), module);
  // 0x10E finds the plug-in's file by its ID, so files beside it can be found.
  IDFile file;
  InterfacePtr<IPluginList> list(GetExecutionContextSession(), kIID_PluginList);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetPluginFile(kTestPluginID, &file), kTrue);
  EXPECT_EQ(file.GetPath(), module);

  // Taken before the object exists, so the counts below are differences and don't depend on what
  // the session already holds.
  const std::int64_t before = session.LiveReferences();
  // Adopt takes over the reference that CreateObject returns. Adding another would leave the count
  // at before + 2 here.
  InterfacePtr<ITestGreeting> greeter(InterfacePtr<ITestGreeting>::Adopt(CreateObject(kClass_TestGreeter, kIID_TestGreeting)));
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->Greeting(), PMString("Hello from the test plug-in"));
  EXPECT_EQ(greeter->ResourceFile(), module);
  // The implementation's calls of IPMUnknown go to its boss.
  EXPECT_EQ(session.LiveReferences(), before + 1);
  // Asking the greeter for another interface takes a second reference, which must show in the
  // session's count.
  InterfacePtr<IPMUnknown> same(greeter, kIID_Unknown);
  EXPECT_EQ(session.LiveReferences(), before + 2);

  PMString unknown("kNoSuchKey");
  unknown.Translate();
  EXPECT_EQ(unknown, PMString("kNoSuchKey"));
  // This key does have a text, as the greeter showed, so only the cleared translatable flag keeps
  // it as it is. The key before it stays because no string belongs to it.
  PMString literal("kTestGreetingKey");
  literal.SetTranslatable(kFalse);
  literal.Translate();
  EXPECT_EQ(literal, PMString("kTestGreetingKey"));
}

TEST_F(PluginLoading, WithoutTheRegistrationInterfaceNothingIsRegistered) {
  // Must come before LoadFolder, since the records are registered during loading. The load itself
  // still reports no problem; the lack shows only when an object is asked for.
  session.Classes().SwitchOff(kClass_Session, kIID_ImplementationRegistration);
  ASSERT_TRUE(Plugins().LoadFolder(QDX_TEST_PLUGINS_DIR).empty());
  EXPECT_TRUE(RegisteredIDs().empty());
  EXPECT_FALSE(InterfacePtr<IPMUnknown>::Adopt(CreateObject(kClass_TestGreeter, kIID_TestGreeting)));
  EXPECT_EQ(session.Events().Texts("error").size(), 1u);  // the unregistered implementation is named
}

TEST_F(PluginLoading, ModulesThatAreNoPlugInsAreLeftOut) {
  const fs::path dir = fs::temp_directory_path() / ("qdxhost-plugins-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "broken.pln") << "not a module";
  // A module that loads in the other tests, so its resource file with version 2 is the only reason
  // to refuse it here.
  fs::copy_file(fs::path(QDX_TEST_PLUGINS_DIR) / "test_plugin.pln", dir / "b_copy.pln");
  // The resource file's name is the module's full name with ".rsrc" added. The temporary stream
  // closes at the end of the statement, so the text is on disk before the folder is read.
  std::ofstream(dir / "b_copy.pln.rsrc") << "{\"format\": \"qdxhost-resources\", \"version\": 2}";
  std::ofstream(dir / "notes.txt") << "ignored";
  const std::vector<std::string> problems = Plugins().LoadFolder(dir.string());
  // Two problems for four files: notes.txt is passed over without one. The copy comes first
  // because "b_copy" sorts before "broken", '_' being lower than 'r'.
  ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("unknown resource file version"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("cannot load"), std::string::npos) << problems[1];
  EXPECT_TRUE(Plugins().Plugins().empty());
  fs::remove_all(dir);
}

TEST(PluginResources, DamagedFilesAreRefusedWithTheirFault) {
  // The outer brace is left open on purpose: each case adds its members and closes it.
  const std::string head = R"({"format": "qdxhost-resources", "version": 1, "plugin": {"id": "0xb4f00", "name": "P"})";
  const std::pair<std::string, const char*> cases[] = {
      {"[]", "not a resource file"},
      {"{\"format\": \"other\", \"version\": 1}", "not a resource file (format)"},
      {head + ", \"extra\": 1}", "unknown member \"extra\""},
      {head + ", \"menus\": [{\"action\": \"0xb4f00+0x01\", \"path\": \"Main:&File\", \"position\": \"x\"}]}",
       "menu position is not a number"},
      {head + ", \"dialogs\": [{\"id\": 710, \"controller\": 1, \"observer\": 2, \"widgets\": "
              "[{\"id\": 1538, \"kind\": \"ok\"}, {\"id\": 1538, \"kind\": \"cancel\"}]}]}",
       "widget 0x602 is given twice"},
      {head + ", \"dialogs\": [{\"id\": 710, \"controller\": 1, \"observer\": 2, \"widgets\": "
              "[{\"id\": 1, \"kind\": \"slider\"}]}]}",
       "unknown widget kind"},
      {head + ", \"bosses\": [{\"class\": \"0x1+\"}]}", "is not a number"},
      {head + ", \"bosses\": [{\"class\": \"0xFFFFFFFF+1\"}]}", "out of range"},
  };
  // Each text must be refused with a message that contains the given part. In the cases, widget
  // 1538 is reported in hex as 0x602, and 0xFFFFFFFF+1 is one more than 32 bits hold.
  for (const auto& [text, fault] : cases) {
    try {
      host::ParsePluginResources(text, "x.rsrc");
      // The failure is reached only when parsing returns normally. It does not throw, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const host::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what() << " for " << text;
    }
  }
  // The same head with valid strings is accepted, which shows that the cases above fail for their
  // own fault and not for the head.
  const host::PluginResources ok = host::ParsePluginResources(head + ", \"strings\": {\"k\": \"v\"}}", "x.rsrc");
  EXPECT_EQ(ok.id, PluginID(0xb4f00));
  EXPECT_EQ(ok.strings.at(u"k"), u"v");
}

}  // namespace
