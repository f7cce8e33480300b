#include "export/walk/qdx_paragraph_coords.h"

void GetCoord(const QDX_ParagraphProcessor&, PageRecord&) {}
