// Dexport and Dimport loaded from the build's plug-ins folder: the records
// each hands over through 0x104 and in what order, the settings installed
// beside them, and a session without 0x104.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/plugins/implementation_registry.h"
#include "host/plugins/plugin_host.h"
#include "host/session/session_interfaces.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;
// Loading the plug-ins folder makes each module hand its records to the session's implementation
// registry, which the fixture's tests then read back. IDsOf picks out one plug-in's records
// without sorting them or dropping repeats, so comparing vectors checks content, order and number
// together. The last test needs no session and looks only at files on disk.
constexpr std::uint32_t P = 0xb4f00;

class Registration : public hosttest::HostFixture {
 protected:
  host::PluginHost& Plugins() { return session.Part<host::PluginHost>(); }
  std::vector<std::uint32_t> IDsOf(std::uint32_t plugin) {
    std::vector<std::uint32_t> out;
    for (const auto& r : session.Part<host::ImplementationRegistry>().Registrations()) {
      if (r.plugin.Get() == plugin) out.push_back(r.id.Get());
    }
    return out;
  }
};

TEST_F(Registration, BothModulesLoadAndHandOverTheirRecordsInListOrder) {
  ASSERT_TRUE(Plugins().LoadFolder(QDX_PLUGINS_DIR).empty());
  // Entries 0 and 1 are read next, so a wrong count has to end the test here.
  ASSERT_EQ(Plugins().Plugins().size(), 2u);
  EXPECT_EQ(Plugins().Plugins()[0].resources.name, "Dexport");
  EXPECT_EQ(Plugins().Plugins()[0].resources.id, PluginID(P));
  EXPECT_EQ(Plugins().Plugins()[1].resources.name, "Dimport");
  EXPECT_EQ(Plugins().Plugins()[1].resources.id, PluginID(P + 0x64));

  // These are offsets from P in the order of registration, which is not numeric: 0x19 comes second
  // and stands for 0xb4f19.
  const std::vector<std::uint32_t> dexport = {0x00, 0x19, 0x18, 0x02, 0x06, 0x05, 0x04, 0x03, 0x09, 0x15,
                                              0x14, 0x08, 0x07, 0x0d, 0x0c, 0x0b, 0x0a, 0x17, 0x16};
  std::vector<std::uint32_t> want;
  for (std::uint32_t o : dexport) want.push_back(P + o);
  EXPECT_EQ(IDsOf(P), want);
  EXPECT_EQ(IDsOf(P + 0x64), (std::vector<std::uint32_t>{P + 0x65, P + 0x6a, P + 0x6c, P + 0x75, P + 0x74}));

  for (const auto& r : session.Part<host::ImplementationRegistry>().Registrations()) {
    // Joined by OR, the three fields give 0 only if all of them are 0.
    EXPECT_EQ(r.reserved[0] | r.reserved[1] | r.reserved[2], 0u) << std::hex << r.id.Get();
    // The functions are called below, so a null pointer among them must stop the test first.
    ASSERT_TRUE(r.create && r.destroy && r.size) << std::hex << r.id.Get();
    // Destroying null must be harmless and give null back.
    EXPECT_EQ(r.destroy(nullptr), nullptr) << std::hex << r.id.Get();
    EXPECT_GT(r.size(), 0u) << std::hex << r.id.Get();
  }
  // Asked again, each hands over the same records.
  Plugins().Plugins()[0].plugin->Register(PluginID(P));
  // The registry keeps repeats: 19 records become 38 after the second call.
  EXPECT_EQ(IDsOf(P).size(), 2 * dexport.size());
}

TEST_F(Registration, WithoutTheRegistrationInterfaceNothingIsRegistered) {
  // Must come before LoadFolder, since the modules register while they load. Loading itself still
  // succeeds, and both plug-ins are listed without any records.
  session.Classes().SwitchOff(kClass_Session, kIID_ImplementationRegistration);
  ASSERT_TRUE(Plugins().LoadFolder(QDX_PLUGINS_DIR).empty());
  EXPECT_EQ(Plugins().Plugins().size(), 2u);
  EXPECT_TRUE(session.Part<host::ImplementationRegistry>().Registrations().empty());
}

TEST(InstalledFiles, ResourcesAndSettingsLieBesideTheModules) {
  const fs::path dir(QDX_PLUGINS_DIR);
  // The modules' settings and font map are checked along with the binaries, as other tests copy
  // some of these files from here.
  for (const char* name : {"Dexport.pln", "Dexport.pln.rsrc", "Dimport.pln", "Dimport.pln.rsrc", "id.ini",
                           "idSpecFonts.map"}) {
    EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
  }
}

}  // namespace
