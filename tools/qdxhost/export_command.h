#pragma once
// `qdxhost export DOC.indd [-o OUT.qdx]`: opens the document in a headless
// session and runs the export driver on it. The container goes to OUT
// (default: beside the document, same name, ".qdx"); an existing OUT is
// replaced only by a complete container. Returns the exit status.
#include <ostream>
#include <string>

#include "host/session/session.h"

int RunExportCommand(host::Session& session, const std::string& document, const std::string& output,
                     std::ostream& out, std::ostream& err);

// DOC with its extension (after the last '.' of the file name) replaced
// by ".qdx", or ".qdx" appended when it has none.
std::string DefaultContainerPath(const std::string& document);
