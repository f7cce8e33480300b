/*
 * Wraps a check and a change of one document in a command whose action, ApplyChecked, refuses a
 * closed document, asks the check and only then edits; the command is processed at once or handed
 * to the caller.
 */
#include "host/session/document_command.h"

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/document/document.h"
#include "host/session/session.h"

namespace host {

ErrorCode ApplyChecked(Document& doc, const DocumentCheck& check, const DocumentChange& change) {
  if (!doc.GetSession().IsOpen(&doc)) return kFailure;
  // Either function may be empty: no check counts as passed, and an empty change is skipped
  // because calling it would throw.
  if (check) {
    const ErrorCode code = check(doc.Data());
    if (code != kSuccess) return code;
  }
  if (change) change(doc.Edit());
  return kSuccess;
}

ICommand* MakeDocumentCommand(Document& doc, ClassID cls, std::string name, std::string description,
                              DocumentCheck check, DocumentChange change) {
  // The command holds a bare pointer, so the document object must still exist when it runs;
  // whether it is open is tested then.
  Document* target = &doc;
  return MakeCommand(doc.GetSession(), cls, std::move(name), std::move(description),
                     [target, check = std::move(check), change = std::move(change)] {
                       return ApplyChecked(*target, check, change);
                     });
}

ErrorCode RunDocumentCommand(Document& doc, ClassID cls, std::string name, std::string description,
                             DocumentCheck check, DocumentChange change) {
  Session& session = doc.GetSession();
  InterfacePtr<ICommand> cmd(
      MakeDocumentCommand(doc, cls, std::move(name), std::move(description), std::move(check), std::move(change)));
  return cmd ? session.ProcessCommand(cmd) : kFailure;
}

}  // namespace host
