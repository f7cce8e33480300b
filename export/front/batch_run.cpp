/*
 * Supplies the steps that batch runs share: listing folders, asking about existing targets,
 * showing progress, exporting one open document to a container and telling the user how it went. A
 * run asks with AskOverwrite when TargetHasFiles finds something, then puts each item between
 * BatchProgress::Before and After and polls Cancelled between items. Results gather in a
 * BatchOutcome the caller owns: ExportToContainer adds to it and ClosingText turns it into the
 * alert's words. A failing item is recorded there and does not end the run, so the caller's loop
 * can go on.
 */
#include "export/front/batch_run.h"

#include "container/ini_options.h"
#include "container/win_file_system_iterator.h"
#include "export/walk/quillon_text_export.h"
#include "host/books/open_commands.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/session/alerts.h"
#include "host/values/file_utils.h"

namespace {

// Directory scans on Windows can return these two names; taken as sub-folders they would lead a
// caller back to the same folder or up to its parent.
bool IsDotEntry(const IDFile& entry) {
  const PMString name = entry.GetFileName();
  return name.Compare(kFalse, PMString(".")) == 0 || name.Compare(kFalse, PMString("..")) == 0;
}

// "a, b and c", at most a handful named, the rest counted.
PMString NameList(const std::vector<PMString>& names) {
  constexpr std::size_t kMostNamed = 10;
  PMString text;
  const std::size_t shown = names.size() < kMostNamed ? names.size() : kMostNamed;
  for (std::size_t n = 0; n < shown; ++n) {
    // The last separator is " and " only when nothing is left out: three names give "a, b and c",
    // while twelve give ten joined by commas and then " and 2 more".
    if (n > 0) text.Append(n + 1 == shown && shown == names.size() ? " and " : ", ");
    text.Append(names[n]);
  }
  if (shown < names.size()) {
    PMString more;
    more.AsNumber(static_cast<std::int32_t>(names.size() - shown));
    text.Append(" and ");
    text.Append(more);
    text.Append(" more");
  }
  return text;
}

void AppendCountLine(PMString* text, const std::vector<PMString>& names, const char* one, const char* many) {
  if (names.empty()) return;
  PMString count;
  count.AsNumber(static_cast<std::int32_t>(names.size()));
  text->Append("\n");
  if (names.size() == 1) {
    // The singular text carries its own "1", so the count goes in front of the plural text only.
    text->Append(one);
  } else {
    text->Append(count);
    text->Append(many);
  }
  text->Append(NameList(names));
  text->Append(".");
}

}  // namespace

std::vector<IDFile> ScanFolder(const IDFile& folder, const PMString& pattern) {
  std::vector<IDFile> entries;
  WinFileSystemIterator scan;
  scan.SetFolder(folder);
  IDFile entry;
  // The whole scan ends before a caller sees an entry, so files a caller makes while walking the
  // list do not turn up in it.
  for (bool found = scan.FindFirst(entry, pattern); found; found = scan.FindNext(entry)) entries.push_back(entry);
  return entries;
}

std::vector<IDFile> ScanFiles(const IDFile& folder, const PMString& pattern) {
  std::vector<IDFile> files;
  for (const IDFile& entry : ScanFolder(folder, pattern)) {
    if (FileUtils::DoesFileExist(entry)) files.push_back(entry);
  }
  return files;
}

std::vector<IDFile> ScanSubFolders(const IDFile& folder) {
  std::vector<IDFile> folders;
  for (const IDFile& entry : ScanFolder(folder, "/*")) {
    if (!IsDotEntry(entry) && FileUtils::IsDirectory(entry)) folders.push_back(entry);
  }
  return folders;
}

bool TargetHasFiles(const IDFile& folder, const PMString& pattern, const std::vector<PMString>& subFolders) {
  if (!ScanFiles(folder, pattern).empty()) return true;
  for (const PMString& name : subFolders) {
    IDFile sub = folder;
    FileUtils::AppendPath(&sub, name);
    if (!ScanFiles(sub, pattern).empty()) return true;
  }
  return false;
}

std::uint32_t CountFiles(const IDFile& folder, const PMString& pattern) {
  return static_cast<std::uint32_t>(ScanFiles(folder, pattern).size());
}

PMString StripExtension(const PMString& name) {
  const std::int32_t dot = name.LastIndexOfWChar(u'.');
  if (dot <= 0) return name;
  PMString stem = name;
  // Truncate takes the number of characters to drop from the end: "ch.indd" has length 7 and its
  // dot at 2, so 5 go and "ch" stays. A name such as ".indd" has returned above.
  stem.Truncate(name.Length() - dot);
  return stem;
}

OverwriteAnswer AskOverwrite(const char* key) {
  PMString message(key);
  message.Translate();
  const std::int16_t answer = CAlert::ModalAlert(message, PMString("Yes"), PMString("No"), PMString("Cancel"), 1, 4);
  // The enum's values are the button numbers, so a pressed "Yes" (1) or "No" (2) converts
  // directly.
  switch (answer) {
    case kOverwriteAll:
    case kSkipExisting:
      return static_cast<OverwriteAnswer>(answer);
    default:
      // Only three buttons: any other answer runs nothing.
      return kCancelRun;
  }
}

BatchProgress::BatchProgress(const PMString& title, std::uint32_t count, const char* verb)
    : m_Bar(std::make_unique<RangeProgressBar>(title, 0, static_cast<std::int32_t>(count), kTrue, kTrue, nullptr, 0)),
      m_Count(count),
      m_Verb(verb) {}

bool BatchProgress::Cancelled() {
  // Once seen, a cancel is kept and the bar is not asked again, so later calls agree.
  if (!m_Cancelled) m_Cancelled = m_Bar->WasCancelled(kTrue) != kFalse;
  return m_Cancelled;
}

void BatchProgress::Before(std::uint32_t i, const PMString& name) {
  PMString text(m_Verb);
  PMString number;
  number.AsNumber(static_cast<std::int32_t>(i));
  text.Append(number);
  text.Append("/");
  number.AsNumber(static_cast<std::int32_t>(m_Count));
  text.Append(number);
  text.Append(" ");
  text.Append(name);
  m_Bar->SetTaskText(text, kTrue);
}

// Here i is the number of items finished; the bar's range runs from 0 to count, so passing count
// after the last item fills it.
void BatchProgress::After(std::uint32_t i) { m_Bar->SetPosition(static_cast<std::int32_t>(i)); }

PMString ClosingText(const char* key, const BatchOutcome& outcome) {
  PMString text(key);
  text.Translate();
  if (!outcome.Failed() && !outcome.cancelled) return text;
  AppendCountLine(&text, outcome.notOpened, "1 file could not be opened: ", " files could not be opened: ");
  AppendCountLine(&text, outcome.notExported, "1 document could not be exported: ",
                  " documents could not be exported: ");
  if (outcome.cancelled) text.Append("\nThe run was cancelled before every file was done.");
  // The text now holds file names and counts, so it must be shown as it stands and not looked up
  // as a key.
  text.SetTranslatable(kFalse);
  return text;
}

void ShowClosingAlert(const char* key, std::int16_t k, const BatchOutcome& outcome) {
  const IniOptions options;
  if (options.SilentMode) return;
  CAlert::ModalAlert(ClosingText(key, outcome), PMString("OK"), PMString(), PMString(), 1, k);
}

PMString Joined(const PMString& folder, const PMString& name) {
  PMString path = folder;
  if (path.IsEmpty() || (path[path.Length() - 1] != u'/' && path[path.Length() - 1] != u'\\')) path.Append("/");
  path.Append(name);
  return path;
}

PMString WithWhy(const PMString& name, const char* why) {
  PMString text = name;
  text.Append(": ");
  text.Append(why);
  return text;
}

void CloseDocument(const UIDRef& ref) {
  if (!ref.IsSet()) return;
  InterfacePtr<IDocFileHandlerUtils> utils = UtilsBoss::Query<IDocFileHandlerUtils>();
  InterfacePtr<IDocFileHandler> handler(utils ? utils->QueryFileHandler(ref) : nullptr);
  if (handler) (void)handler->Close(ref, 0, kTrue, 1);
}

void ExportToContainer(const UIDRef& ref, const PMString& targetFile, const PMString& shown, BatchOutcome* outcome) {
  InterfacePtr<IDocument> document(ref, kIID_Document);
  // (A stream reading the source document cannot take the container.)
  InterfacePtr<IPMStream> stream(StreamUtil::CreateFileStreamWriteLazy(IDFile(targetFile), 10, kAnyFourCC, kAnyFourCC));
  if (!document || !stream) {
    outcome->notExported.push_back(
        WithWhy(shown, document ? "the container file could not be made" : "no document opened"));
    return;
  }
  // Declared after stream and document, whose raw pointers it is given, so it is destroyed before
  // either reference is released.
  QuillonTextExport job{stream.get(), document.get(), kHostVersion};
  if (job.Export(IDFile())) {
    ++outcome->done;
  } else {
    outcome->notExported.push_back(
        WithWhy(shown, job.m_FailureText.empty() ? "the container could not be written" : job.m_FailureText.c_str()));
  }
}
