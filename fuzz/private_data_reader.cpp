// The private-data reader on outside bytes: a 4-byte little-endian
// private-data version, then the bytes of "InDesignPrivate". Every section
// the reader reads for that version is read, with the exporter build of
// this system's export (the most slots and the endnotes). Damage must end
// in a FilterException; every count is held to the input, so each input
// finishes quickly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/filter_exception.h"
#include "container/qdx_strings_map.h"
#include "import/engine/private_data_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t version = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  const std::vector<unsigned char> bytes(data + 4, data + size);
  QDX_PrivateDataFields fields;
  QDX_StringsMap strings;
  try {
    ReadPrivateData(fields, strings, version, 245, bytes);
  } catch (const FilterException&) {
    return 0;
  }
  // What was read fits in what was given.
  const std::size_t values = fields.m_InlineKinds.size() + fields.m_IndexEntryQueue.size() +
                             fields.m_IndexMarkUIDs.size() + fields.m_FootnoteUIDs.size() +
                             fields.m_EndnoteUIDs.size() + fields.m_AllObjects.size() * 6;
  if (values * 4 > bytes.size()) __builtin_trap();
  if (fields.m_InlineKinds != fields.m_InlineKindQueue) __builtin_trap();
  return 0;
}
