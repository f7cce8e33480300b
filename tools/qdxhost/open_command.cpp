#include "tools/qdxhost/open_command.h"

#include "host/books/open_commands.h"
#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/plugins/plugin_host.h"

int RunOpenCommand(host::Session& session, const std::string& file, const std::string& plugins, std::ostream& out,
                   std::ostream& err) {
  // The loader's problems are the session's errors, said when the command ends.
  if (!session.Part<host::PluginHost>().LoadFolder(plugins).empty()) return 1;
  ErrorCode code = kFailure;
  bool opened = false;
  {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kClass_OpenFileCmd));
    InterfacePtr<IOpenFileCmdData> data(cmd, kIID_OpenFileCmdData);
    if (!cmd || !data) {
      err << "qdxhost: the host has no open-file command\n";
      return 1;
    }
    data->Set(IDFile(file), 2, 2, 0, 0);
    code = CmdUtils::ProcessCommand(cmd);
    opened = code == kSuccess && cmd->GetItemListReference().GetRef(0).IsSet();
  }
  if (opened) {
    out << "qdxhost: opened " << file << "\n";
    return 0;
  }
  // The open command names the import provider it handed the file to.
  const std::string handed = "import " + file + " by class ";
  for (const std::string& text : session.Events().Texts("command")) {
    if (text.compare(0, handed.size(), handed) == 0) {
      err << "qdxhost: cannot open " << file << ": the import is not built yet\n";
      return 1;
    }
  }
  // Otherwise the open command logged why (said with the session's errors).
  return 1;
}
