#pragma once
// Creating and opening compound files. Created files are version 3
// (512-byte sectors); version 3 and 4 files are read. Paths are UTF-8.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/cfb/element_enumerator.h"
#include "platform/cfb/file_io.h"
#include "platform/cfb/stgm.h"
#include "platform/cfb/storage.h"
#include "platform/cfb/stream.h"

namespace cfb {

// mode: STGM_WRITE or STGM_READWRITE, STGM_CREATE to replace an existing
// file (else STG_E_FILEALREADYEXISTS). The file is locked exclusively.
HRESULT CreateCompoundFile(const std::string& path, std::uint32_t mode, std::shared_ptr<Storage>* out);
// mode: STGM_READ with a share mode (changing a file in place is not
// supported). STG_E_FILEALREADYEXISTS: the file is no compound file;
// STG_E_OLDFORMAT: an unknown version; STG_E_DOCFILECORRUPT: damage;
// STG_E_SHAREVIOLATION: someone holds the file.
HRESULT OpenCompoundFile(const std::string& path, std::uint32_t mode, std::shared_ptr<Storage>* out);

// The same over a given I/O layer; `name` is what the root's Stat reports.
HRESULT CreateCompoundFileOn(std::unique_ptr<FileIo> io, std::u16string name, std::uint32_t mode,
                             std::shared_ptr<Storage>* out);
HRESULT OpenCompoundFileOn(std::unique_ptr<FileIo> io, std::u16string name, std::uint32_t mode,
                           std::shared_ptr<Storage>* out);

}  // namespace cfb
