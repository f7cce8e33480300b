/*
 * Opens a file through the host's open-file command and, for an import or when a target is named,
 * writes the result as a document. Whether the file was imported is learned from the session's
 * command events, not from its extension. That answer decides which message a failure gets and
 * whether saving is required.
 */
#include "tools/qdxhost/open_command.h"

#include <filesystem>
#include <system_error>

#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document_interfaces.h"
#include "host/plugins/plugin_host.h"

namespace {

// The text includes " by class " so that the path must match to its end: "a.qdx" does not match an
// import of "a.qdx2".
bool HandedToImport(host::Session& session, const std::string& file) {
  const std::string handed = "import " + file + " by class ";
  for (const std::string& text : session.Events().Texts("command"))
    if (text.compare(0, handed.size(), handed) == 0) return true;
  return false;
}

}  // namespace

std::string DefaultDocumentPath(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  // A dot counts only after the first character of the file name. In "/a.b/c" the last dot is at 2
  // and the name starts at 5, so the result is "/a.b/c.indd"; "/d/.x" becomes "/d/.x.indd".
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return file + ".indd";
  return file.substr(0, dot) + ".indd";
}

int RunOpenCommand(host::Session& session, const std::string& file, const std::string& plugins, std::ostream& out,
                   std::ostream& err, const std::string& saveAs, bool replace) {
  // The loader's problems are the session's errors, said when the command ends.
  if (!session.Part<host::PluginHost>().LoadFolder(plugins).empty()) return 1;
  const std::size_t alertsBefore = session.Alerts().size();
  ErrorCode code = kFailure;
  UIDRef opened;
  {
    // The inner block releases the command and its data before the result is used. The reference
    // is read only on success, so after a failure opened stays unset.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
    InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
    if (!cmd || !data) {
      err << "qdxhost: the host has no open-file command\n";
      return 1;
    }
    data->Set(IDFile(file), 2, 2, 0, 0);
    code = CmdUtils::ProcessCommand(cmd);
    if (code == kSuccess) opened = cmd->GetItemListReference().GetRef(0);
  }
  const bool imported = HandedToImport(session, file);
  if (!opened.IsSet()) {
    if (imported) {
      std::string why = "the import gave no document";
      // An alert raised since the mark gives a better reason than the general text; older alerts
      // are ignored.
      if (session.Alerts().size() > alertsBefore) why = session.Alerts().back().request.message.GetPlatformString();
      err << "qdxhost: cannot open " << file << ": " << why << "\n";
    }
    // Otherwise the open command logged why (said with the session's errors).
    return 1;
  }
  if (!imported && saveAs.empty()) {
    out << "qdxhost: opened " << file << "\n";
    return 0;
  }
  // A document opened as it is is saved only when asked (a copy: the opened
  // file stays as it was); an imported one always.
  const std::string target = saveAs.empty() ? DefaultDocumentPath(file) : saveAs;
  std::error_code ec;
  // Checked before anything is written. By now the file has already been opened or imported, so a
  // refusal costs that work but leaves the target untouched.
  if (std::filesystem::exists(target, ec) && !replace) {
    err << "qdxhost: " << target << " exists; it is replaced only with --overwrite yes\n";
    return 1;
  }
  // Null when what was opened does not offer this interface. For an import, that case is reported
  // by the write failure below.
  InterfacePtr<IDocument> document(opened, kIID_Document);
  if (!document && !imported) {
    err << "qdxhost: " << file << " is no document; --save-as writes documents only\n";
    return 1;
  }
  if (!document || document->SaveACopy(IDFile(target)) != kSuccess) {
    err << "qdxhost: the " << (imported ? "translated " : "") << "document could not be written to " << target
        << "\n";
    return 1;
  }
  if (imported) {
    out << "qdxhost: imported " << file << " and wrote " << target << "\n";
  } else {
    out << "qdxhost: opened " << file << " and wrote a copy to " << target << "\n";
  }
  return 0;
}
