#pragma once
// Length-prefixed strings of the typed value streams and the code file's
// name table: a u16 little-endian length, then the bytes or UTF-16 units
// (little-endian), no terminator. A string longer than 65535 units cannot be
// described and is refused with a FilterException before anything is written.
#include <string>

#include "container/byte_streams.h"

void WriteString(const std::string& text, OutStream& out);
void WriteWString(const std::u16string& text, OutStream& out);
