#pragma once
// The conventions every batch run keeps (the folder export, the book export,
// the batch import): the check for files the run would replace, the
// overwrite prompt, one progress bar per folder or book, and the closing
// alert, which names every item that failed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/uid_ref.h"
#include "host/ui/progress_bar.h"
#include "host/values/id_file.h"
#include "host/values/pm_string.h"

// The overwrite prompt's answer: none asked, or the button pressed.
enum OverwriteAnswer : std::int16_t {
  kNoPrompt = 0,
  kOverwriteAll = 1,     // "Yes": write every target
  kSkipExisting = 2,     // "No": skip every source whose target exists
  kCancelRun = 3,        // "Cancel": run nothing, show nothing more
};

constexpr const char* kOverwriteQDXKey = "0xb4f00kNewExportOverwriteQDXStringKey";
constexpr const char* kOverwritePDFKey = "0xb4f00kNewExportOverwritePDFStringKey";
constexpr const char* kOverwriteINDDKey = "0xb4f00kImportOverwriteINDDStringKey";
constexpr const char* kExportFinishKey = "0xb4f00kNewExportFinishStringKey";
constexpr const char* kImportEmptyFolderKey = "0xb4f00kImportEmptyFolderStringKey";
constexpr const char* kImportCancelledKey = "0xb4f00kImportCancelledStringKey";

// The folder's entries that match pattern ("/*.qdx"), in scan order.
std::vector<IDFile> ScanFolder(const IDFile& folder, const PMString& pattern);
// Only the entries that are files.
std::vector<IDFile> ScanFiles(const IDFile& folder, const PMString& pattern);
// Only the sub-folders (without "." and "..").
std::vector<IDFile> ScanSubFolders(const IDFile& folder);

// True when the folder, or one of its sub-folders named in subFolders (the
// ones the run will write into), holds a file matching pattern. Every entry
// is looked at: a sub-folder that matches the pattern is not a file.
bool TargetHasFiles(const IDFile& folder, const PMString& pattern, const std::vector<PMString>& subFolders = {});
// The number of files matching pattern in folder: the progress bar's range.
std::uint32_t CountFiles(const IDFile& folder, const PMString& pattern);
// The name up to its last '.', when that dot is not its first character.
PMString StripExtension(const PMString& name);

// The Yes/No/Cancel prompt with the key's text; the button pressed.
OverwriteAnswer AskOverwrite(const char* key);

// One progress bar over count items: "verb i/count name" before an item,
// the position after it, cancelled once the user says so.
class BatchProgress {
 public:
  BatchProgress(const PMString& title, std::uint32_t count, const char* verb);
  ~BatchProgress() = default;
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  bool Cancelled();
  void Before(std::uint32_t i, const PMString& name);
  void After(std::uint32_t i);

 private:
  std::unique_ptr<RangeProgressBar> m_Bar;
  std::uint32_t m_Count;
  const char* m_Verb;
  bool m_Cancelled = false;
};

// What a run did, for its closing alert.
struct BatchOutcome {
  std::uint32_t done = 0;
  std::vector<PMString> notOpened;    // sources the host could not open
  std::vector<PMString> notExported;  // "name: why"
  std::vector<PMString> skipped;      // targets kept ("No")
  bool cancelled = false;
  bool Failed() const { return !notOpened.empty() || !notExported.empty(); }
};

// The text of the closing alert: the key's text, then one line per kind of
// failure naming the items, and a line when the run was cancelled.
PMString ClosingText(const char* key, const BatchOutcome& outcome);
// The closing alert (key, "OK", icon k), unless SilentMode is set.
void ShowClosingAlert(const char* key, std::int16_t k, const BatchOutcome& outcome);

// The host's file-type code that takes any file, and the host version the
// export is run for.
constexpr std::uint32_t kAnyFourCC = 0x3F3F3F3F;  // '????'
constexpr std::uint32_t kHostVersion = 130;

// folder + "/" + name, no separator doubled (either slash ends a folder).
PMString Joined(const PMString& folder, const PMString& name);
// "name: why", as the closing alert names a failure.
PMString WithWhy(const PMString& name, const char* why);

// Closes a document the run opened, without saving; nothing for an unset ref.
void CloseDocument(const UIDRef& ref);
// Exports the open document `ref` into a container at targetFile: counted
// done, or named in notExported with why. The container goes into a stream
// on the target that makes the file with its first byte, so a failed export
// leaves an existing container as it was.
void ExportToContainer(const UIDRef& ref, const PMString& targetFile, const PMString& shown, BatchOutcome* outcome);
