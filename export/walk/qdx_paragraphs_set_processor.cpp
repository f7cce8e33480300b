#include "export/walk/qdx_paragraphs_set_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/walk/container_node_names.h"
#include "export/walk/object_maps.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/qdx_attrs_bundle_processor.h"
#include "export/walk/qdx_paragraph_coords.h"
#include "export/walk/qdx_text_run_processor.h"
#include "export/walk/special_chars.h"
#include "export/walk/style_ref.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/layout/composition_interfaces.h"
#include "host/objects/conditional_text.h"
#include "host/objects/hyperlinks.h"
#include "host/objects/text_variables.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/run_in_styles.h"
#include "host/text/strands.h"
#include "host/text/style_interfaces.h"
#include "host/text/text_model.h"

namespace {

constexpr double kEpsilon = 1e-8;

template <class T>
InterfacePtr<T> StrandOf(ITextModel* model, ClassID cls) {
  return InterfacePtr<T>::Adopt(model->QueryStrand(cls, T::kDefaultIID));
}

std::int32_t BreakKind(const IPMUnknown* drawingStyle) {
  InterfacePtr<ICompositionStyle> settings(drawingStyle, kIID_CompositionStyle);
  return settings ? settings->GetBreakKind() : kBreakNone;
}

std::int32_t BreakKindAt(IComposeScanner* scanner, TextIndex at, char16_t* first = nullptr) {
  TextIterator chunk;
  IDrawingStyle* raw = nullptr;
  scanner->QueryDataAt(&chunk, at, &raw, nullptr);
  InterfacePtr<IDrawingStyle> style(raw);
  if (first) *first = chunk.IsEnd() ? 0 : *chunk;
  return BreakKind(style.get());
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// More units than characters: the text holds a surrogate pair.
bool HoldsPair(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IsHigh(text[i]) && IsLow(text[i + 1])) return true;
  return false;
}

std::u16string Units(TextIterator& chunk, std::int32_t count) {
  WideString text;
  if (count > 0) chunk.AppendToStringAndIncrement(&text, count);
  return text.GetUTF16();
}

const OwnedItemData* ItemOfClass(const K2Vector<OwnedItemData>& items, ClassID cls) {
  for (const auto& item : items)
    if (item.fClassID == cls) return &item;
  return nullptr;
}

}  // namespace

void QDX_ParagraphsSetProcessor::Process(QDX_OutFolder& folder) {
  if (!m_TextModel) return;
  auto paraStyles = StrandOf<IAttributeStrand>(m_TextModel, kClass_ParagraphAttrStrand);
  auto paragraphs = StrandOf<IStrand>(m_TextModel, kClass_ParagraphAttrStrand);
  if (!paraStyles || !paragraphs) return;
  InterfacePtr<IComposeScanner> scanner(m_TextModel, kIID_ComposeScanner);
  IDataBase* db = GetDataBase(m_TextModel);

  auto refOf = [&](UID uid) {
    InterfacePtr<IStyle> style(db, uid, kIID_Style);
    return StyleRef(m_DocInfo, style.get());
  };

  bool first = true;
  std::uint32_t k = 0;
  while (m_TextPos < m_TextEnd) {
    const UID styleUID = paraStyles->GetStyleUID(m_TextPos);
    std::int32_t len = paragraphs->GetParagraphLength(m_TextPos);
    bool more = true;
    m_DocInfo->m_ThreadKind = 0;
    // A paragraph whose style breaks to the next column may be joined with
    // the paragraphs after it.
    while (scanner && len > 0 && m_TextPos + len <= m_TextEnd && more) {
      const std::int32_t before = len;
      const std::int32_t kind = BreakKindAt(scanner.get(), m_TextPos + len - 1);
      if (kind == kBreakPage) {
        m_DocInfo->m_ThreadKind = 3;
        more = false;
      } else if (kind == kBreakColumn) {
        std::int32_t n = 0;
        const UID nextUID = paraStyles->GetStyleUID(m_TextPos + len, &n);
        m_DocInfo->m_ThreadKind = 1;
        const bool same = refOf(styleUID) == refOf(nextUID);
        if (n == 1) {
          char16_t next = 0;
          const std::int32_t nextKind = BreakKindAt(scanner.get(), m_TextPos + len, &next);
          if (nextKind == kBreakColumn) {
            len += 1;
            more = false;
          } else if (same) {
            len += paragraphs->GetParagraphLength(m_TextPos + len);
            if (next == u'\r') {
              len -= 1;
              more = false;
            }
          } else {
            more = false;
            if (next == u'\r') len += 1;
          }
        } else if (same) {
          len += paragraphs->GetParagraphLength(m_TextPos + len);
        } else {
          more = false;
        }
      } else {
        more = false;
      }
      // At the end of the text nothing more can be joined.
      if (more && len <= before) more = false;
    }
    // A joined paragraph never reaches into the next range (a cell's
    // neighbour, the text after a footnote).
    if (m_TextPos + len > m_TextEnd) len = m_TextEnd - m_TextPos;

    InterfacePtr<IStyle> paraStyle(db, styleUID, kIID_Style);
    const AttributeBossList* overrides = paraStyles->GetLocalOverrides(m_TextPos);
    if (len <= 0) break;
    if (paraStyle && overrides) {
      QDX_ParagraphProcessor paragraph(m_DocInfo, m_TextModel, paraStyle.get(), overrides, m_TextPos, len,
                                       m_StoryIndex, k, m_TableNumber, m_Page, m_Width, first);
      folder.ProcessSubFolder(paragraph, qdx_nodes::kParagraphItem, k);
      first = false;
    }
    m_TextPos += len;
    ++k;
  }
}

void QDX_ParagraphProcessor::AddRun(QDX_OutFolder& folder, QDX_OutFolderProcessor& run) {
  folder.ProcessSubFolder(run, qdx_nodes::kTextRunItem, static_cast<std::uint32_t>(m_RunNumber));
  ++m_RunNumber;
}

void QDX_ParagraphProcessor::WritePending(QDX_OutFolder& folder, StyleRun& run, std::int32_t i) {
  if (i <= run.runStart) return;
  QDX_TextRunProcessor text(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(), run.overrides,
                            run.text.data() + run.runStart, i - run.runStart, run.styleRef, nullptr, nullptr, false,
                            false);
  AddRun(folder, text);
}

void QDX_ParagraphProcessor::MeasureCharacter(std::int32_t i, TextIndex at) {
  auto positions = UtilsBoss::Query<ICharPositionUtils>();
  PMPoint point(-1, -1);
  std::int32_t frame = -1;
  if (positions) positions->GetCharPosition(&point, m_TextModel, RangeData(at, 1), &frame);
  const bool rotated = m_DocInfo->m_FrameRotated != 0;
  const auto x = static_cast<float>(rotated ? point.Y() : point.X());
  const auto y = static_cast<float>(rotated ? point.X() : point.Y());
  if (i > 0) {
    auto step = static_cast<float>(std::fabs(static_cast<double>(x) - static_cast<double>(m_LastX)));
    m_LineWidth += step;
    if ((m_LastX > x || m_LastY > y) && m_DocInfo->m_DropCapLines < 2) {
      if (m_CurrentLine >= m_LargestLine) m_LargestLine = m_CurrentLine;
      m_CurrentLine = 0;
      step = 0;
    }
    m_CurrentLine += step;
  }
  m_LastX = x;
  m_LastY = y;
}

UID QDX_ParagraphProcessor::NestedStyle(const IPMUnknown* drawingStyle, UID charUID, TextIndex pos) const {
  UID nested = kInvalidUID;
  InterfacePtr<ICompositionStyle> settings(drawingStyle, kIID_CompositionStyle);
  if (!settings) return nested;
  std::int16_t dropChars = 0, dropLines = 0;
  settings->GetDropCap(&dropChars, &dropLines);
  if (settings->HasNestedStyles() == kFalse) return nested;
  if (!settings->GetGrepStyles().empty()) {
    const auto rules = settings->GetNestedStyles();
    if (!rules.empty()) {
      nested = rules.front().fStyleUID;
      if (dropChars > 0 && charUID != nested) nested = kInvalidUID;
    }
    return nested;
  }
  auto runIns = UtilsBoss::Query<IRunInStyleUtils>();
  K2Vector<RunInStyleResult> results;
  if (!runIns || runIns->GetRunInStyleResults(m_TextModel, m_ParaStart, 0, results, 0, 0) != 1) return nested;
  // Each result styles exactly its length of units, one after another.
  std::int64_t covered = 0;
  for (const auto& result : results) {
    covered += result.fLength;
    if (pos - m_ParaStart < covered) {
      const UID uid = result.fStyles.empty() ? kInvalidUID : result.fStyles.front();
      if (uid != kInvalidUID) nested = uid;
      break;
    }
  }
  return nested;
}

void QDX_ParagraphProcessor::Classify(QDX_OutFolder& folder, StyleRun& run, std::int32_t& i, IStrand* ownedItems) {
  const char16_t c = run.text[static_cast<std::size_t>(i)];
  const TextIndex p = run.pos + i;
  K2Vector<OwnedItemData> items;
  ownedItems->CollectOwnedItems(p, 1, &items);
  const bool claimed = !items.empty() || (run.hyperlinkFound && p == run.hyperlinkStart);

  if (c == 0x0017) {  // a table continuation: never text of its own
    run.runStart += 1;
    return;
  }

  if (claimed) {
    if (const OwnedItemData* variable = ItemOfClass(items, kClass_TextVariableInstance)) {
      IDataBase* db = GetDataBase(m_TextModel);
      UID id = kInvalidUID;
      InterfacePtr<IVariableInstanceName> named(db, variable->fUID, kIID_VariableInstanceName);
      InterfacePtr<ITextVariableTable> table(m_DocInfo->GetDocumentObject(), kIID_VariableTable);
      if (named && table) {
        const TextVariableEntry entry = table->FindEntryByName(WideString(named->GetVariableName()));
        table->GetUIDForKey(id, entry.GetKey());
      }
      WritePending(folder, run, i);
      if (variable->fUID != kInvalidUID) {
        InterfacePtr<IVariableInstanceText> instance(db, variable->fUID, kIID_VariableInstanceText);
        const WideString current = instance ? instance->GetCurrentText(0, 0) : WideString();
        char value[16];
        std::snprintf(value, sizeof value, "%d", static_cast<std::int32_t>(id));
        const PMString valueText(value);
        QDX_TextRunProcessor runProcessor(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(),
                                          run.overrides, &run.text[static_cast<std::size_t>(i)], 1, run.styleRef,
                                          current.GrabUTF16Buffer(), valueText.GrabUTF16Buffer(), true, true);
        AddRun(folder, runProcessor);
      }
      run.runStart = i + 1;
      return;
    }
  }

  const char16_t* name = nullptr;
  const char16_t* data = nullptr;
  std::uint8_t flag = 0;
  if (c != 0xFEFF && c != 0xFFFC && LookupSpecialChar(c, &name, &data, &flag)) {
    WritePending(folder, run, i);
    QDX_TextRunProcessor special(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(), run.overrides,
                                 &run.text[static_cast<std::size_t>(i)], 1, run.styleRef, name, data, flag != 0,
                                 false);
    AddRun(folder, special);
    run.runStart = i + 1;
  }
}

void QDX_ParagraphProcessor::Process(QDX_OutFolder& folder) {
  auto charStyles = StrandOf<IAttributeStrand>(m_TextModel, kClass_CharacterAttrStrand);
  InterfacePtr<IComposeScanner> scanner(m_TextModel, kIID_ComposeScanner);
  if (!charStyles || !scanner) return;

  const std::uint32_t styleRef = StyleRef(m_DocInfo, m_ParaStyle);
  WriteStyleRef(folder, styleRef, qdx_nodes::kStyleRef);

  QDX_AttrsBundleProcessor attrs;
  attrs.m_DocInfo = m_DocInfo;
  attrs.m_Attributes = m_ParaOverrides;
  attrs.m_IsParagraph = true;
  if (auto it = m_DocInfo->m_ParaStyles.find(styleRef); it != m_DocInfo->m_ParaStyles.end())
    attrs.m_ParaStyleListType = it->second.m_Standard.m_Slots[14];

  m_DocInfo->m_RunMax = 0;
  m_DocInfo->m_RunAttrMax = 0;
  m_DocInfo->m_UniqueID = -1;

  auto ownedItems = StrandOf<IStrand>(m_TextModel, kClass_OwnedItemStrand);
  if (!ownedItems) return;
  auto paraStyles = StrandOf<IAttributeStrand>(m_TextModel, kClass_ParagraphAttrStrand);

  ClearObjectMaps();
  m_DocInfo->m_RunExtended = 0;
  IDataBase* db = GetDataBase(m_TextModel);
  const UIDRef modelRef = GetUIDRef(m_TextModel);
  auto hyperlinks = UtilsBoss::Query<IHyperlinkUtils>();
  auto conditions = UtilsBoss::Query<IConditionalTextUtils>();

  std::int32_t styleRunNumber = 0;
  TextIndex pos = m_ParaStart;
  while (pos < m_ParaEnd) {
    StyleRun run;
    run.pos = pos;
    run.styleRef = styleRef;
    run.number = styleRunNumber++;
    std::int32_t len = 0;
    bool lengthened = false;

    TextIterator chunk;
    IDrawingStyle* rawStyle = nullptr;
    scanner->QueryDataAt(&chunk, pos, &rawStyle, &len);
    InterfacePtr<IDrawingStyle> style(rawStyle);
    if (len > 1 && BreakKind(style.get()) == kBreakColumn) len = 1;

    // A hyperlink source cuts the run at its start and at its end.
    if (hyperlinks) {
      for (TextIndex idx = pos; idx <= pos + len; ++idx) {
        TextIndex a = 0, b = 0;
        InterfacePtr<IHyperlinkSource> source(hyperlinks->QuerySourceAt(m_TextModel, idx, &a, &b));
        if (!source) continue;
        const UID uid = source->GetUID();
        if (uid != kInvalidUID) {
          if (!s_ObjectNames.count(uid)) {
            InterfacePtr<IHyperlinkSourceName> named(db, uid, kIID_HyperlinkSourceName);
            PMString sourceName;
            if (named) named->GetName(sourceName);
            s_ObjectNames[uid] = sourceName;
          }
          run.hyperlinkUID = static_cast<std::int32_t>(uid);
          run.hyperlinkIsXRef = hyperlinks->IsCrossReference(db, uid) != 0;
          if (run.hyperlinkIsXRef) {
            InterfacePtr<IHyperlinkDestNumber> number(db, uid, kIID_HyperlinkDestNumber);
            if (number) run.hyperlinkDest = static_cast<std::int32_t>(number->GetDestNumber());
          }
        }
        run.hyperlinkFound = true;
        run.hyperlinkStart = a;
        run.hyperlinkEnd = b;
        if (pos < a) len = a - pos;
        if (pos + len >= b) len = b - pos;
        break;
      }
    }

    if (style) {
      m_DocInfo->m_RunThreadValue = static_cast<std::int64_t>(style->GetFontKey());
      const double measure = style->GetRunMeasure();
      if (measure > m_DocInfo->m_RunMax + kEpsilon) m_DocInfo->m_RunMax = measure;
    }

    const UID charUID = charStyles->GetStyleUID(pos);
    const UID nestedUID = NestedStyle(style.get(), charUID, pos);
    run.charStyle = InterfacePtr<IStyle>(db, charUID, kIID_Style);
    run.nestedStyle = InterfacePtr<IStyle>(db, nestedUID, kIID_Style);
    run.overrides = charStyles->GetLocalOverrides(pos);
    if (!run.charStyle && paraStyles) {
      run.charStyle = InterfacePtr<IStyle>(db, paraStyles->GetStyleUID(pos), kIID_Style);
      run.overrides = paraStyles->GetLocalOverrides(pos);
    }

    if (len <= 0) break;
    if (len >= m_ParaEnd - pos) len = m_ParaEnd - pos;

    // Characters outside the Basic Multilingual Plane: the run is lengthened
    // by a unit, as the import counts it, but never past the paragraph (in a
    // cell that unit would be the next paragraph's or cell's, written twice).
    {
      TextIterator again;
      std::int32_t count = 0;
      scanner->QueryDataAt(&again, pos, nullptr, &count);
      const std::u16string units = Units(again, count);
      if (units.empty()) break;
      if (HoldsPair(units)) {
        if (m_TableNumber != -1) {
          if (pos + len < m_ParaEnd) {
            len += 1;
            lengthened = true;
            m_DocInfo->m_RunExtended = 1;
          }
        } else if (m_DocInfo->m_RunExtended == 0) {
          const std::size_t last = static_cast<std::size_t>(len - 1);
          const bool highLast = last < units.size() && IsHigh(units[last]);
          if (highLast || m_DocInfo->m_ThreadKind == 1 || m_DocInfo->m_ThreadKind == 3) {
            if (pos + len < m_ParaEnd) len += 1;
            lengthened = true;
            m_DocInfo->m_RunExtended = 1;
          }
        }
      }
    }

    run.text = Units(chunk, len);
    if (run.text.empty()) break;

    // The conditions of the run itself, not of the rest of the paragraph.
    m_DocInfo->m_Conditions.clear();
    if (conditions) conditions->GetAppliedConditions(m_DocInfo->m_Conditions, modelRef, pos, pos + len, nullptr);

    if (run.charStyle && run.overrides) {
      run.runStart = 0;
      // The chunk may end before a lengthened run does.
      const auto count = static_cast<std::int32_t>(std::min<std::size_t>(run.text.size(), static_cast<std::size_t>(len)));
      std::int32_t i = 0;
      for (; i < count; ++i) {
        MeasureCharacter(i, pos + i);
        Classify(folder, run, i, ownedItems.get());
      }
      const std::int32_t rest = i - run.runStart;
      if (rest > 0 && !(rest == 1 && run.text[static_cast<std::size_t>(run.runStart)] == u'\r'))
        WritePending(folder, run, i);
    }

    // The break that follows the run, and the paragraph settings it carries;
    // a style without settings reads as no break.
    InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
    if (settings) {
      const std::int32_t kind = settings->GetBreakKind();
      double indent = settings->GetFirstLineIndent();
      if (indent < -kEpsilon) indent += settings->GetLeftIndent();
      m_DocInfo->m_ParaValue = indent;
      m_DocInfo->m_ParaKind1 = 0;
      m_DocInfo->m_ParaKind2 = 0;
      const std::int32_t alignment = settings->GetAlignment();
      if (alignment == 1) m_DocInfo->m_ParaKind1 = 1;
      if (alignment == 2) m_DocInfo->m_ParaKind2 = 1;
      std::int16_t dropChars = 0, dropLines = 0;
      settings->GetDropCap(&dropChars, &dropLines);
      m_DocInfo->m_DropCapChars = dropChars;
      m_DocInfo->m_DropCapLines = dropLines;
      const char16_t* breakName = nullptr;
      if (LookupBreakType(static_cast<std::uint32_t>(kind), &breakName)) {
        QDX_TextRunProcessor breakRun(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(),
                                      run.overrides, nullptr, 1, styleRef, breakName, nullptr, false, false);
        AddRun(folder, breakRun);
        if (len > 1) len -= 1;
        if (!lengthened && kind == kBreakColumn) m_DocInfo->m_RunExtended = 0;
      }
    }

    // A lengthened run gives its last unit back to the next one, but every
    // pass moves on: a run shortened back by its break goes past what it wrote.
    TextIndex next = pos + len - (lengthened ? 1 : 0);
    if (next <= pos) next = pos + std::max<std::int32_t>(1, static_cast<std::int32_t>(run.text.size()));
    pos = next;
  }

  if (m_LargestLine > 0 && m_DocInfo->m_DropCapLines < 2) m_Width = m_LargestLine;
  m_DocInfo->NextItemNumber();
  GetCoord(*this, m_InlineObjectMet, m_InlineExtent, m_ObjectOffsets, attrs.m_Position);
  // A table's height is not the paragraph's.
  if (m_TableMet) attrs.m_Position.m_Values[1] -= attrs.m_Position.m_Values[3];
  folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
}
