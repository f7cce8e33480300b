/*
 * Reads geometry, page, layer and hidden state straight from the document's records. Geometry
 * comes from the UID's own record, while the other three climb from the item through its parents
 * in UpTheParents, which is told what to look for by a function and stops at the first set value.
 * OwnerPageOf and LayerOf then check that the UID found names a record of the right type.
 */
#include "host/layout/page_items.h"

namespace host {

const PMRect* InnerBoundsOf(const DocumentData& data, UID uid) {
  if (const auto* page = data.Get<LayoutPageRecord>(uid)) return &page->bounds;
  if (const auto* frame = data.Get<FrameRecord>(uid)) return &frame->bounds;
  return nullptr;
}

std::optional<PMMatrix> InnerToPasteboardOf(const DocumentData& data, UID uid) {
  if (const auto* page = data.Get<LayoutPageRecord>(uid)) return page->transform;
  if (const auto* frame = data.Get<FrameRecord>(uid)) return frame->transform;
  return std::nullopt;
}

namespace {

// The first value `get` gives that is set, up the parent chain.
template <class T, class Get>
T UpTheParents(const DocumentData& data, UID item, Get get) {
  UID uid = item;
  // Step 0 is the item itself, so at most 65 records are read: the item and 64 parents.
  for (int step = 0; step <= kMaxItemNesting && uid != kInvalidUID; ++step) {
    const FrameRecord* frame = data.Get<FrameRecord>(uid);
    if (!frame) break;
    if (const T value = get(*frame)) return value;
    uid = frame->parent;
  }
  return T{};
}

}  // namespace

UID OwnerPageOf(const DocumentData& data, UID item) {
  if (data.Get<LayoutPageRecord>(item)) return item;
  const UID page = UpTheParents<UID>(data, item, [](const FrameRecord& f) { return f.page; });
  if (data.Get<LayoutPageRecord>(page) || data.Get<SpreadRecord>(page)) return page;
  return kInvalidUID;
}

UID LayerOf(const DocumentData& data, UID item) {
  const UID layer = UpTheParents<UID>(data, item, [](const FrameRecord& f) { return f.layer; });
  return data.Get<LayerRecord>(layer) ? layer : kInvalidUID;
}

bool IsItemHidden(const DocumentData& data, UID item) {
  return UpTheParents<bool>(data, item, [](const FrameRecord& f) { return f.hidden; });
}

}  // namespace host
