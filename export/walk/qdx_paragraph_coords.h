#pragma once
// A paragraph's frame position: the page, position, size and angle its
// "Attrs{}" carries.
#include <cstdint>
#include <map>

#include "export/walk/page_record.h"

class QDX_ParagraphProcessor;

// Fills position from the paragraph's composed lines; the inline objects met
// (their extent, and their offsets within their style runs) raise the line.
// A lone paragraph end leaves position untouched; a paragraph without a
// composed position (overset) gets the last computed page, place and size
// and false. The context keeps the last result and may lower its drop-cap
// character count for a paragraph shorter than it.
bool GetCoord(QDX_ParagraphProcessor& paragraph, bool inlineObjectMet, double inlineExtent,
              const std::map<std::int32_t, std::int32_t>& objectOffsets, PageRecord& position);
