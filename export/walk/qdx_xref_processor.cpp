/*
 * Writes a reference-point run as its point record followed by a marker attribute, and supplies
 * look-ups in bookmark maps and owned-item lists.
 */
#include "export/walk/qdx_xref_processor.h"

#include "export/walk/attr_record_writers.h"
#include "export/walk/container_node_names.h"

void QDX_XRefProcessor::Process(QDX_OutFolder& folder) {
  // An object ID with all bits set marks a missing object; the run's folder then receives nothing.
  if (m_ObjectID == 0xFFFFFFFFu) return;
  QDX_AttrsBundleProcessorXRef record(*m_DocInfo, m_ObjectID, m_RefType, m_AnchorName, m_Number);
  AddRecords(folder, record, qdx_nodes::kRefPoints);
  const char16_t* marker = u"";
  switch (m_MarkerType) {
    case kRefBookmark: marker = u"bookmark"; break;
    case kRefHyperlink: marker = u"hypertext"; break;
    case kRefXRef: marker = u"XRefResult"; break;
    case kRefTextAnchor: marker = u"text_anchor"; break;
    default: break;
  }
  // The attribute must be set before WriteBundle writes the bundle. An unlisted marker type gives
  // an empty marker_type.
  Attrs().SetAttribute(u"marker_type", marker, *m_DocInfo->GetStringsMap());
  Attrs().WriteBundle(folder, qdx_nodes::kAttrs);
}

const QDX_BookmarkDest* FindBookmark(const std::map<std::uint32_t, QDX_BookmarkDest>& bookmarks, std::uint32_t uid) {
  const auto it = bookmarks.find(uid);
  return it == bookmarks.end() ? nullptr : &it->second;
}

bool HasOwnedItemOfClass(const K2Vector<OwnedItemData>& items, std::uint32_t classID) {
  for (const auto& item : items)
    if (item.fClassID.Get() == classID) return true;
  return false;
}

UID& GetOwnedItemUIDOfClass(UID& uid, const K2Vector<OwnedItemData>& items, std::uint32_t classID) {
  // Resetting first keeps a caller's old value from passing for a match. The returned reference is
  // the caller's own variable.
  uid = kInvalidUID;
  for (const auto& item : items) {
    if (item.fClassID.Get() == classID) {
      uid = item.fUID;
      break;
    }
  }
  return uid;
}
