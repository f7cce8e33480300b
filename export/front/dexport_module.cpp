// Dexport's module: its factory records, its plug-in object, the module
// entry that keeps the module's path as the resource file, and the one
// export GetPlugIn. Every record is defined here, in this one translation
// unit, so that the order they are built in (and so the order the list
// hands them over) is the order written.

#include "export/front/front_classes.h"
#include "export/front/txt_exp_action_component.h"
#include "export/front/txt_exp_filter.h"
#include "host/plugins/plugin_sdk.h"
#include "platform/win/module_file.h"
#include "platform/win/unicode.h"

namespace {

FactoryRecord* gRecords = nullptr;
PlugIn gPlugIn(&gRecords);

constexpr std::uint32_t kPrefix = 0xb4f00;

#define QDX_RECORD(offset, T) \
  FactoryRecord gRecord_##T(gRecords, kPrefix + (offset), &FactoryCreate<T>, &FactoryDestroy<T>, &FactorySize<T>)

// Built in this order; each goes to the list's head, so the list runs from
// +0x00 to +0x16.
QDX_RECORD(0x16, ExportFolderDialogController);
QDX_RECORD(0x17, ExportFolderDialogObserver);
QDX_RECORD(0x0a, FolderPDFDialogController);
QDX_RECORD(0x0b, FolderPDFDialogObserver);
QDX_RECORD(0x0c, FolderQDX_PDFDialogController);
QDX_RECORD(0x0d, FolderQDX_PDFDialogObserver);
QDX_RECORD(0x07, FolderQDXDialogController);
QDX_RECORD(0x08, FolderQDXDialogObserver);
QDX_RECORD(0x14, ImportQDXDialogController);
QDX_RECORD(0x15, ImportQDXDialogObserver);
QDX_RECORD(0x09, IniFileStartupShutdown);
QDX_RECORD(0x03, OptionsDialogController);
QDX_RECORD(0x04, OptionsDialogObserver);
QDX_RECORD(0x05, SelectTypeDialogController);
QDX_RECORD(0x06, SelectTypeDialogObserver);
QDX_RECORD(0x02, TxtExpFilter);
QDX_RECORD(0x18, VDMKDialogController);
QDX_RECORD(0x19, VDMKDialogObserver);
QDX_RECORD(0x00, TxtExpActionComponent);

#undef QDX_RECORD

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
