#pragma once
// A change of one document run as a command: logged with its description,
// failable through the fault injector, re-entrant. The check sees the data
// before anything changes; only when it passes is the change applied, so a
// refused or failed command leaves the document as it was.
#include <functional>
#include <string>

#include "host/core/id_types.h"
#include "host/document/document_data.h"
#include "host/values/base_types.h"

class ICommand;

namespace host {

class Document;

using DocumentCheck = std::function<ErrorCode(const DocumentData&)>;
using DocumentChange = std::function<void(DocumentData&)>;

// Runs the command at once; its result (kFailure when the document is closed).
ErrorCode RunDocumentCommand(Document& doc, ClassID cls, std::string name, std::string description,
                             DocumentCheck check, DocumentChange change);

// The same command, made and not yet run (one reference, for the caller to process).
ICommand* MakeDocumentCommand(Document& doc, ClassID cls, std::string name, std::string description,
                              DocumentCheck check, DocumentChange change);

// The action of such a command, for a command made by class (CreateCommand).
ErrorCode ApplyChecked(Document& doc, const DocumentCheck& check, const DocumentChange& change);

}  // namespace host
