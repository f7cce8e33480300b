/*
 * Writes text-holding runs as folders: first the conditions in force, then the attribute bundle,
 * then the content. The content takes one of three forms: a stream of UTF-16 units, a variable
 * record or a special-character record. Attributes have to go first, because writing them can turn
 * up a glyph that replaces the run's text. The condition list comes from the shared document
 * context, so that list must fit the run at the moment it is written.
 */
#include "export/walk/qdx_text_run_processor.h"

#include "container/number_format.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/container_node_names.h"
#include "export/walk/qdx_attrs_bundle_processor.h"
#include "export/walk/style_ref.h"
#include "export/walk/typed_stream_cast.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/objects/conditional_text.h"

namespace {

// The paragraph style arrives as a finished reference, while the other two styles are resolved
// here. Either may be null: the runs of a variable declaration pass neither.
PrivateAttrRecord RunRecord(QDX_DocumentInfo* context, std::uint32_t paraStyleRef, const IStyle* charStyle,
                            const IStyle* nestedStyle) {
  PrivateAttrRecord record;
  record.m_Values[PrivateAttrRecord::kParaStyle] = paraStyleRef;
  record.m_Values[PrivateAttrRecord::kCharStyle] = StyleRef(context, charStyle);
  record.m_Values[PrivateAttrRecord::kNestedStyle] = StyleRef(context, nestedStyle);
  return record;
}

// The bundle keeps the address of the record, not a copy, so the caller's record must stay alive
// until ProcessBundle has returned.
void SetRunAttrs(QDX_AttrsBundleProcessor& attrs, QDX_DocumentInfo* context, const AttributeBossList* overrides,
                 PrivateAttrRecord* record, bool nonStandard) {
  attrs.m_DocInfo = context;
  attrs.m_Attributes = overrides;
  attrs.m_IsParagraph = false;
  attrs.m_RunRecord = record;
  attrs.m_WriteStyleType = true;
  attrs.m_NonStandardSymbol = nonStandard;
}

}  // namespace

void QDX_TextStreamProcessor::Process(QDX_OutStream& stream) {
  // The test must precede the cast to unsigned: a length of -1 would otherwise become 4294967295
  // units.
  if (m_Length < 1) return;
  QDX_WalkCast<std::uint16_t>(stream).Write(reinterpret_cast<const std::uint16_t*>(m_Text),
                                           static_cast<std::uint32_t>(m_Length));
}

void QDX_UnicodesRun_Out::AddText(QDX_OutFolder& folder, QDX_OutStreamProcessor& processor, const char* name) {
  // The element type given here and the cast in QDX_TextStreamProcessor::Process must stay the
  // same.
  folder.ProcessStream(processor, typeid(std::uint16_t), name, 0);
}

// The paragraph-end test precedes all output, so such a run gets no conditions and no attributes,
// even if it has a character style.
void QDX_TextRunProcessor::Process(QDX_OutFolder& folder) {
  // A run that is just a paragraph end stays an empty folder.
  if (m_Text && m_Length == 1 && m_Text[0] == u'\r') return;

  if (!m_DocInfo->m_Conditions.empty()) {
    QDX_ConditionalTextListSet_Impl conditions(m_DocInfo);
    folder.ProcessSubFolder(conditions, qdx_nodes::kConditionalTextListSet, 0);
  }

  PrivateAttrRecord record = RunRecord(m_DocInfo, m_ParaStyleRef, m_CharStyle, m_NestedStyle);
  std::int32_t glyph = -1;
  // Without a character style there is no "Attrs" bundle: the overrides are not written and glyph
  // stays -1.
  if (m_CharStyle) {
    QDX_AttrsBundleProcessor attrs;
    SetRunAttrs(attrs, m_DocInfo, m_Overrides, &record, m_NonStandardSymbol);
    folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
    glyph = attrs.m_SpecialGlyph;
  }

  if (glyph != -1) {
    // The unit is a local that the stream processor only points to, so AddText has to run inside
    // this block. A glyph of 0xF0B7 goes out as the one unit F0B7, whatever m_Text holds.
    const auto unit = static_cast<char16_t>(glyph & 0xFFFF);
    QDX_TextStreamProcessor text(&unit, 1);
    AddText(folder, text, qdx_nodes::kUnicodes);
  } else if (m_IsTextVariable) {
    // A variable also carries a name, so its flag is tested before m_SpecialName; the other order
    // would write it as a special character. Note the arguments: value comes before name here,
    // name before value below.
    QDX_AttrsBundleProcessorTextVariables variable(*m_DocInfo, m_SpecialValue, m_SpecialName);
    QDX_TextVariablesRun_Out::AddRecords(folder, variable, qdx_nodes::kTextVariables);
  } else if (m_SpecialName) {
    QDX_AttrsBundleProcessorSpecialChar special(*m_DocInfo, m_SpecialName, m_SpecialValue);
    QDX_SpecialCharsRun_Out::AddRecords(folder, special, qdx_nodes::kSpecialChars);
  } else {
    QDX_TextStreamProcessor text(m_Text, m_Length);
    AddText(folder, text, qdx_nodes::kUnicodes);
  }
}

// Unlike a plain text run, this one writes its attributes even without a character style, and
// ignores any glyph they yield.
void QDX_BookmarkTextRunProcessor::Process(QDX_OutFolder& folder) {
  PrivateAttrRecord record = RunRecord(m_DocInfo, m_ParaStyleRef, m_CharStyle, m_NestedStyle);
  QDX_AttrsBundleProcessor attrs;
  SetRunAttrs(attrs, m_DocInfo, m_Overrides, &record, false);
  folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
  QDX_TextStreamProcessor text(m_Text, static_cast<std::int32_t>(m_Length));
  AddText(folder, text, qdx_nodes::kUnicodes);
}

void QDX_ConditionalTextListSet_Impl::Process(QDX_OutFolder& folder) {
  IDataBase* db = GetDataBase(m_DocInfo->GetDocumentObject());
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < m_DocInfo->m_Conditions.size(); ++i) {
    const UID uid = m_DocInfo->m_Conditions[i];
    WideString name;
    // Without the utility the name stays empty, but the item is still written with its ID. No
    // condition is skipped, so the item numbers have no gaps.
    if (auto utils = UtilsBoss::Query<IConditionalTextUtils>()) name = utils->GetConditionName(UIDRef(db, uid));
    char16_t id[32];
    FormatLong(uid, 32, id, false);
    // The item borrows id and name, which last only for this pass of the loop.
    QDX_ConditionalTextListProcessor item(m_DocInfo, id, name.GrabUTF16Buffer());
    folder.ProcessSubFolder(item, qdx_nodes::kConditionalTextListItem, n);
    ++n;
  }
}

void QDX_ConditionalTextListProcessor::Process(QDX_OutFolder& folder) {
  QDX_BundleProcessorConditionalText bundle;
  bundle.m_DocInfo = m_DocInfo;
  bundle.m_ConditionID = m_ConditionID;
  bundle.m_ConditionName = m_ConditionName;
  AddRecords(folder, bundle, qdx_nodes::kConditionalText);
}

void QDX_BundleProcessorConditionalText::Process(QDX_OutBundle& bundle) {
  bundle.WriteRecord(QDX_Attr_OutConditionalText(*m_DocInfo, m_ConditionID, m_ConditionName));
}
