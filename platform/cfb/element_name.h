#pragma once
// Element names: what a new name may hold, how names compare (the sibling
// order of the format: length first, then upper-cased code units), and
// case-insensitive matching for look-ups.
#include <cstddef>
#include <string_view>

#include "platform/win/hresult.h"

namespace cfb {

constexpr std::size_t kMaxNameUnits = 31;

// Simple upper-case mapping of one UTF-16 unit (Latin, Greek, Cyrillic,
// full-width Latin); other units map to themselves.
char16_t UpperCaseUnit(char16_t c);

// <0, 0 or >0 in sibling order.
int CompareNames(std::u16string_view a, std::u16string_view b);
inline bool NamesMatch(std::u16string_view a, std::u16string_view b) { return CompareNames(a, b) == 0; }

// STG_E_INVALIDNAME unless the name can be stored: 1 to 31 units, no NUL,
// no '/', '\\', ':' or '!'.
HRESULT CheckNewName(std::u16string_view name);
// For looking a name up: only the length is checked.
HRESULT CheckLookupName(std::u16string_view name);

}  // namespace cfb
