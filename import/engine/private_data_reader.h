#pragma once
// The reader of the private data "InDesignPrivate" the export wrote after its
// walk. What it reads depends on the private-data version
// ("InDesignPlnVersion", 0 when absent) and on the exporter build (from the
// book attribute source_data_type, -1 when absent); the exporter of this
// system writes version 15. The stream is outside input: a count or length
// that asks for more than the bytes that remain is "The code file is
// corrupt", before anything is allocated for it; a stream that ends where a
// section would begin ends the reading quietly (older exporters wrote fewer
// sections). Private strings are kept whole.
#include <cstdint>
#include <vector>

#include "container/byte_streams.h"
#include "container/qdx_strings_map.h"
#include "import/engine/private_data_fields.h"

// The private strings of one record: the slot count by version and build.
std::uint32_t PrivateAttrSlotCount(std::uint32_t version, std::int32_t build);

// Reads the whole stream into fields, strings through the strings map.
void ReadPrivateData(QDX_PrivateDataFields& fields, QDX_StringsMap& strings, std::uint32_t version,
                     std::int32_t build, InStream& stream);
// The same from bytes already in memory.
void ReadPrivateData(QDX_PrivateDataFields& fields, QDX_StringsMap& strings, std::uint32_t version,
                     std::int32_t build, const std::vector<unsigned char>& bytes);
