#pragma once
// Number texts of attribute values, always in the "C" form whatever the
// locale. Both write at most capacity - 1 units and a terminator (nothing
// when capacity is not positive), cutting a text that does not fit.
#include <cstdint>

// "%f": six decimals.
void FormatDouble(double value, std::int32_t capacity, char16_t* buffer);

// "%lx" (lower-case hexadecimal, no prefix) when hex is set, else "%ld" of the
// 32 bits read as signed, so 0xFFFFFFFF is -1.
void FormatLong(std::uint32_t value, std::int32_t capacity, char16_t* buffer, bool hex);
