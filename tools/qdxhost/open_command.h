#pragma once
// `qdxhost open FILE [--save-as OUT.indd]`: loads the plug-ins folder and
// opens FILE through the host's open-file command, which opens a document or
// a book itself and offers anything else to the import providers (Dimport's
// claims ".qdx"). A file an import provider turned into a document is written
// as a document: to OUT, else beside FILE under its name with ".indd"; an
// existing file is replaced only when `replace` is set (`--overwrite yes`).
// An import that gives no document is a failure, said with the import's own
// message, and writes nothing. Returns the exit status.
#include <ostream>
#include <string>

#include "host/session/session.h"

int RunOpenCommand(host::Session& session, const std::string& file, const std::string& plugins, std::ostream& out,
                   std::ostream& err, const std::string& saveAs = {}, bool replace = false);

// "<file without its extension>.indd" (a '.' in a folder name stays).
std::string DefaultDocumentPath(const std::string& file);
