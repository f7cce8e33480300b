/*
 * Defines the three shared maps and clears, copies or restores them together.
 */
#include "export/walk/object_maps.h"

#include <utility>

std::map<std::uint32_t, std::uint32_t> s_ObjectUIDs;
std::map<std::uint32_t, std::uint32_t> s_PoolUIDs;
std::map<std::uint32_t, PMString> s_ObjectNames;

void ClearObjectMaps() {
  s_ObjectUIDs.clear();
  s_PoolUIDs.clear();
  s_ObjectNames.clear();
}

QDX_ObjectMapsState SaveObjectMaps() { return QDX_ObjectMapsState{s_ObjectUIDs, s_PoolUIDs, s_ObjectNames}; }

// Replaces whatever the nested walk left in the maps; the saved state is moved from and must not
// be restored twice.
void RestoreObjectMaps(QDX_ObjectMapsState&& state) {
  s_ObjectUIDs = std::move(state.m_ObjectUIDs);
  s_PoolUIDs = std::move(state.m_PoolUIDs);
  s_ObjectNames = std::move(state.m_ObjectNames);
}
