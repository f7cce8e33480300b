#pragma once
// The commands that drive Dexport's menu actions and dialogs as a user
// would, each in a session whose plug-ins have started:
//   export-folder: action +0x04, dialog 760 (folders chosen through the
//     folder chooser, which remembers them, or typed, which does not, or the
//     remembered ones), then the overwrite prompt, the progress and the
//     closing alert; then a summary of what the host saw happen.
//   options: action +0x01, dialog 710, optionally ticking or clearing the
//     extended interface and pressing OK; then id.ini's line and the menu.
//   about: action +0x00, the about box.
#include <optional>
#include <ostream>
#include <string>

#include "host/session/session.h"
#include "tools/qdxhost/answer_script.h"

struct FolderExportRequest {
  std::string source;  // absolute; empty: the remembered folder
  std::string target;
  bool typed = false;  // typed into the boxes (not remembered) rather than chosen
};

int RunExportFolderCommand(host::Session& session, qdxhost::AnswerScript& answers, const FolderExportRequest& request,
                           const std::string& plugins, std::ostream& out, std::ostream& err);
int RunOptionsCommand(host::Session& session, qdxhost::AnswerScript& answers, std::optional<bool> extended,
                      const std::string& plugins, std::ostream& out, std::ostream& err);
int RunAboutCommand(host::Session& session, const std::string& plugins, std::ostream& out);
