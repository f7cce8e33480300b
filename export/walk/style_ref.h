#pragma once
// The strings-map reference of a style's name, as "StyleRef", "ThisStyleRef"
// and the run records carry it: equal names give equal references.
#include <cstdint>

#include "export/walk/qdx_document_info.h"

class IStyle;

// 0xFFFFFFFF for a null style or one whose name cannot be read.
std::uint32_t StyleRef(QDX_DocumentInfo* context, const IStyle* style);
