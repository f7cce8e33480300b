#pragma once
// A paragraph's frame position: the page, position, size and angle its
// "Attrs{}" carries.
#include "export/walk/page_record.h"

class QDX_ParagraphProcessor;

// Leaves position unset until the coordinates are computed.
void GetCoord(const QDX_ParagraphProcessor& paragraph, PageRecord& position);
