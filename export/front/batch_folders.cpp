/*
 * Holds the table that describes each batch dialog and the helpers that work from it. Folder texts
 * travel from the registry into the boxes and, from the boxes or the chooser, back to the
 * registry. The boxes' text is the working state: OK's state and the folder checks are derived
 * from it, not from the stored values.
 */
#include "export/front/batch_folders.h"

#include <filesystem>
#include <system_error>

#include "host/core/create_object.h"
#include "host/core/interface_ptr.h"
#include "host/session/alerts.h"
#include "host/ui/choosers.h"
#include "host/values/afile.h"
#include "host/values/file_utils.h"
#include "platform/win/registry.h"

namespace {

constexpr REGSAM kReadAccess = 0x20019;
constexpr REGSAM kWriteAccess = 0x20006;

using adobe::afl::AFile;

}  // namespace

// The returned reference stays valid until the program ends, since the rows are function statics.
// The box constants must stand before the table, which copies them.
const BatchDialog& BatchDialogOf(BatchDialogKind kind) {
  static const BatchBox kSourceINDD{kFirstFolderBox, kFirstBrowseButton, u"SourceINDDPath",
                                    u"Select source folder with INDD files"};
  static const BatchBox kTargetQDXForExport{kSecondFolderBox, kSecondBrowseButton, u"TargetQDXPath",
                                            u"Select target folder for QDX files"};
  static const BatchBox kTargetPDF{kFirstFolderBox, kFirstBrowseButton, u"TargetPDFPath",
                                   u"Select a folder for PDF files"};
  // Shares the value name TargetQDXPath with the export's target box, so ExportFolder,
  // FolderQDX_PDF and FolderQDX remember one common folder; only the chooser title differs.
  static const BatchBox kTargetQDX{kSecondFolderBox, kSecondBrowseButton, u"TargetQDXPath",
                                   u"Select a folder for QDX files"};
  static const BatchBox kTargetBook{kFirstFolderBox, kFirstBrowseButton, u"TargetBookPath",
                                    u"Select target folder for INDD files"};
  static const BatchBox kSourceQDX{kSecondFolderBox, kSecondBrowseButton, u"SourceQDXPath",
                                   u"Select source folder with QDX files"};
  // FolderPDF has just the first box and FolderQDX just the second, so code that walks a row
  // cannot count on either being there.
  static const BatchDialog kDialogs[] = {
      {BatchDialogKind::kExportFolder, "ExportFolder", {kSourceINDD, kTargetQDXForExport},
       {kTrue, kTrue, kTrue, kFalse, kTrue, kTrue, kFalse}},
      {BatchDialogKind::kFolderPDF, "FolderPDF", {kTargetPDF}, {kTrue, kTrue, kFalse, kFalse, kTrue, kFalse, kFalse}},
      {BatchDialogKind::kFolderQDX_PDF, "FolderQDX_PDF", {kTargetPDF, kTargetQDX},
       {kTrue, kTrue, kFalse, kFalse, kTrue, kFalse, kFalse}},
      {BatchDialogKind::kFolderQDX, "FolderQDX", {kTargetQDX}, {kTrue, kFalse, kFalse, kFalse, kFalse, kFalse, kFalse}},
      {BatchDialogKind::kImportQDX, "ImportQDX", {kTargetBook, kSourceQDX},
       {kTrue, kTrue, kFalse, kFalse, kTrue, kFalse, kFalse}},
  };
  for (const BatchDialog& d : kDialogs) {
    if (d.kind == kind) return d;
  }
  // A kind without a row gets the ExportFolder row, so that row has to stay first.
  return kDialogs[0];
}

PMString ReadFolderValue(const char16_t* valueName) {
  HKEY created = nullptr;
  // Creates the key if it is missing and releases the handle at once. A failure here is not
  // reported, as the open below decides the result.
  if (RegCreateKeyW(HKEY_CURRENT_USER, kFolderSettingsKey, &created) == ERROR_SUCCESS) RegCloseKey(created);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFolderSettingsKey, 0, kReadAccess, &key) != ERROR_SUCCESS) return PMString();
  WCHAR buffer[kFolderSettingUnits] = {};
  DWORD type = 0;
  // The size is in bytes: 260 units of 2 bytes make 520. A longer value makes the query fail,
  // which gives the empty text rather than a cut path.
  DWORD size = sizeof buffer;
  const LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return PMString();
  std::u16string text;
  // A stored string may lack its NUL, so the loop is also bounded by the buffer's length.
  for (std::uint32_t n = 0; n < kFolderSettingUnits && buffer[n] != 0; ++n) text.push_back(buffer[n]);
  return PMString(std::move(text));
}

void ReadFolderSetting(IPanelControlData* panel, const WidgetID& box, const char16_t* valueName) {
  SetBoxText(panel, box, ReadFolderValue(valueName));
}

bool WriteFolderSetting(const PMString& path, const char16_t* valueName) {
  HKEY key = nullptr;
  // Opens the key but does not create it; ReadFolderValue does that, and it runs when a dialog's
  // boxes are filled.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFolderSettingsKey, 0, kWriteAccess, &key) != ERROR_SUCCESS) return false;
  const std::u16string& text = path.GetUTF16();
  // The byte count includes the terminating NUL: "/docs" has 5 units, so (5 + 1) x 2 = 12 bytes
  // are written.
  const LONG result = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

PMString BoxText(IPanelControlData* panel, const WidgetID& box) {
  InterfacePtr<ITextControlData> data(panel ? panel->FindWidget(box) : nullptr, kIID_TextControlData);
  return data ? data->GetString() : PMString();
}

void SetBoxText(IPanelControlData* panel, const WidgetID& box, const PMString& text) {
  InterfacePtr<ITextControlData> data(panel ? panel->FindWidget(box) : nullptr, kIID_TextControlData);
  if (data) data->SetString(text, kFalse, kFalse, kTrue);
}

void UpdateOkButton(IPanelControlData* panel, const BatchDialog& dialog) {
  IControlView* ok = panel ? panel->FindWidget(kOKButtonWidgetID) : nullptr;
  if (!ok) return;
  bool filled = true;
  // Only emptiness counts here. A box holding "x" enables OK, and for ExportFolder
  // FolderTextProblem then refuses it.
  for (const BatchBox& b : dialog.boxes) filled = filled && !BoxText(panel, b.box).IsEmpty();
  InterfacePtr<IBooleanControlData> button(ok, kIID_BooleanControlData);
  const OkFlags& f = dialog.ok;
  if (filled) {
    ok->Enable(f.enableA, f.enableB);
    if (button) button->Select(f.selectA, f.selectB);
  } else {
    ok->Disable(f.disable);
    if (button) button->Deselect(f.deselectA, f.deselectB);
  }
}

bool ChooseFolder(const BatchBox& box, PMString* chosen) {
  auto chooser = InterfacePtr<IFileChooser>::Adopt(CreateObject(kClass_FolderChooser, kIID_FileChooser));
  if (!chooser) return false;
  PMString title(box.chooserTitle);
  title.SetTranslatable(kFalse);
  SysFileList files;
  // Every failing path returns before chosen is written, so the caller's text survives a cancelled
  // chooser.
  if (!chooser->DoDialog(nullptr, files, kFalse, &title, &title)) return false;
  const IDFile* first = files.GetNthFile(0);
  if (!first) return false;
  *chosen = first->GetString();
  return true;
}

bool FolderExists(const PMString& text) {
  const IDFile folder(text);
  const AFile file(folder);
  return file.HasValidPath() && file.Exists() && FileUtils::IsDirectory(folder);
}

PMString FolderTextProblem(const PMString& text) {
  // Must come first, because the next test reads the first character.
  if (text.IsEmpty()) return "A folder is missing: choose a folder for each box.";
  // A full path starts at the root; "\x" or "x" would be taken from the drive's root or the working folder.
  if (text[0] != u'/' || IDFile(text).IsEmpty()) {
    PMString problem("The folder \"");
    problem.Append(text);
    problem.Append("\" is not a full path: choose the folder, or type its whole path.");
    return problem;
  }
  return PMString();
}

bool FolderInsideTree(const PMString& target, const PMString& source) {
  namespace fs = std::filesystem;
  const IDFile t(target);
  const IDFile s(source);
  if (t.IsEmpty() || s.IsEmpty()) return false;
  std::error_code ec;
  // Resolves links in the part of the path that exists and keeps the rest as text, so a target
  // folder not yet created can still be compared.
  const fs::path inner = fs::weakly_canonical(fs::path(t.GetPath()), ec);
  // A path that cannot be resolved answers false, just as an empty one does.
  if (ec) return false;
  const fs::path outer = fs::weakly_canonical(fs::path(s.GetPath()), ec);
  if (ec) return false;
  // Compares whole path components. Against "/docs", "/docs/out" gives "out" and "/docs" itself
  // gives ".", both inside; "/docs2" gives "../docs2", which is outside.
  const fs::path relative = inner.lexically_relative(outer);
  return !relative.empty() && *relative.begin() != "..";
}

void ShowFixedAlert(const PMString& text) {
  // Works on a copy, since the translatable flag is changed and the caller's text is const.
  PMString message = text;
  message.SetTranslatable(kFalse);
  CAlert::InformationAlert(message);
}
