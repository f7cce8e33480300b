#pragma once
// Copies from in to out through one buffer of chunkSize bytes until byteLimit
// bytes are copied or a read returns 0; every read is followed by a write of
// exactly the bytes read, an empty one included. Returns the bytes copied.
// Errors of either stream pass through.
#include <cstdint>

#include "container/byte_streams.h"

std::uint32_t CopyStream(InStream& in, OutStream& out, std::uint32_t byteLimit, std::uint32_t chunkSize);
