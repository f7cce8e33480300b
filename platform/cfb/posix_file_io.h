#pragma once
// A compound file's bytes in a regular disk file. Sharing is an advisory
// flock: readers share, writers are exclusive, and a conflict is reported at
// once as a share violation (nobody waits inside the library).
#include <memory>

#include "platform/cfb/file_io.h"

namespace cfb {

HRESULT OpenPosixFile(const FileOpenRequest& request, std::unique_ptr<FileIo>* out);

// The result code for an errno value of open, read or write.
HRESULT HResultFromErrno(int error, bool writing);

}  // namespace cfb
