/*
 * Writes one placeholder: a numbered record under the placeholders node, then a bundle of
 * attributes naming the kind of marker. The marker type steers everything, from the number space
 * and the record's pool flag to the attribute texts. Types are also appended to a list in the
 * shared context, in the order the placeholders are processed.
 */
#include "export/walk/qdx_holder_processor.h"

#include "export/walk/container_node_names.h"

namespace {

// The space is chosen apart from the pool flag: endnote start and end markers are numbered with
// the objects, yet IsPoolObjectKind returns true for them.
QDX_NumberSpace DefaultSpace(std::uint32_t markerType) {
  switch (markerType) {
    case kHolderObject:
    case kHolderPicture:
    case kHolderSpecObject:
    case kHolderEndnoteStart:
    case kHolderEndnoteEnd:
      return QDX_NumberSpace::kObjects;
    default:
      return QDX_NumberSpace::kPool;
  }
}

}  // namespace

bool IsPoolObjectKind(std::uint32_t markerType) {
  return markerType != kHolderObject && markerType != kHolderPicture && markerType != kHolderSpecObject;
}

QDX_HolderProcessor::QDX_HolderProcessor(QDX_DocumentInfo* context, std::uint32_t objectID, std::uint32_t markerType)
    : QDX_HolderProcessor(context, objectID, markerType, DefaultSpace(markerType)) {}

void QDX_HolderProcessor::Process(QDX_OutFolder& folder) {
  // Without an object nothing is written and no type is listed.
  if (m_ObjectID == kNoObject) return;
  QDX_AttrsBundleProcessorObject record(*m_DocInfo, m_ObjectID, IsPoolObjectKind(m_MarkerType), m_Space);
  AddRecords(folder, record, qdx_nodes::kPlaceHolders);
  // Sort text gets its record and attributes but stays out of the list.
  if (m_MarkerType != kHolderSortText) m_DocInfo->m_PlaceHolderTypes.push_back(m_MarkerType);

  QDX_StringsMap& strings = *m_DocInfo->GetStringsMap();
  QDX_AttrsSet_Out& attrs = Attrs();
  switch (m_MarkerType) {
    case kHolderObject: attrs.SetAttribute(u"marker_type", u"object", strings); break;
    case kHolderTable: attrs.SetAttribute(u"marker_type", u"table", strings); break;
    case kHolderIndex: attrs.SetAttribute(u"marker_type", u"index", strings); break;
    case kHolderSortText: attrs.SetAttribute(u"marker_type", u"", strings); break;
    case kHolderFootnote: attrs.SetAttribute(u"marker_type", u"footnote", strings); break;
    // Pictures and spec objects share the marker type "object" with plain objects; only
    // object_name tells them apart.
    case kHolderPicture:
      attrs.SetAttribute(u"marker_type", u"object", strings);
      attrs.SetAttribute(u"object_name", u"picture", strings);
      break;
    case kHolderSpecObject:
      attrs.SetAttribute(u"marker_type", u"object", strings);
      attrs.SetAttribute(u"object_name", u"spec", strings);
      break;
    case kHolderEndnote: attrs.SetAttribute(u"marker_type", u"endnote", strings); break;
    case kHolderEndnoteStart: attrs.SetAttribute(u"marker_type", u"endnote_start", strings); break;
    case kHolderEndnoteEnd: attrs.SetAttribute(u"marker_type", u"endnote_end", strings); break;
    // An unknown type sets no attribute here, though its record and list entry are already made
    // and the bundle is still written.
    default: break;
  }
  attrs.WriteBundle(folder, qdx_nodes::kAttrs);
}
