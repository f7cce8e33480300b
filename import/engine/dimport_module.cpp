// Dimport's module: its five factory records, its plug-in object, the
// module entry that keeps the module's path as the resource file, and the
// one export GetPlugIn.
#include "host/plugins/plugin_sdk.h"

#include "host/session/alerts.h"
#include "import/engine/dimport_classes.h"
#include "import/engine/quillon_import_filter.h"
#include "platform/win/module_file.h"
#include "platform/win/unicode.h"

// Any action other than kDimportAboutAction returns before anything is shown.
void CHMLIFActionComponent::DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) {
  if (action != kDimportAboutAction) return;
  // The string is a key and not display text, so Translate has to run before the alert or the user
  // would see the key itself.
  PMString message("0xb4f00+100kCHMLIFAboutBoxStringKey");
  message.Translate();
  CAlert::ModalAlert(message, PMString("OK"), PMString(), PMString(), 1, 1);
}

namespace {

// Null from the start, ahead of any constructor. The plug-in object and the records below share
// this translation unit, so they are constructed in the order they are written.
FactoryRecord* gRecords = nullptr;
PlugIn gPlugIn(&gRecords);

using kovrin::adobe::plugins::CustomResponderService;
using kovrin::adobe::plugins::CustomServiceProvider;

// The class ID is the prefix plus an offset, here 0x74. The create, destroy and size functions of
// one record must name the same class, so that memory and destructor match the object made.
FactoryRecord gResponder(gRecords, kDimportPrefix + 0x74, &FactoryCreate<CustomResponderService>,
                         &FactoryDestroy<CustomResponderService>, &FactorySize<CustomResponderService>);
FactoryRecord gServiceProvider(gRecords, kDimportPrefix + 0x75, &FactoryCreate<CustomServiceProvider>,
                               &FactoryDestroy<CustomServiceProvider>, &FactorySize<CustomServiceProvider>);
FactoryRecord gAttrReport(gRecords, kDimportPrefix + 0x6c, &FactoryCreate<BscTAAttrReport>, &FactoryDestroy<BscTAAttrReport>,
                          &FactorySize<BscTAAttrReport>);
FactoryRecord gActions(gRecords, kDimportPrefix + 0x6a, &FactoryCreate<CHMLIFActionComponent>,
                       &FactoryDestroy<CHMLIFActionComponent>, &FactorySize<CHMLIFActionComponent>);
FactoryRecord gImportFilter(gRecords, kDimportPrefix + 0x65, &FactoryCreate<QuillonImportFilter>,
                            &FactoryDestroy<QuillonImportFilter>, &FactorySize<QuillonImportFilter>);

BOOL Entry(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    WCHAR path[MAX_PATH];
    // A length of 0 means the path could not be had; the resource file is then left unset and the
    // module still loads, as Entry returns TRUE in either case.
    if (GetModuleFileNameW(module, path, MAX_PATH) > 0) gPlugIn.SetResourceFile(IDFile(win::Utf16ToUtf8(path)));
  }
  return TRUE;
}

}  // namespace

QDX_MODULE_ENTRY(Entry)

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &gPlugIn; }
