#pragma once
// "StylesSet/": one "StyleInfo[]/" item per paragraph style, then per
// character style, numbered depth first through the style groups. Walking
// them also records each style's slots in the context (m_ParaStyles,
// m_CharStyles) and completes them from the base chains, for the runs and
// paragraphs written after.
#include <cstdint>
#include <map>
#include <vector>

#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_set_out.h"
#include "export/walk/qdx_style_info_out.h"

class IStyle;
class IStyleGroup;

class QDX_StylesSet_Impl final : public QDX_StylesSet_Out {
 public:
  explicit QDX_StylesSet_Impl(QDX_DocumentInfo* context) : m_DocInfo(context) {}
  void Process(QDX_OutFolder& folder) override;

  // The styles of the group at `position` in `parent`, recursively; n is
  // the item number, shared by the whole set.
  void WalkStyleGroup(bool isParagraph, std::int32_t position, const IStyleGroup* parent, std::uint32_t& n,
                      QDX_OutFolder& folder);
  // Completes every table of m_ParaStyles or m_CharStyles from its base chain.
  void InheritStyleSlots(bool isParagraph);

 private:
  void WalkTable(bool isParagraph, QDX_OutFolder& folder, std::uint32_t& n);
  void WalkChildren(bool isParagraph, const IStyleGroup* group, std::uint32_t& n, QDX_OutFolder& folder);

  QDX_DocumentInfo* m_DocInfo;
};

// One "StyleInfo[]/": "ThisStyleRef", "BaseStyleRef" when the style has a
// base, "Attrs{}" when it has an attribute list.
class QDX_StyleInfoProcessor final : public QDX_StyleInfo_Out {
 public:
  QDX_StyleInfoProcessor(QDX_DocumentInfo* context, const IStyle* style, bool isParagraph)
      : m_DocInfo(context), m_Style(style), m_IsParagraph(isParagraph) {}
  void Process(QDX_OutFolder& folder) override;

 private:
  QDX_DocumentInfo* m_DocInfo;
  const IStyle* m_Style;  // borrowed
  bool m_IsParagraph;
};

// The base style chain of `ref` in `table`, nearest first, up to a style
// without base, a base the table does not hold, or the first style met again
// (names are the keys, so a chain can come back to itself).
std::vector<const RunAttrSlots*> BaseChain(const std::map<std::uint32_t, RunAttrSlots>& table, std::uint32_t ref);
