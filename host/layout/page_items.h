#pragma once
// Where a page item lies, read from the document data: its geometry, the
// page holding it, its layer and whether it is hidden. A page item is a
// frame record (a text frame, or a graphic or group of any class); its
// `parent` is its group or owner. An item whose own page, layer or hidden
// flag is unset takes its parent's, at most kMaxItemNesting steps up, so a
// cycle of parents in a hostile file ends.
#include <optional>

#include "host/document/document_data.h"
#include "host/values/geometry.h"

namespace host {

inline constexpr int kMaxItemNesting = 64;

// Inner bounds and inner-to-pasteboard matrix of a page or page item; null
// (or nothing) for any other object.
const PMRect* InnerBoundsOf(const DocumentData& data, UID uid);
std::optional<PMMatrix> InnerToPasteboardOf(const DocumentData& data, UID uid);

// The page holding an item (a page holds itself). A spread's UID when the
// item lies on that spread's pasteboard; 0 when it lies nowhere.
UID OwnerPageOf(const DocumentData& data, UID item);
// The item's layer, or 0.
UID LayerOf(const DocumentData& data, UID item);
// The item or one of its parents is hidden (the layer's visibility is apart).
bool IsItemHidden(const DocumentData& data, UID item);

}  // namespace host
