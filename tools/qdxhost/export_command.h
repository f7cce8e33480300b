#pragma once
// `qdxhost export DOC.indd [-o OUT.qdx]`: loads the plug-ins folder, opens
// the document in the headless session and hands it to the export provider
// of the loaded plug-in that can export it (Dexport's QDX format), which
// writes the container to OUT through a file stream that makes the file
// only with its first byte (default: beside the document, same name,
// ".qdx"). An existing OUT is replaced only by a complete container and
// keeps its mode; a new one gets the mode a new file gets (umask). OUT may
// not be the document itself (also through another path or a link); a
// link as OUT is written through to the file it names. Returns the exit
// status; a failure is said once on err, naming the file and why.
#include <ostream>
#include <string>

#include "host/session/session.h"

int RunExportCommand(host::Session& session, const std::string& document, const std::string& output,
                     const std::string& plugins, std::ostream& out, std::ostream& err);

// DOC with its extension (after the last '.' of the file name) replaced
// by ".qdx", or ".qdx" appended when it has none.
std::string DefaultContainerPath(const std::string& document);
