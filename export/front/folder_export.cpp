/*
 * Runs the export over two folder levels with one shared result. ExportFolderTree reads both
 * boxes, lists the sub-folders and settles the overwrite question once, before any document is
 * opened. It then calls ExportFolderFiles for the top folder and for each sub-folder, and that
 * function passes its documents one at a time to ExportOne. The same BatchOutcome travels down by
 * pointer and gathers the skipped, unopened and unexported names that the closing alert is given.
 */
#include "export/front/folder_export.h"

#include "export/front/batch_folders.h"
#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/core/utils_boss.h"
#include "host/values/afile.h"
#include "host/values/file_utils.h"

namespace {

// Tells the loop over a folder whether to go on: kStopFolder ends the current folder only, not the
// run.
enum class Step { kNext, kStopFolder };

// One document: opened, exported to targetFile (unless "No" keeps it), closed.
Step ExportOne(const IDFile& source, const PMString& targetFile, const PMString& shown, OverwriteAnswer answer,
               BatchOutcome* outcome) {
  // "No" keeps an existing container; the document need not be opened for that.
  if (answer == kSkipExisting && FileUtils::DoesFileExist(IDFile(targetFile))) {
    outcome->skipped.push_back(shown);
    return Step::kNext;
  }
  UIDRef ref;
  {
    // This block releases the command and its data before the export starts; only ref outlives it.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenDocumentCmd));
    InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
    // Without the command no other document of the folder could be opened either, so the folder is
    // given up here.
    if (!cmd || !data) {
      outcome->notExported.push_back(WithWhy(shown, "the host cannot open documents"));
      return Step::kStopFolder;
    }
    data->Set(source, 0, 0, 0, 0);
    // A success code is not enough: the item list must also hold a set reference, because the
    // export and the close both work on it.
    if (CmdUtils::ProcessCommand(cmd) != kSuccess || !cmd->GetItemListReference().GetRef(0).IsSet()) {
      outcome->notOpened.push_back(shown);
      return Step::kNext;
    }
    ref = cmd->GetItemListReference().GetRef(0);
  }
  // The export reports through outcome alone, so the document is closed the same way whether or
  // not it succeeded.
  ExportToContainer(ref, targetFile, shown, outcome);
  CloseDocument(ref);
  return Step::kNext;
}

}  // namespace

bool ExportFolderFiles(const PMString& source, const PMString& target, OverwriteAnswer answer, BatchOutcome* outcome,
                       const PMString& shownFolder) {
  const std::vector<IDFile> documents = ScanFiles(IDFile(source), "/*.indd");
  const auto count = static_cast<std::uint32_t>(documents.size());
  BatchProgress progress("Export to QDX", count, "Exporting file ");
  if (progress.Cancelled()) {
    // A cancel in a folder without documents loses nothing and is not recorded; the "or" keeps a
    // cancel noted by an earlier folder.
    outcome->cancelled = outcome->cancelled || count > 0;
    return false;
  }
  std::uint32_t i = 1;
  for (const IDFile& document : documents) {
    const PMString name = document.GetFileName();
    const PMString shown = shownFolder.IsEmpty() ? name : Joined(shownFolder, name);
    progress.Before(i, name);
    // Made only for a folder that holds a document.
    const adobe::afl::AFile folder{IDFile(target)};
    // Tested again for each document, so a folder that cannot be made is tried anew and every
    // document it holds up is listed by name.
    if (!folder.Exists() && !folder.MakeDirectory(true)) {
      outcome->notExported.push_back(WithWhy(shown, "the target folder could not be made"));
    } else {
      // "a.indd" in sub-folder "S" becomes "a.qdx" in the target's "S", while the outcome's lists
      // show it as "a.indd" joined to "S".
      PMString stem = StripExtension(name);
      stem.Append(".qdx");
      // The break still leads to "return true", since false is kept for a cancel.
      if (ExportOne(document, Joined(target, stem), shown, answer, outcome) == Step::kStopFolder) break;
    }
    progress.After(i);
    if (progress.Cancelled()) {
      outcome->cancelled = true;
      return false;
    }
    ++i;
  }
  return true;
}

BatchOutcome ExportFolderTree(IPanelControlData* panel) {
  BatchOutcome outcome;
  if (!panel || !panel->FindWidget(kFirstFolderBox) || !panel->FindWidget(kSecondFolderBox)) return outcome;
  const PMString source = BoxText(panel, kFirstFolderBox);
  const PMString target = BoxText(panel, kSecondFolderBox);

  std::vector<PMString> subFolders;
  // Bare names are kept because each is joined to both source and target later. The list is
  // complete before anything is exported, so folders made during the run do not join it.
  for (const IDFile& sub : ScanSubFolders(IDFile(source))) subFolders.push_back(sub.GetFileName());

  OverwriteAnswer answer = kNoPrompt;
  // The user is asked only when a target folder already holds a container; otherwise kNoPrompt
  // stands.
  if (TargetHasFiles(IDFile(target), "/*.qdx", subFolders)) answer = AskOverwrite(kOverwriteQDXKey);
  if (answer == kCancelRun) {
    outcome.cancelled = true;
    return outcome;
  }
  (void)ExportFolderFiles(source, target, answer, &outcome, PMString());
  for (const PMString& name : subFolders)
    (void)ExportFolderFiles(Joined(source, name), Joined(target, name), answer, &outcome, name);
  ShowClosingAlert(kExportFinishKey, 1, outcome);
  return outcome;
}
