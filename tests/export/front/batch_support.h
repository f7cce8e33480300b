#pragma once
// What the batch tests share: a session with the installed plug-ins loaded,
// a sandbox folder with its own registry file and temporary folder, answers
// from a strict script that also keeps every dialog state a user saw, and
// the registry read and written as the user's other programs would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/plugins/plugin_host.h"
#include "host/session/answer_provider.h"
#include "host/session/session.h"
#include "host/ui/action_component.h"
#include "host/ui/dialog_interfaces.h"
#include "host/ui/dialog_manager.h"
#include "host/core/interface_ptr.h"
#include "host/session/session_interfaces.h"
#include "host/ui/menu_manager.h"
#include "platform/win/registry.h"
#include "platform/win/unicode.h"
#include "tests/support/host_printers.h"

namespace batchtest {

namespace fs = std::filesystem;
using host::DialogAct;
constexpr std::uint32_t P = 0xb4f00;
constexpr std::uint32_t kFirstBox = P + 0x0d;
constexpr std::uint32_t kSecondBox = P + 0x08;
constexpr std::uint32_t kFirstBrowse = P + 0x0f;
constexpr std::uint32_t kSecondBrowse = P + 0x0a;
constexpr std::uint32_t kOkButton = 0x602;
constexpr std::uint32_t kCancelButton = 0x603;
constexpr const char16_t* kKey = u"Software\\Kovrin AG\\ZODav";

// The strict script, keeping each state a dialog was in when asked for an act.
class RecordingAnswers : public host::ScriptedAnswerProvider {
 public:
  host::DialogAct ActInDialog(const host::DialogState& dialog) override {
    seen.push_back(dialog);
    return ScriptedAnswerProvider::ActInDialog(dialog);
  }
  std::vector<host::DialogState> seen;
};

inline std::u16string U16(const std::string& s) { return win::Utf8ToUtf16(s); }

inline void SetValue(const std::u16string& name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

// The stored text (without its NUL); nullopt when the key or the value is missing.
inline std::optional<std::u16string> GetValue(const std::u16string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::vector<char16_t> buffer(4096, 0);
  DWORD size = static_cast<DWORD>(buffer.size() * 2);
  DWORD type = 0;
  const LONG r = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return std::u16string(buffer.data());
}

inline bool KeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline const host::DialogWidgetState& Widget(const host::DialogState& state, std::uint32_t id) {
  static const host::DialogWidgetState none;
  const host::DialogWidgetState* w = state.Find(id);
  EXPECT_TRUE(w) << "no widget " << std::hex << id;
  return w ? *w : none;
}

class BatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    session.SetAnswerProvider(&answers);
    // A parameterised test's name holds a '/': kept, the folder would be
    // made one level deeper and its parent left behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("batch_test." + std::to_string(::getpid()) + "." + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    win::SetRegistryFile((dir / "registry").string());
    if (const char* t = std::getenv("TMPDIR")) oldTemp = t;
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    if (loadInstalled) {
      ASSERT_TRUE(session.Part<host::PluginHost>().LoadFolder(QDX_PLUGINS_DIR).empty());
    }
  }
  void TearDown() override {
    for (const std::string& problem : answers.Problems()) ADD_FAILURE() << problem;
    EXPECT_EQ(session.LiveReferences(), 0) << ::testing::PrintToString(session.LiveReferenceReport());
    win::SetRegistryFile("");
    if (oldTemp.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", oldTemp.c_str(), 1);
    }
    fs::remove_all(dir);
  }

  // Opens the plug-in's dialog of resource id and runs it with the acts.
  // then: what the script expects after the dialog (its choosers and alerts).
  void RunDialog(std::int32_t id, std::vector<DialogAct> acts, const std::function<void()>& then = {}) {
    answers.ExpectDialog(id, std::move(acts));
    if (then) then();
    InterfacePtr<IDialogMgr> dialogs(GetExecutionContextSession(), kIID_DialogMgr);
    ASSERT_TRUE(dialogs);
    {
      InterfacePtr<IDialog> dialog(dialogs->CreateNewDialog(
          RsrcSpec(WLocaleSetting::GetLocale(), PluginID(P), kViewRsrcType, id), IDialogMgr::kMovableModal));
      ASSERT_TRUE(dialog);
      dialog->Open();
    }
    session.Part<host::DialogManager>().RunQueued();
  }
  bool Run(std::uint32_t offset) { return host::RunAction(session, ActionID(P + offset)); }
  std::vector<std::string> AlertTexts() const {
    std::vector<std::string> texts;
    for (const host::ShownAlert& a : const_cast<host::Session&>(session).Alerts())
      texts.push_back(a.request.message.GetPlatformString());
    return texts;
  }
  fs::path Folder(const std::string& name) {
    const fs::path p = dir / name;
    fs::create_directories(p);
    return p;
  }

  bool loadInstalled = true;  // else the test loads the plug-ins it wants
  host::Session session;
  RecordingAnswers answers;
  fs::path dir;
  std::string oldTemp;
};

}  // namespace batchtest
