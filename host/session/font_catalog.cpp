/*
 * Finds a font by exact family name and its metric by font key, with the family's default for
 * unlisted keys.
 */
#include "host/session/font_catalog.h"

namespace host {

double FontData::MetricFor(std::uint64_t key) const {
  const auto it = metrics.find(key);
  return it == metrics.end() ? default_metric : it->second;
}

const FontData* FontCatalog::Find(const std::u16string& family) const {
  const auto it = m_Fonts.find(family);
  return it == m_Fonts.end() ? nullptr : &it->second;
}

}  // namespace host
