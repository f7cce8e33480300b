#pragma once
// The records of a paragraph's, run's or style's "Attrs{}": the host's text
// attributes in the container's vocabulary. The callers build it on the
// stack, set the fields their node needs and hand it to ProcessBundle.
#include <cstdint>

#include "container/qdx_out_nodes.h"
#include "export/walk/attr_slots.h"
#include "export/walk/page_record.h"
#include "export/walk/private_attr_record.h"

class AttributeBossList;
class QDX_DocumentInfo;

class QDX_AttrsBundleProcessor : public QDX_OutBundleProcessor {
 public:
  void Process(QDX_OutBundle& bundle) override;

  PageRecord m_Position;  // a paragraph's frame position
  QDX_DocumentInfo* m_DocInfo = nullptr;
  const AttributeBossList* m_Attributes = nullptr;
  bool m_IsParagraph = false;
  PrivateAttrRecord* m_RunRecord = nullptr;
  RunAttrSlots* m_StyleSlots = nullptr;
  bool m_WriteStyleType = false;
  std::int32_t m_SpecialGlyph = -1;       // out: the run's special glyph
  std::int32_t m_ParaStyleListType = -1;  // reference of the paragraph style's list type
  bool m_NonStandardSymbol = false;
};
