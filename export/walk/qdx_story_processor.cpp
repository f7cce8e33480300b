/*
 * Writes one story in three steps: its attributes, its paragraphs, and then the tables those
 * paragraphs registered. The table list in the document context links the last two: it is emptied
 * before the paragraphs run and decides afterwards whether the story's tables are walked at all.
 * That walk calls back into ProcessTable, which puts each registered table into the objects pool
 * under its registered index.
 */
#include "export/walk/qdx_story_processor.h"

#include <cmath>
#include <limits>

#include "container/debug_trace.h"
#include "container/number_format.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_paragraphs_set_processor.h"
#include "host/text/text_model.h"

namespace {

constexpr std::int32_t kNumberUnits = 32;

void SetLong(QDX_AttrsSet& attrs, const char16_t* name, std::int32_t value, QDX_StringsMap& strings) {
  char16_t text[kNumberUnits];
  FormatLong(static_cast<std::uint32_t>(value), kNumberUnits, text, false);
  attrs.SetAttribute(name, text, strings);
}

}  // namespace

std::int32_t TruncateCoordinate(double value) {
  // NaN has to go first, because it fails both comparisons below and casting it to an integer is
  // undefined. The limits guard the cast in the same way; within them -3.7 becomes -3.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (value <= kLow) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

void QDX_StoryProcessor::Process(QDX_OutFolder& folder) {
  QDX_StringsMap& strings = *m_DocInfo->GetStringsMap();
  QDX_AttrsSet_Out& attrs = Attrs();
  attrs.SetAttribute(u"story_type", u"frame", strings);
  attrs.SetAttribute(u"layer_name", m_LayerName ? m_LayerName : u"", strings);
  attrs.SetAttribute(u"layer_visibility", m_LayerVisible ? u"show" : u"hide", strings);

  // Without valid geometry the page stays -1 and the width 0, and the paragraphs receive those
  // values.
  if (m_Geometry.m_Valid) {
    const auto& v = m_Geometry.m_Values;
    m_Page = m_Geometry.m_PageNumber;
    m_Width = v[2];
    m_DocInfo->m_FrameLeft = v[0];
    m_DocInfo->m_FrameWidth = v[2];
    // Master pages come first in the numbering: with 3 of them, page 5 is written as 2.
    const auto masters = static_cast<std::int64_t>(m_DocInfo->m_MasterPages.size());
    SetLong(attrs, u"sectional_pos", static_cast<std::int32_t>(m_Page - masters), strings);
    SetLong(attrs, u"horizontal_pos", TruncateCoordinate(v[0]), strings);
    SetLong(attrs, u"vertical_pos", TruncateCoordinate(v[1]), strings);
    SetLong(attrs, u"width", TruncateCoordinate(v[2]), strings);
    SetLong(attrs, u"height", TruncateCoordinate(v[3]), strings);
    char16_t angle[kNumberUnits];
    FormatDouble(v[4], kNumberUnits, angle);
    attrs.SetAttribute(u"angle", angle, strings);

    std::uint8_t used = 0;
    if (m_DocInfo->IsMasterPageUsed(m_Page, used))
      attrs.SetAttribute(u"story_sub_type", used ? u"master_page" : u"master_page_no_use", strings);
  }
  attrs.WriteBundle(folder, qdx_nodes::kAttrs);

  // Entries left by an earlier story would otherwise make this one walk its tables for nothing.
  m_DocInfo->m_TableIdxs.clear();
  // The range is the whole story, from 0 to its length; the first -1 says that the text belongs to
  // no table.
  QDX_ParagraphsSetProcessor paragraphs(m_DocInfo, m_TextModel, m_StoryIndex,
                                        m_TextModel ? m_TextModel->GetStoryLength() : 0, 0, -1, -1, m_Page, m_Width);
  AddChild(folder, paragraphs, qdx_nodes::kParagraphsSet);
  if (!m_DocInfo->m_TableIdxs.empty() && m_Story) IterateAllTablesInStory(&m_Tables, *m_Story, this);
}

void QDX_StoryProcessor::ProcessTable(std::uint32_t tableUID) {
  const std::int32_t index = FindTableId(m_DocInfo, tableUID);
  if (index == -1) {
    DebugTrace("table %u was not registered\n", tableUID);
    return;
  }
  QDX_OutFolder* pool = m_DocInfo->GetObjectsPool();
  if (!pool) return;
  const auto idx = static_cast<std::uint32_t>(index);
  m_DocInfo->EnterNested();
  // Leaves the nested state on every way out of the function, so that it stays paired with
  // EnterNested.
  struct Leave {
    QDX_DocumentInfo* c;
    ~Leave() { c->LeaveNested(); }
  } leave{m_DocInfo};
  QDX_TableStoriesSet_Impl set(m_DocInfo, &m_Tables, m_Story, m_StoryIndex, idx, m_Page);
  pool->ProcessSubFolder(set, qdx_nodes::kStoriesSet, idx);
}
