/*
 * Opens files through one process-wide opener, or OpenPosixFile while none is set; SetFileOpener
 * swaps it and hands back the old one so a caller can restore it.
 */
#include "platform/cfb/file_io.h"

#include <utility>

#include "platform/cfb/posix_file_io.h"

namespace cfb {

namespace {

FileOpener& CurrentOpener() {
  static FileOpener opener;
  return opener;
}

}  // namespace

HRESULT OpenFileIo(const FileOpenRequest& request, std::unique_ptr<FileIo>* out) {
  out->reset();
  const FileOpener& opener = CurrentOpener();
  return opener ? opener(request, out) : OpenPosixFile(request, out);
}

FileOpener SetFileOpener(FileOpener opener) {
  return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace cfb
