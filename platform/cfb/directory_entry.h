#pragma once
// One 128-byte directory entry.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cfb/compound_format.h"
#include "platform/cfb/guid.h"
#include "platform/win/hresult.h"

namespace cfb {

struct DirectoryEntry {
  std::u16string name;  // without the terminating NUL
  std::uint8_t type = kTypeUnused;
  std::uint8_t colour = kColourBlack;
  std::uint32_t left = kNoStream;
  std::uint32_t right = kNoStream;
  std::uint32_t child = kNoStream;
  Guid clsid;
  std::uint32_t state_bits = 0;
  std::uint32_t start_sector = 0;
  std::uint64_t size = 0;
};

// Reads an entry. The name is taken up to its first NUL within the declared
// length; a length above 64 bytes or an odd one is STG_E_DOCFILECORRUPT.
// Times are not kept. For version 3 the upper half of the size is ignored,
// as old writers left garbage there.
HRESULT ParseDirectoryEntry(const std::uint8_t* bytes, std::uint16_t major_version, DirectoryEntry* entry);
// Writes an entry with zero timestamps. An unused entry is all zeros except
// its three links, which are NOSTREAM.
void SerializeDirectoryEntry(const DirectoryEntry& entry, std::uint8_t* bytes);
// The same with the name given apart (`entry.name` unused): the writer's
// entries keep their own names.
void SerializeDirectoryEntry(const DirectoryEntry& entry, std::u16string_view name, std::uint8_t* bytes);

}  // namespace cfb
