#pragma once
// `qdxhost open FILE`: loads the plug-ins folder and opens FILE through the
// host's open-file command, which opens a document or a book itself and
// offers anything else to the import providers (Dimport's claims ".qdx").
// The import itself is not built yet: a file an import provider took ends
// with "the import is not built yet" and status 1. Returns the exit status.
#include <ostream>
#include <string>

#include "host/session/session.h"

int RunOpenCommand(host::Session& session, const std::string& file, const std::string& plugins, std::ostream& out,
                   std::ostream& err);
