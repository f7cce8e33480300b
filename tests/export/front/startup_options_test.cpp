// The start-up service and the options dialog over a matrix of id.ini
// files: the File menu after start-up, after OK with the box ticked and
// cleared, and the id.ini bytes the dialog leaves; the about button.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>

#include "tests/export/front/batch_support.h"

namespace {

using namespace batchtest;

constexpr std::uint32_t kExtendedBox = P + 0x0b;
constexpr std::uint32_t kAboutButton = P + 0x01;

struct IniCase {
  const char* name;
  std::optional<std::string> ini;  // none: no id.ini
};

const IniCase kInis[] = {
    {"no id.ini", std::nullopt},
    {"no [Options]", "[ID]\nSetUniqueID=0\n[Color]\nColor1=\n"},
    {"off", "[ID]\nSetUniqueID=0\n[Options]\nextendedInterface=0\nSilentMode=0\n"},
    {"on", "[ID]\nSetUniqueID=0\n[Options]\nextendedInterface=1\nSilentMode=0\n"},
    {"[Options] without the key", "[Options]\nSilentMode=0\n"},
};

bool StartsOn(const IniCase& c) { return c.ini && c.ini->find("extendedInterface=1") != std::string::npos; }
bool HasOptions(const IniCase& c) { return c.ini && c.ini->find("[Options]") != std::string::npos; }

// The plug-in in a folder of the test's own, with the id.ini of the case.
class StartupOptions : public BatchFixture {
 protected:
  StartupOptions() { loadInstalled = false; }
  void Install(const IniCase& c) {
    plugins = dir / "plugins";
    fs::create_directories(plugins);
    for (const char* f : {"Dexport.pln", "Dexport.pln.rsrc", "idSpecFonts.map"})
      fs::copy_file(fs::path(QDX_PLUGINS_DIR) / f, plugins / f, fs::copy_options::overwrite_existing);
    if (c.ini) std::ofstream(plugins / "id.ini", std::ios::binary) << *c.ini;
    ASSERT_TRUE(host::StartPlugins(session, plugins.string()).empty());
  }
  bool HasSubmenu() { return session.Part<host::MenuTree>().Find(u"Main:&File:0xb4f00kNewExportMenuKey") != nullptr; }
  std::string Ini() { return Bytes(plugins / "id.ini"); }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path plugins;
};

class StartupMatrix : public StartupOptions, public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  const IniCase& Case() const { return kInis[std::get<0>(GetParam())]; }
  bool Tick() const { return std::get<1>(GetParam()); }
};

TEST_P(StartupMatrix, StartUpBuildsTheSubmenuOnlyWithTheKeySetInOptions) {
  const IniCase& c = Case();
  Install(c);
  const host::MenuNode* sub = session.Part<host::MenuTree>().Find(u"Main:&File:0xb4f00kNewExportMenuKey");
  ASSERT_EQ(sub != nullptr, StartsOn(c));
  if (sub) {
    EXPECT_EQ(sub->position, 1401.0);
    ASSERT_EQ(sub->children.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
      EXPECT_EQ(sub->children[n].action, ActionID(P + 0x02 + static_cast<std::uint32_t>(n)));
      EXPECT_EQ(sub->children[n].position, 1.0 + static_cast<double>(n));
    }
  }
  // Options +0x01 stands where the resources put it, outside the submenu.
  const host::MenuNode* file = session.Part<host::MenuTree>().Find(u"Main:&File");
  ASSERT_TRUE(file);
  EXPECT_TRUE(std::any_of(file->children.begin(), file->children.end(),
                          [](const host::MenuNode& n) { return n.action == ActionID(P + 0x01); }));
}

// The dialog shows the setting; OK stores the box in id.ini and leaves the
// menus as a start-up with the id.ini it leaves builds them. When id.ini
// cannot take the setting, a warning says so and the menus stay as id.ini has them.
TEST_P(StartupMatrix, OkStoresTheSettingAndTheMenusFollowTheStoredFile) {
  const IniCase& c = Case();
  const bool tick = Tick();
  Install(c);
  answers.ExpectDialog(710, {DialogAct::Check(kExtendedBox, tick), DialogAct::Press(kOkButton)});
  if (!HasOptions(c)) answers.ExpectAlert(host::AlertKind::kWarning, u"could not be stored in id.ini");
  ASSERT_TRUE(Run(0x01));
  ASSERT_FALSE(answers.seen.empty());
  EXPECT_EQ(Widget(answers.seen[0], kExtendedBox).state, StartsOn(c) ? 2 : 0);

  const bool stored = HasOptions(c);
  const bool on = stored && tick;
  EXPECT_EQ(HasSubmenu(), on);
  if (on) {
    const host::MenuNode* sub = session.Part<host::MenuTree>().Find(u"Main:&File:0xb4f00kNewExportMenuKey");
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->children.size(), 3u);
    EXPECT_EQ(sub->children[2].action, ActionID(P + 0x04));
  }
  if (!c.ini) {
    EXPECT_FALSE(fs::exists(plugins / "id.ini"));
  } else if (!stored) {
    EXPECT_EQ(Ini(), *c.ini);
  } else {
    std::string expected = *c.ini;
    const std::string key = "extendedInterface=";
    const std::size_t at = expected.find(key);
    if (at != std::string::npos) {
      expected[at + key.size()] = tick ? '1' : '0';
    } else {
      expected.insert(expected.find("[Options]\n") + 10, key + (tick ? "1" : "0") + "\n");
    }
    EXPECT_EQ(Ini(), expected);
  }
  // Opened again, the dialog shows what id.ini now says.
  answers.seen.clear();
  answers.ExpectDialog(710, {DialogAct::Press(kCancelButton)});
  ASSERT_TRUE(Run(0x01));
  EXPECT_EQ(Widget(answers.seen.at(0), kExtendedBox).state, on ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(IniFiles, StartupMatrix,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kInis))), ::testing::Bool()));

TEST_F(StartupOptions, CancelChangesNothing) {
  Install(kInis[2]);
  answers.ExpectDialog(710, {DialogAct::Check(kExtendedBox, true), DialogAct::Press(kCancelButton)});
  ASSERT_TRUE(Run(0x01));
  EXPECT_EQ(Ini(), *kInis[2].ini);
  EXPECT_FALSE(HasSubmenu());
}

TEST_F(StartupOptions, TheAboutButtonShowsTheAboutBox) {
  Install(kInis[2]);
  answers.ExpectDialog(710, {DialogAct::Press(kAboutButton), DialogAct::Press(kCancelButton)});
  answers.ExpectAlert(host::AlertKind::kModal, u"Dexport carries the translatable text");
  ASSERT_TRUE(Run(0x01));
  ASSERT_EQ(session.Alerts().size(), 1u);
  EXPECT_EQ(session.Alerts()[0].request.buttons, std::vector<PMString>{PMString("OK")});
}

}  // namespace
