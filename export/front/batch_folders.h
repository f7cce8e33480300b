#pragma once
// What the five batch dialogs share: the folders remembered per user in the
// registry, the OK button kept in step with the folder boxes, the folder
// chooser, and the checks of a folder text before a run uses it. Each
// dialog is described once, in a BatchDialog row; the controllers and
// observers (batch_dialogs.h) and the book dialogs use these helpers.
#include <cstdint>
#include <vector>

#include "host/ui/dialog_interfaces.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

// The widgets every batch dialog uses (IDs of the plug-in's own, 0xb4f00 + n).
constexpr WidgetID kFirstFolderBox{0xb4f00 + 0x0d};
constexpr WidgetID kSecondFolderBox{0xb4f00 + 0x08};
constexpr WidgetID kFirstBrowseButton{0xb4f00 + 0x0f};
constexpr WidgetID kSecondBrowseButton{0xb4f00 + 0x0a};

// Where the remembered folders live: HKEY_CURRENT_USER, this key.
constexpr const char16_t* kFolderSettingsKey = u"Software\\Kovrin AG\\ZODav";
// A value is read into this many UTF-16 units, its NUL included.
constexpr std::uint32_t kFolderSettingUnits = 260;

enum class BatchDialogKind { kExportFolder, kFolderPDF, kFolderQDX_PDF, kFolderQDX, kImportQDX };

// One folder box of a dialog: which box, its registry value, its chooser's title.
struct BatchBox {
  WidgetID box;
  WidgetID browse;
  const char16_t* valueName;
  const char16_t* chooserTitle;
};

// The flags the OK button gets: view enable (a, b), then 0x602 select (c, d);
// view disable (e), then 0x602 deselect (f, g).
struct OkFlags {
  bool16 enableA, enableB, selectA, selectB;
  bool16 disable, deselectA, deselectB;
};

struct BatchDialog {
  BatchDialogKind kind;
  const char* name;
  std::vector<BatchBox> boxes;  // first box before second
  OkFlags ok;
};

const BatchDialog& BatchDialogOf(BatchDialogKind kind);

// The box's text becomes the remembered value (empty when the key or the
// value is missing, the value longer than 259 units, or unreadable). The key
// is created when it is missing.
void ReadFolderSetting(IPanelControlData* panel, const WidgetID& box, const char16_t* valueName);
// Stores path; false when the key cannot be opened or the value not written.
bool WriteFolderSetting(const PMString& path, const char16_t* valueName);
// The remembered value itself (empty as above).
PMString ReadFolderValue(const char16_t* valueName);

// The text of a box; empty when the box is missing.
PMString BoxText(IPanelControlData* panel, const WidgetID& box);
void SetBoxText(IPanelControlData* panel, const WidgetID& box, const PMString& text);

// Enables OK exactly while every box of the dialog holds text.
void UpdateOkButton(IPanelControlData* panel, const BatchDialog& dialog);

// Runs the folder chooser for the box; true with the chosen path when the
// user chose a folder. The box itself is not touched.
bool ChooseFolder(const BatchBox& box, PMString* chosen);

// An existing folder (a file is not a folder).
bool FolderExists(const PMString& text);

// Why a folder text cannot be used for a run, or the empty text: an empty
// text, or one that is not a full path, would make the run scan or write
// at the root of the drive.
PMString FolderTextProblem(const PMString& text);
// True when target is source or lies inside it (also through links), so a
// run over source's tree would write into what it reads.
bool FolderInsideTree(const PMString& target, const PMString& source);

// An alert of a fixed English text (not looked up in the string tables).
void ShowFixedAlert(const PMString& text);
