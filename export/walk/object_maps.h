#pragma once
// The maps the paragraph walk shares with the placeholder and cross-reference
// records, cleared at every paragraph: object number -> UID (hyperlink
// starts; numbers of the context's object counter), pool number -> UID
// (footnotes and endnotes; numbers of "ObjectsPool/"), and UID -> hyperlink
// source name. The two number spaces overlap, so they are kept apart: a link
// and a note of the same number must not take each other's UID. Consistent
// only because walks never overlap.
#include <cstdint>
#include <map>

#include "host/values/pm_string.h"

extern std::map<std::uint32_t, std::uint32_t> s_ObjectUIDs;
extern std::map<std::uint32_t, std::uint32_t> s_PoolUIDs;
extern std::map<std::uint32_t, PMString> s_ObjectNames;

void ClearObjectMaps();

// The three maps as they stand, to be put back after a nested walk (a
// footnote's paragraphs clear them for their own).
struct QDX_ObjectMapsState {
  std::map<std::uint32_t, std::uint32_t> m_ObjectUIDs;
  std::map<std::uint32_t, std::uint32_t> m_PoolUIDs;
  std::map<std::uint32_t, PMString> m_ObjectNames;
};
QDX_ObjectMapsState SaveObjectMaps();
void RestoreObjectMaps(QDX_ObjectMapsState&& state);
