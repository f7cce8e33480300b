#include "export/walk/qdx_paragraph_coords.h"

bool GetCoord(QDX_ParagraphProcessor&, bool, double, const std::map<std::int32_t, std::int32_t>&, PageRecord&) {
  return false;
}
