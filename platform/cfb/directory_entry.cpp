/*
 * Converts one directory entry between its little-endian bytes and a DirectoryEntry, with the same
 * fixed offsets both ways. Parsing checks only the name length; type, colour, links and start
 * sector come back as stored, for the caller to judge.
 */
#include "platform/cfb/directory_entry.h"

#include <cstring>

#include "platform/cfb/little_endian.h"

namespace cfb {

HRESULT ParseDirectoryEntry(const std::uint8_t* b, std::uint16_t major_version, DirectoryEntry* e) {
  *e = DirectoryEntry{};
  const std::uint16_t name_bytes = LoadU16(b + 64);
  // A failure here leaves the entry at its defaults, as only the reset has run.
  if (name_bytes > 64 || (name_bytes & 1) != 0) return STG_E_DOCFILECORRUPT;
  // The length counts the terminator: 10 bytes give 4 units, 64 give 31. Zero gives an empty name
  // instead of wrapping round.
  const std::size_t units = name_bytes >= 2 ? name_bytes / 2u - 1u : 0u;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(LoadU16(b + 2 * i));
    if (c == 0) break;
    e->name.push_back(c);
  }
  e->type = b[66];
  e->colour = b[67];
  e->left = LoadU32(b + 68);
  e->right = LoadU32(b + 72);
  e->child = LoadU32(b + 76);
  std::memcpy(e->clsid.bytes.data(), b + 80, 16);
  e->state_bits = LoadU32(b + 96);
  e->start_sector = LoadU32(b + 116);
  e->size = major_version == 3 ? LoadU32(b + 120) : LoadU64(b + 120);
  return S_OK;
}

void SerializeDirectoryEntry(const DirectoryEntry& e, std::uint8_t* b) { SerializeDirectoryEntry(e, e.name, b); }

void SerializeDirectoryEntry(const DirectoryEntry& e, std::u16string_view name, std::uint8_t* b) {
  // Clears the timestamps and the name's tail, which no store below touches.
  std::memset(b, 0, kDirEntrySize);
  if (e.type == kTypeUnused) {
    StoreU32(b + 68, kNoStream);
    StoreU32(b + 72, kNoStream);
    StoreU32(b + 76, kNoStream);
    return;
  }
  // Longer names are cut to 31 units, leaving room for the terminator.
  const std::size_t units = name.size() < 31 ? name.size() : 31;
  for (std::size_t i = 0; i < units; ++i) StoreU16(b + 2 * i, name[i]);
  StoreU16(b + 64, static_cast<std::uint16_t>((units + 1) * 2));
  b[66] = e.type;
  b[67] = e.colour;
  StoreU32(b + 68, e.left);
  StoreU32(b + 72, e.right);
  StoreU32(b + 76, e.child);
  std::memcpy(b + 80, e.clsid.bytes.data(), 16);
  StoreU32(b + 96, e.state_bits);
  StoreU32(b + 116, e.start_sector);
  StoreU64(b + 120, e.size);
}

}  // namespace cfb
