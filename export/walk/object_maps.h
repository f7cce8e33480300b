#pragma once
// The two maps the paragraph walk shares with the cross-reference records:
// object number -> UID (hyperlink starts, footnote and endnote pool numbers)
// and UID -> hyperlink source name. Cleared at every paragraph; consistent
// only because walks never overlap.
#include <cstdint>
#include <map>

#include "host/values/pm_string.h"

extern std::map<std::uint32_t, std::uint32_t> s_ObjectUIDs;
extern std::map<std::uint32_t, PMString> s_ObjectNames;

void ClearObjectMaps();
