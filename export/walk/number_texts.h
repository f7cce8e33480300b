#pragma once
// Real-number texts of the walk in the "C" form, whatever the process
// locale, and never cut: a value of any size gets its whole text, and
// every value gets the text the C format names.
#include <string>

// "%.16f": sizes and other real attribute values.
std::u16string FormatReal16(double value);

// "%6.2f": two decimals, right-aligned in at least six characters.
std::u16string FormatFixed6_2(double value);
