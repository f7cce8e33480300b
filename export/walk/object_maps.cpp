#include "export/walk/object_maps.h"

std::map<std::uint32_t, std::uint32_t>& ObjectUIDs() {
  static std::map<std::uint32_t, std::uint32_t> s_ObjectUIDs;
  return s_ObjectUIDs;
}

std::map<std::uint32_t, PMString>& ObjectNames() {
  static std::map<std::uint32_t, PMString> s_ObjectNames;
  return s_ObjectNames;
}

void ClearObjectMaps() {
  ObjectUIDs().clear();
  ObjectNames().clear();
}
