// A plug-in module for the loader's tests: three factory records (the
// greeter of class kClass_TestGreeter, an action component, one that makes
// nothing), a module entry that keeps the
// module's path, and the one export GetPlugIn.
#include "host/plugins/plugin_sdk.h"
#include "host/session/alerts.h"
#include "host/ui/action_component.h"
#include "platform/win/module_file.h"
#include "platform/win/unicode.h"
#include "tests/host/plugins/module/test_plugin_interfaces.h"

namespace {

FactoryRecord* gRecords = nullptr;
PlugIn gPlugIn(&gRecords);

class Greeter final : public CPMUnknown<ITestGreeting> {
 public:
  using CPMUnknown::CPMUnknown;
  PMString Greeting() const override {
    PMString s("kTestGreetingKey");
    s.Translate();
    return s;
  }
  std::string ResourceFile() const override { return gPlugIn.WResourceAccess().GetPath(); }
};

// Its one action shows the greeting.
class Actions final : public CActionComponent {
 public:
  using CActionComponent::CActionComponent;
  void DoAction(IActiveContext*, ActionID, GSysPoint, IPMUnknown*) override {
    PMString s("kTestGreetingKey");
    s.Translate();
    CAlert::InformationAlert(s);
  }
};

template <class T>
IPMUnknown* Create(IPMUnknown* boss) {
  return new T(boss);
}
template <class T>
IPMUnknown* Destroy(IPMUnknown* object) {
  if (!object) return nullptr;
  delete static_cast<T*>(object);
  return nullptr;
}
template <class T>
std::size_t Size() {
  return sizeof(T);
}
IPMUnknown* CreateNothing(IPMUnknown*) { return nullptr; }
IPMUnknown* DestroyNothing(IPMUnknown*) { return nullptr; }
std::size_t SizeNothing() { return 0; }

// Built in this order, so the list runs 0x7E003, 0x7E001, 0x7E002.
FactoryRecord gSecond(gRecords, 0x7E002, &Create<Actions>, &Destroy<Actions>, &Size<Actions>);
FactoryRecord gFirst(gRecords, 0x7E001, &Create<Greeter>, &Destroy<Greeter>, &Size<Greeter>);
FactoryRecord gThird(gRecords, 0x7E003, &CreateNothing, &DestroyNothing, &SizeNothing);

BOOL Entry(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(module, path, MAX_PATH) > 0) gPlugIn.SetResourceFile(IDFile(win::Utf16ToUtf8(path)));
  }
  return TRUE;
}

}  // namespace

QDX_MODULE_ENTRY(Entry)

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &gPlugIn; }
