/*
 * Writes the paragraph styles and then the character styles as one numbered sequence, and records
 * the attribute slots of each in the document context. Once all styles of a kind are recorded,
 * empty slots are filled from the base styles. This has to wait for the end of the walk, since a
 * base may stand later in the tables than a style built on it.
 */
#include "export/walk/qdx_styles_set_impl.h"

#include <set>

#include "export/walk/attr_record_writers.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_attrs_bundle_processor.h"
#include "export/walk/style_ref.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/text/style_interfaces.h"

void QDX_StylesSet_Impl::Process(QDX_OutFolder& folder) {
  std::uint32_t n = 0;
  // The counter n runs on from the paragraph styles into the character styles, so item numbers are
  // unique in the set.
  WalkTable(true, folder, n);
  InheritStyleSlots(true);
  WalkTable(false, folder, n);
  InheritStyleSlots(false);
}

void QDX_StylesSet_Impl::WalkTable(bool isParagraph, QDX_OutFolder& folder, std::uint32_t& n) {
  InterfacePtr<IStyleTable> table(m_DocInfo->GetDocumentObject(),
                                  isParagraph ? kIID_ParagraphStyleTable : kIID_CharacterStyleTable);
  if (!table) return;
  InterfacePtr<IStyleGroup> root(table->QueryRootGroup());
  if (root) WalkChildren(isParagraph, root.get(), n, folder);
}

void QDX_StylesSet_Impl::WalkChildren(bool isParagraph, const IStyleGroup* group, std::uint32_t& n,
                                      QDX_OutFolder& folder) {
  IDataBase* db = GetDataBase(group);
  const std::int32_t count = group->GetChildCount();
  for (std::int32_t i = 0; i < count; ++i) {
    // A child that does not answer as a style is tried as a group at the same position; a group
    // itself takes no item number.
    InterfacePtr<IStyle> style(db, group->GetNthChildUID(i), kIID_Style);
    if (style) {
      QDX_StyleInfoProcessor item(m_DocInfo, style.get(), isParagraph);
      AddItem(folder, item, n);
      ++n;
    } else {
      WalkStyleGroup(isParagraph, i, group, n, folder);
    }
  }
}

void QDX_StylesSet_Impl::WalkStyleGroup(bool isParagraph, std::int32_t position, const IStyleGroup* parent,
                                        std::uint32_t& n, QDX_OutFolder& folder) {
  InterfacePtr<IStyleGroup> group(parent->QueryNthChildGroup(position));
  if (group) WalkChildren(isParagraph, group.get(), n, folder);
}

std::vector<const RunAttrSlots*> BaseChain(const std::map<std::uint32_t, RunAttrSlots>& table, std::uint32_t ref) {
  std::vector<const RunAttrSlots*> chain;
  auto it = table.find(ref);
  if (it == table.end()) return chain;
  // The starting style counts as met but is not part of the chain: for A based on B and B based on
  // A, the chain of A is just B, and a style based on itself gets an empty one.
  std::set<std::uint32_t> met{ref};
  for (std::int32_t base = it->second.m_BaseStyleRef; base != kNoSlotValue;) {
    const auto key = static_cast<std::uint32_t>(base);
    if (!met.insert(key).second) break;  // the ring closes here
    auto next = table.find(key);
    if (next == table.end()) break;
    // The chain points into the table, so it is valid only as long as those entries exist.
    chain.push_back(&next->second);
    base = next->second.m_BaseStyleRef;
  }
  return chain;
}

void QDX_StylesSet_Impl::InheritStyleSlots(bool isParagraph) {
  std::map<std::uint32_t, RunAttrSlots>& table = isParagraph ? m_DocInfo->m_ParaStyles : m_DocInfo->m_CharStyles;
  // A value comes from the nearest ancestor holding it, so the order in
  // which entries are completed does not matter; each chain is taken from
  // the slots as they were before any completion.
  const std::map<std::uint32_t, RunAttrSlots> original = table;
  for (auto& [ref, slots] : table) {
    const std::vector<const RunAttrSlots*> chain = BaseChain(original, ref);
    auto& s = slots.m_Standard.m_Slots;
    // An ancestor with an empty slot copies the empty value, which lets the loop go on to the next
    // one; the first real value ends it.
    auto inheritPrivate = [&](std::size_t k) {
      for (const RunAttrSlots* base : chain) {
        if (slots.m_Private[k] != kNoSlotValue) break;
        slots.m_Private[k] = base->m_Private[k];
      }
    };
    auto inheritStandard = [&](std::size_t k) {
      for (const RunAttrSlots* base : chain) {
        if (s[k] != kNoSlotValue) break;
        s[k] = base->m_Standard.m_Slots[k];
      }
    };
    // Private slot 0 is left out here because it is inherited below together with standard slots 1
    // and 2.
    for (std::size_t k = 1; k < kPrivateSlotCount; ++k) inheritPrivate(k);
    inheritStandard(0);
    for (std::size_t k : {std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{6}}) inheritStandard(k);
    // Slots 7 and 8 are a pair and come from the same ancestor. A style that sets just one of them
    // inherits neither, so values of two styles are not mixed.
    for (const RunAttrSlots* base : chain) {
      if (s[7] != kNoSlotValue || s[8] != kNoSlotValue) break;
      s[7] = base->m_Standard.m_Slots[7];
      s[8] = base->m_Standard.m_Slots[8];
    }
    // Slot 9 is not in any of these lists, so it stays as the style itself has it.
    for (std::size_t k : {std::size_t{10}, std::size_t{11}, std::size_t{12}, std::size_t{13}, std::size_t{14}}) inheritStandard(k);
    // These three move as one group. Private slot 0 and standard slot 1 decide whether the group
    // is still open; slot 2 has no say and follows them.
    for (const RunAttrSlots* base : chain) {
      if (slots.m_Private[0] != kNoSlotValue || s[1] != kNoSlotValue) break;
      slots.m_Private[0] = base->m_Private[0];
      s[1] = base->m_Standard.m_Slots[1];
      s[2] = base->m_Standard.m_Slots[2];
    }
  }
}

void QDX_StyleInfoProcessor::Process(QDX_OutFolder& folder) {
  const std::uint32_t thisRef = StyleRef(m_DocInfo, m_Style);
  WriteThisStyleRef(folder, thisRef, qdx_nodes::kThisStyleRef);

  // Stays at the empty value when the style names no base or the base UID does not lead to a
  // style; BaseChain takes that value as the end of the chain.
  std::int32_t baseRef = kNoSlotValue;
  if (const UID baseUID = m_Style->GetBaseStyleUID(); baseUID != kInvalidUID) {
    if (InterfacePtr<IStyle> base(GetDataBase(m_Style), baseUID, kIID_Style); base) {
      baseRef = static_cast<std::int32_t>(StyleRef(m_DocInfo, base.get()));
      WriteBaseStyleRef(folder, static_cast<std::uint32_t>(baseRef), qdx_nodes::kBaseStyleRef);
    }
  }

  const AttributeBossList* list = nullptr;
  if (InterfacePtr<IStyleAttributes> attributes(m_Style, kIID_StyleAttributes); attributes)
    list = attributes->GetAttributeList();

  // Recorded even when the style has no attribute list, so that a chain running through this style
  // still reaches its base.
  RunAttrSlots slots;
  slots.m_BaseStyleRef = baseRef;
  if (list) {
    QDX_AttrsBundleProcessor attrs;
    attrs.m_DocInfo = m_DocInfo;
    attrs.m_Attributes = list;
    attrs.m_IsParagraph = m_IsParagraph;
    // The bundle gets a pointer to the local slots, so it has to be processed before they are
    // copied into the context below.
    attrs.m_StyleSlots = &slots;
    attrs.m_WriteStyleType = true;
    folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
  }
  // Styles are keyed by name: of two of one name, the first in the tables'
  // order keeps its slots.
  (m_IsParagraph ? m_DocInfo->m_ParaStyles : m_DocInfo->m_CharStyles).try_emplace(thisRef, slots);
}
