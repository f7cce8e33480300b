#include "export/walk/object_maps.h"

std::map<std::uint32_t, std::uint32_t> s_ObjectUIDs;
std::map<std::uint32_t, PMString> s_ObjectNames;

void ClearObjectMaps() {
  s_ObjectUIDs.clear();
  s_ObjectNames.clear();
}
