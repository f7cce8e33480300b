/*
 * Walks a range of text and writes each paragraph as a folder of numbered runs: text, special
 * characters, placeholders and reference points. The set processor finds the paragraph's extent,
 * joining across column breaks, and the paragraph processor steps through its style runs, handing
 * units that may be more than text to Classify. Text is written late: run.runStart marks the first
 * unit still pending, and a step that emits an item first flushes what lies before it. Numbers and
 * paragraph state live in the shared document info, so a footnote walked from inside a paragraph
 * has to save and restore that state. The paragraph's attributes come last, because its position
 * depends on what the runs left behind.
 */
#include "export/walk/qdx_paragraphs_set_processor.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <limits>

#include "export/walk/container_node_names.h"
#include "export/walk/object_maps.h"
#include "export/walk/qdx_footnote_stories.h"
#include "export/walk/qdx_holder_processor.h"
#include "export/walk/qdx_index_document_impl.h"
#include "export/walk/qdx_xref_processor.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/qdx_attrs_bundle_processor.h"
#include "export/walk/qdx_paragraph_coords.h"
#include "export/walk/qdx_text_run_processor.h"
#include "export/walk/char_tables.h"
#include "export/walk/style_ref.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/core/utils_boss.h"
#include "host/layout/composition_interfaces.h"
#include "host/core/command.h"
#include "host/objects/bookmarks.h"
#include "host/objects/conditional_text.h"
#include "host/objects/footnote.h"
#include "host/objects/hyperlinks.h"
#include "host/objects/indexes.h"
#include "host/objects/inline_objects.h"
#include "host/objects/owned_item.h"
#include "host/objects/table_model.h"
#include "host/objects/text_variables.h"
#include "host/text/text_model_cmds.h"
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

// A style without composition settings reads as one without a break.
std::int32_t BreakKind(const IPMUnknown* drawingStyle) {
  InterfacePtr<ICompositionStyle> settings(drawingStyle, kIID_CompositionStyle);
  return settings ? settings->GetBreakKind() : kBreakNone;
}

// When asked for, first receives the unit at the position, or 0 if the chunk is empty there, so
// the caller can compare it without testing for the end of the text.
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
  // Stopping one short of the end keeps a text of 0 or 1 units from being read past its end. The
  // units D83D DE00 count as a pair; D83D alone at the end does not.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IsHigh(text[i]) && IsLow(text[i + 1])) return true;
  return false;
}

// A unit Classify passes over when nothing is owned at it and no hyperlink
// source cuts the run: not a control code (tables, notes, specials, breaks),
// not a marker anchor or an inline object, not a special character.
// Asked for every unit of the text, so answered from a table of all units
// made once from the same tests.
bool IsPlainUnit(char16_t c) {
  static const std::bitset<0x10000> kNotPlain = [] {
    std::bitset<0x10000> notPlain;
    // The counter is wider than a unit on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
      const auto unit = static_cast<char16_t>(u);
      notPlain[u] = !(unit >= 0x20 && unit != 0xFEFF && unit != 0xFFFC &&
                      !LookupSpecialChar(unit, nullptr, nullptr, nullptr));
    }
    return notPlain;
  }();
  return !kNotPlain[c];
}

// Moves the caller's iterator forward, so a caller that needs the chunk again passes a copy. A
// count of 0 or less gives an empty string and leaves the iterator where it was.
std::u16string Units(TextIterator& chunk, std::int32_t count) {
  WideString text;
  if (count > 0) chunk.AppendToStringAndIncrement(&text, count);
  return text.GetUTF16();
}

}  // namespace

void QDX_ParagraphsSetProcessor::Process(QDX_OutFolder& folder) {
  if (!m_TextModel) return;
  auto paraStyles = StrandOf<IAttributeStrand>(m_TextModel, kClass_ParagraphAttrStrand);
  auto paragraphs = StrandOf<IStrand>(m_TextModel, kClass_ParagraphAttrStrand);
  if (!paraStyles || !paragraphs) return;
  InterfacePtr<IComposeScanner> scanner(m_TextModel, kIID_ComposeScanner);
  IDataBase* db = GetDataBase(m_TextModel);

  // Looked up once for the whole range and handed to every paragraph, since the strands and
  // utilities are the same for all of them. A paragraph gives up early if the character strand,
  // the scanner or the owned items are missing.
  QDX_ParagraphQueries queries;
  queries.charStyles = StrandOf<IAttributeStrand>(m_TextModel, kClass_CharacterAttrStrand);
  queries.paraStyles = paraStyles;
  queries.ownedItems = StrandOf<IStrand>(m_TextModel, kClass_OwnedItemStrand);
  queries.scanner = scanner;
  queries.db = db;
  queries.endnoteStory = GetClass(m_TextModel) == kClass_EndnoteStory;
  queries.modelRef = GetUIDRef(m_TextModel);
  queries.hyperlinks = UtilsBoss::Query<IHyperlinkUtils>();
  // Only a table cell's paragraph uses the width of its widest line
  // (GetCoord, a centred paragraph in a cell); elsewhere the characters'
  // positions change nothing written and are not asked for.
  if (m_TableNumber != -1) queries.positions = UtilsBoss::Query<ICharPositionUtils>();
  queries.conditions = UtilsBoss::Query<IConditionalTextUtils>();

  auto refOf = [&](UID uid) {
    InterfacePtr<IStyle> style(db, uid, kIID_Style);
    return StyleRef(m_DocInfo, style.get());
  };

  // The two differ when a paragraph is passed over for want of a style or overrides: k still
  // counts it, while first stays true until a paragraph has really been written.
  bool first = true;
  std::uint32_t k = 0;
  while (m_TextPos < m_TextEnd) {
    const UID styleUID = paraStyles->GetStyleUID(m_TextPos);
    std::int32_t len = paragraphs->GetParagraphLength(m_TextPos);
    bool more = true;
    // Reset for each paragraph. It becomes 1 once a column break has been met and 3 when a page
    // break ends the join, and the paragraph's run loop reads it when deciding whether to lengthen
    // a run that holds a surrogate pair.
    m_DocInfo->m_ThreadKind = 0;
    // A paragraph whose style breaks to the next column may be joined with
    // the paragraphs after it.
    while (scanner && len > 0 && m_TextPos + len <= m_TextEnd && more) {
      const std::int32_t before = len;
      // The break is read at the last unit of what has been joined so far, so after a join the
      // next pass judges the end of the paragraph just taken in.
      const std::int32_t kind = BreakKindAt(scanner.get(), m_TextPos + len - 1);
      if (kind == kBreakPage) {
        m_DocInfo->m_ThreadKind = 3;
        more = false;
      } else if (kind == kBreakColumn) {
        std::int32_t n = 0;
        const UID nextUID = paraStyles->GetStyleUID(m_TextPos + len, &n);
        m_DocInfo->m_ThreadKind = 1;
        // Compared by style reference and not by UID, so two styles that resolve to the same
        // reference count as the same style.
        const bool same = refOf(styleUID) == refOf(nextUID);
        if (n == 1) {
          char16_t next = 0;
          const std::int32_t nextKind = BreakKindAt(scanner.get(), m_TextPos + len, &next);
          // The next unit carries a column break of its own: it is taken in whatever its style,
          // and the join ends there.
          if (nextKind == kBreakColumn) {
            len += 1;
            more = false;
          } else if (same) {
            len += paragraphs->GetParagraphLength(m_TextPos + len);
            // A lone paragraph end is left for the next pass. With len 10 and a following
            // paragraph of 1 unit, len goes to 11 and back to 10.
            if (next == u'\r') {
              len -= 1;
              more = false;
            }
          } else {
            more = false;
            // Under another style the lone paragraph end is taken in, so len 10 becomes 11, but
            // nothing after it is joined.
            if (next == u'\r') len += 1;
          }
        } else if (same) {
          // The whole next paragraph is taken in and the loop looks at its end in turn, so a chain
          // of column breaks in one style becomes one paragraph.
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
    // With no length m_TextPos would stand still and the outer loop would not end.
    if (len <= 0) break;
    if (paraStyle && overrides) {
      QDX_ParagraphProcessor paragraph(m_DocInfo, m_TextModel, paraStyle.get(), overrides, m_TextPos, len,
                                       m_StoryIndex, k, m_TableNumber, m_Page, m_Width, first, queries);
      folder.ProcessSubFolder(paragraph, qdx_nodes::kParagraphItem, k);
      first = false;
    }
    m_TextPos += len;
    ++k;
  }
}

// Text, placeholders and reference points all pass through here, so they share one series of item
// numbers in the order they are written. Adding a run by another way would make two items claim
// the same number.
void QDX_ParagraphProcessor::AddRun(QDX_OutFolder& folder, QDX_OutFolderProcessor& run) {
  folder.ProcessSubFolder(run, qdx_nodes::kTextRunItem, static_cast<std::uint32_t>(m_RunNumber));
  ++m_RunNumber;
}

// Writes the units from runStart up to but not including i: with runStart 3 and i 7, units 3 to 6.
// An empty stretch writes nothing. It leaves runStart alone, so the caller must move it past what
// it has handled or the same text is written again later.
void QDX_ParagraphProcessor::WritePending(QDX_OutFolder& folder, StyleRun& run, std::int32_t i) {
  if (i <= run.runStart) return;
  QDX_TextRunProcessor text(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(), run.overrides,
                            run.text.data() + run.runStart, i - run.runStart, run.styleRef, nullptr, nullptr, false,
                            false);
  AddRun(folder, text);
}

// Adds up the distances between neighbouring characters to find the widest line. A position that
// jumps back closes the line: x values 10, 20, 30, 10 give a line of 20, which becomes
// m_LargestLine if nothing wider came before, and the count restarts at 0. The line in progress is
// not entered until such a jump, so text that stays on one line does not change m_LargestLine.
void QDX_ParagraphProcessor::MeasureCharacter(const ICharPositionUtils* positions, std::int32_t i, TextIndex at) {
  PMPoint point(-1, -1);
  std::int32_t frame = -1;
  if (positions) positions->GetCharPosition(&point, m_TextModel, RangeData(at, 1), &frame);
  // In a rotated frame the text advances along the other axis, so the coordinates are swapped to
  // keep x as the direction of reading.
  const bool rotated = m_DocInfo->m_FrameRotated != 0;
  const auto x = static_cast<float>(rotated ? point.Y() : point.X());
  const auto y = static_cast<float>(rotated ? point.X() : point.Y());
  // The first unit of a style run sets the reference point and adds no step.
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

// Finds the style that nested or GREP styling lays over the character style at pos, or kInvalidUID
// when there is none or the settings are missing.
UID QDX_ParagraphProcessor::NestedStyle(const ICompositionStyle* settings, UID charUID, TextIndex pos) const {
  UID nested = kInvalidUID;
  if (!settings) return nested;
  std::int16_t dropChars = 0, dropLines = 0;
  settings->GetDropCap(&dropChars, &dropLines);
  if (settings->HasNestedStyles() == kFalse) return nested;
  // With GREP styles present the position is not looked at: the style of the first nested rule
  // stands for the whole text. If the paragraph also has a drop cap, that style counts just where
  // the character style is already the same one.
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
  // The lengths are summed until they pass the offset. With lengths 5 and 3, offset 4 falls in the
  // first result, offset 5 in the second, and offset 8 in neither, so it has no nested style. A
  // covering result without a style also ends the search.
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

// Names a place by style run number and unit offset within that run, not by the number of the item
// written for it; one style run may give many items.
QDX_WalkPosition QDX_ParagraphProcessor::Position(const StyleRun& run, std::int32_t i) const {
  QDX_WalkPosition position;
  position.m_Story = static_cast<std::int32_t>(m_StoryIndex);
  position.m_Paragraph = static_cast<std::int32_t>(m_ParaIndex);
  position.m_TextRun = run.number;
  position.m_Position = i;
  position.m_Table = m_TableNumber;
  return position;
}

void QDX_ParagraphProcessor::AddHolder(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t kind,
                                       QDX_NumberSpace space) {
  QDX_HolderProcessor holder(m_DocInfo, objectID, kind, space);
  AddRun(folder, holder);
}

void QDX_ParagraphProcessor::AddHolder(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t kind) {
  QDX_HolderProcessor holder(m_DocInfo, objectID, kind);
  AddRun(folder, holder);
}

void QDX_ParagraphProcessor::AddRefPoint(QDX_OutFolder& folder, std::uint32_t objectID, std::uint32_t refType,
                                         std::uint32_t markerType, const char16_t* name, std::uint32_t number) {
  QDX_XRefProcessor point(m_DocInfo, objectID, refType, markerType, name, number);
  AddRun(folder, point);
}

void QDX_ParagraphProcessor::AddSpecial(QDX_OutFolder& folder, StyleRun& run, std::int32_t i, const char16_t* name,
                                        const char16_t* data, std::uint8_t flag) {
  QDX_TextRunProcessor special(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(), run.overrides,
                               &run.text[static_cast<std::size_t>(i)], 1, run.styleRef, name, data, flag != 0, false);
  AddRun(folder, special);
}

// The end point registers its own position and takes its number from that call; the link's UID is
// recorded under the opening point's number alone. Call it after the link's last character has
// been written, or that character falls outside the link.
void QDX_ParagraphProcessor::AddLinkEnd(QDX_OutFolder& folder, const StyleRun& run, std::int32_t i) {
  const auto n = static_cast<std::uint32_t>(m_DocInfo->InsertHyperLink(Position(run, i)));
  AddRefPoint(folder, n, kRefEnd, run.hyperlinkIsXRef ? kRefXRef : kRefHyperlink, u"",
              static_cast<std::uint32_t>(run.hyperlinkDest));
}

namespace {

// What the paragraph walk keeps in the context for the paragraph it is in.
// A footnote's paragraphs are walked from inside a paragraph and set all of
// it for themselves, so it is put back when they are done.
class ParagraphStateGuard {
 public:
  explicit ParagraphStateGuard(QDX_DocumentInfo* context)
      : m_Context(context),
        m_Maps(SaveObjectMaps()),
        m_Conditions(context->m_Conditions),
        m_UniqueID(context->m_UniqueID),
        m_RunMax(context->m_RunMax),
        m_RunAttrMax(context->m_RunAttrMax),
        m_RunThreadValue(context->m_RunThreadValue),
        m_RunExtended(context->m_RunExtended),
        m_ThreadKind(context->m_ThreadKind),
        m_DropCapChars(context->m_DropCapChars),
        m_DropCapLines(context->m_DropCapLines),
        m_ParaValue(context->m_ParaValue),
        m_ParaKind1(context->m_ParaKind1),
        m_ParaKind2(context->m_ParaKind2) {}
  // A copy would restore the state a second time, over whatever had been set in between.
  ParagraphStateGuard(const ParagraphStateGuard&) = delete;
  ParagraphStateGuard& operator=(const ParagraphStateGuard&) = delete;
  // A context field that the paragraph walk sets must be saved in the constructor and put back
  // here. m_RunMax shows why: it is a maximum over the outer paragraph's runs, and the nested walk
  // starts by setting it to 0.
  ~ParagraphStateGuard() {
    RestoreObjectMaps(std::move(m_Maps));
    m_Context->m_Conditions = std::move(m_Conditions);
    m_Context->m_UniqueID = m_UniqueID;
    m_Context->m_RunMax = m_RunMax;
    m_Context->m_RunAttrMax = m_RunAttrMax;
    m_Context->m_RunThreadValue = m_RunThreadValue;
    m_Context->m_RunExtended = m_RunExtended;
    m_Context->m_ThreadKind = m_ThreadKind;
    m_Context->m_DropCapChars = m_DropCapChars;
    m_Context->m_DropCapLines = m_DropCapLines;
    m_Context->m_ParaValue = m_ParaValue;
    m_Context->m_ParaKind1 = m_ParaKind1;
    m_Context->m_ParaKind2 = m_ParaKind2;
  }

 private:
  QDX_DocumentInfo* m_Context;
  QDX_ObjectMapsState m_Maps;
  K2Vector<UID> m_Conditions;
  std::int32_t m_UniqueID;
  double m_RunMax;
  double m_RunAttrMax;
  std::int64_t m_RunThreadValue;
  std::uint8_t m_RunExtended;
  std::int32_t m_ThreadKind;
  std::int32_t m_DropCapChars;
  std::int32_t m_DropCapLines;
  double m_ParaValue;
  std::uint8_t m_ParaKind1;
  std::uint8_t m_ParaKind2;
};

// A pool item written from inside the paragraph, one nesting level down.
void WritePoolItem(QDX_DocumentInfo* context, QDX_OutFolderProcessor& set, std::uint32_t number) {
  // Without a pool nothing is written, although the number has been drawn and the placeholder may
  // already name it.
  QDX_OutFolder* pool = context->GetObjectsPool();
  if (!pool) return;
  context->EnterNested();
  // Leaving through a destructor keeps the nesting level balanced even if the write below throws.
  struct Leave {
    QDX_DocumentInfo* c;
    ~Leave() { c->LeaveNested(); }
  } leave{context};
  pool->ProcessSubFolder(set, qdx_nodes::kStoriesSet, number);
}

// Draws from the counter that the sort texts of index levels use too, so notes, index marks and
// sort texts never share a pool number. The increment comes first, so the value returned is the
// one the counter now holds.
std::uint32_t NextPoolNumber(QDX_DocumentInfo* context) { return static_cast<std::uint32_t>(++context->m_TableIdx); }

}  // namespace

// Gathers the owned items of a whole style run in one query, so that the loop over its units need
// not ask the strand for each one. The number of text insertions is noted with it; when that
// number changes, the positions gathered here are out of date.
void QDX_ParagraphProcessor::CollectRunItems(IStrand* strand, TextIndex from, TextIndex end) {
  m_RunItems.all.clear();
  m_RunItems.next = 0;
  m_RunItems.end = end;
  m_RunItems.edits = m_DocInfo->m_InsertedTexts.size();
  if (end > from) strand->CollectOwnedItems(from, end - from, &m_RunItems.all);
}

// Positions must be asked in rising order, because the cursor drops items before the position and
// does not go back. With items at 105 and 112, asking for 103 says no and stays at 105, asking for
// 105 says yes, and asking for 106 moves on to 112.
bool QDX_ParagraphProcessor::HasItemAt(IStrand* strand, TextIndex at) {
  // The walk's own insertion before a table (inside a footnote met here)
  // moves what follows it: the rest of the run is collected again.
  if (m_RunItems.edits != m_DocInfo->m_InsertedTexts.size()) CollectRunItems(strand, at, m_RunItems.end);
  const auto& all = m_RunItems.all;
  while (m_RunItems.next < all.size() && all[m_RunItems.next].fAt < at) ++m_RunItems.next;
  return m_RunItems.next < all.size() && all[m_RunItems.next].fAt == at;
}

// Gives the position before which no item lies. The lowest value means the list is out of date and
// forces the caller to ask HasItemAt, which gathers it again; the highest means no items are left
// in the run.
TextIndex QDX_ParagraphProcessor::ItemFreeUntil() const {
  if (m_RunItems.edits != m_DocInfo->m_InsertedTexts.size()) return std::numeric_limits<TextIndex>::min();
  if (m_RunItems.next >= m_RunItems.all.size()) return std::numeric_limits<TextIndex>::max();
  return m_RunItems.all[m_RunItems.next].fAt;
}

// Several items can share a position, so all of them are copied. The cursor stays on the first,
// and asking again for the same position gives the same items.
void QDX_ParagraphProcessor::ItemsAt(IStrand* strand, TextIndex at, K2Vector<OwnedItemData>& items) {
  items.clear();
  if (!HasItemAt(strand, at)) return;
  const auto& all = m_RunItems.all;
  for (std::size_t k = m_RunItems.next; k < all.size() && all[k].fAt == at; ++k) items.push_back(all[k]);
}

void QDX_ParagraphProcessor::Classify(QDX_OutFolder& folder, StyleRun& run, std::int32_t& i, IStrand* ownedItems) {
  const char16_t c = run.text[static_cast<std::size_t>(i)];
  const TextIndex p = run.pos + i;
  const auto len = static_cast<std::int32_t>(run.text.size());
  K2Vector<OwnedItemData> items;
  ItemsAt(ownedItems, p, items);
  // The first unit of a hyperlink counts as claimed even when nothing is owned at it, so the steps
  // below must be ready for an empty item list.
  const bool claimed = !items.empty() || (run.hyperlinkFound && p == run.hyperlinkStart);
  const bool endnoteStory = m_EndnoteStory;
  IDataBase* db = m_DataBase;
  // hyperlinkEnd is one past the link: for a link from 20 to 25 this is true at 24.
  auto linkEndsAt = [&](TextIndex at) {
    return run.hyperlinkFound && at >= run.hyperlinkStart && at == run.hyperlinkEnd - 1;
  };

  // 1. A table continuation is never text of its own.
  if (c == 0x0017) {
    run.runStart += 1;
    return;
  }

  // 2. An inline object.
  if (claimed && c == 0xFFFC) {
    // Kept for GetCoord, which runs after all the runs are written and raises the line for the
    // inline objects met.
    m_InlineObjectMet = true;
    m_ObjectOffsets[i] = i;
    auto inlineUtils = UtilsBoss::Query<IInlineUtils>();
    for (const auto& item : items) {
      InterfacePtr<IOwnedItem> owned(db, item.fUID, kIID_OwnedItem);
      if (!owned || !inlineUtils || inlineUtils->CountsInlineExtent(UIDRef(db, item.fUID), 0, 0, 0) == 0) continue;
      InterfacePtr<IInlineGeometry> geometry(db, item.fUID, kIID_InlineGeometry);
      if (!geometry) continue;
      PMReal a = 0;
      std::pair<PMReal, PMReal> pair{0, 0};
      geometry->GetExtentValue(a);
      geometry->GetExtentPair(pair);
      // The second value replaces the extent if its size exceeds the first: 10 and -14 give 14,
      // while 10 and -8 leave the extent as it was.
      const double b = std::fabs(static_cast<double>(pair.second));
      if (b - kEpsilon > static_cast<double>(a)) m_InlineExtent = b;
    }
    WritePending(folder, run, i);
    AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderPicture);
    run.runStart = i + 1;
    return;
  }

  // 3. The opening point of a hyperlink source; the character goes on.
  bool openingWritten = false;
  // Process cuts runs at a link's start, so the start is normally unit 0 with nothing pending.
  // runStart stays put because this unit has still to be classified and written, now inside the
  // link.
  if (claimed && run.hyperlinkFound && p == run.hyperlinkStart) {
    WritePending(folder, run, i);
    const auto n = static_cast<std::uint32_t>(m_DocInfo->InsertHyperLink(Position(run, i)));
    s_ObjectUIDs.emplace(n, static_cast<std::uint32_t>(run.hyperlinkUID));
    AddRefPoint(folder, n, kRefStart, run.hyperlinkIsXRef ? kRefXRef : kRefHyperlink, u"",
                static_cast<std::uint32_t>(run.hyperlinkDest));
    openingWritten = true;
  }

  if (claimed) {
    UID uid = kInvalidUID;
    // 4. A hyperlink text destination marker: a bookmark, a text anchor or
    // an object.
    if (HasOwnedItemOfClass(items, kClass_HyperlinkTextDestinationMarker.Get())) {
      GetOwnedItemUIDOfClass(uid, items, kClass_HyperlinkTextDestinationMarker.Get());
      std::uint32_t dest = 0;
      // A marker that cannot be read has no destination.
      InterfacePtr<IDestinationMarker> marker(db, uid, kIID_DestinationMarker);
      if (marker) marker->GetDestinationUID(dest);
      // A destination of 0 means there is none, and then the bookmark table is not searched.
      const QDX_BookmarkDest* entry = dest != 0 ? FindBookmark(m_DocInfo->m_BookmarkDests, dest) : nullptr;
      if (entry) {
        auto bookmarks = UtilsBoss::Query<IBookmarkUtils>();
        UIDRef bookmarkRef;
        if (bookmarks) bookmarks->GetNthChild(bookmarkRef, entry->m_Parent, entry->m_Index);
        InterfacePtr<IBookmark> bookmark(bookmarkRef, kIID_Bookmark);
        if (bookmark) {
          WritePending(folder, run, i);
          // The bookmark becomes three runs, a start point, its name as text and an end point.
          // Both points carry the same key, which ties them together.
          const std::uint32_t key = m_DocInfo->InsertBookmark(Position(run, i), uid);
          AddRefPoint(folder, key, kRefStart, kRefBookmark, u"", kNoObject);
          PMString name;
          bookmark->GetName(name);
          const std::u16string text = name.GetUTF16();
          QDX_BookmarkTextRunProcessor nameRun(m_DocInfo, text.c_str(), static_cast<std::uint32_t>(text.size()),
                                               run.charStyle.get(), run.nestedStyle.get(), run.overrides,
                                               run.styleRef);
          AddRun(folder, nameRun);
          AddRefPoint(folder, key, kRefEnd, kRefBookmark, u"", kNoObject);
          run.runStart = i + 1;
          return;
        }
      } else if (dest != 0) {
        InterfacePtr<IHyperlinkDestination> destination(db, dest, kIID_HyperlinkDestination);
        PMString type;
        if (destination) destination->GetTypeName(type);
        if (destination && type.Compare(kFalse, PMString(u"Text Anchor")) == 0) {
          WritePending(folder, run, i);
          PMString name;
          destination->GetName(name);
          const std::u16string text = name.GetUTF16();
          AddRefPoint(folder, dest, kRefNamed, kRefTextAnchor, text.c_str(), kNoObject);
          run.runStart = i + 1;
          return;
        }
      }
      // Reached by a marker without a destination, one whose destination is of another type, and a
      // bookmark that cannot be opened. The placeholder keeps their place in the text.
      WritePending(folder, run, i);
      AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderObject);
      run.runStart = i + 1;
      return;
    }

    // 5. A footnote reference: its stories go to the pool at once.
    if (HasOwnedItemOfClass(items, kClass_FootnoteReference.Get())) {
      GetOwnedItemUIDOfClass(uid, items, kClass_FootnoteReference.Get());
      WritePending(folder, run, i);
      InterfacePtr<IFootnote> footnote(db, uid, kIID_Footnote);
      if (uid != kInvalidUID && footnote) {
        // The same number goes to the marker record, the UID map, the placeholder and the pool
        // folder, and has to agree in all four for the note to be found again.
        const std::uint32_t n = NextPoolNumber(m_DocInfo);
        // Comes before the note's stories are walked because it may change their text. An
        // insertion also makes the items gathered for this run out of date, which HasItemAt
        // notices by the count of insertions.
        InsertMarkBeforeTable(footnote.get());
        m_DocInfo->InsertMarker(Position(run, i), n, uid, kHolderFootnote);
        s_PoolUIDs[n] = uid;
        AddHolder(folder, n, kHolderFootnote);
        // Made just before the nested walk and destroyed right after it, at the end of this block.
        // The rest of this style run then goes on with its own conditions and maxima.
        ParagraphStateGuard keep(m_DocInfo);
        QDX_FootnoteStoriesSet_Impl set(m_DocInfo, n, footnote.get(), m_Page, m_Width);
        WritePoolItem(m_DocInfo, set, n);
      }
      // A note that cannot be read gets no placeholder, but its reference character is still kept
      // out of the text.
      run.runStart = i + 1;
      return;
    }

    // 6. An endnote reference: a number, no folder.
    if (HasOwnedItemOfClass(items, kClass_EndnoteReference.Get())) {
      GetOwnedItemUIDOfClass(uid, items, kClass_EndnoteReference.Get());
      WritePending(folder, run, i);
      if (uid != kInvalidUID) {
        const std::uint32_t n = NextPoolNumber(m_DocInfo);
        m_DocInfo->InsertMarker(Position(run, i), n, uid, kHolderEndnote);
        s_PoolUIDs[n] = uid;
        AddHolder(folder, n, kHolderEndnote);
      }
      run.runStart = i + 1;
      return;
    }

    // 7. A text variable instance.
    if (HasOwnedItemOfClass(items, kClass_TextVariableInstance.Get())) {
      GetOwnedItemUIDOfClass(uid, items, kClass_TextVariableInstance.Get());
      WritePending(folder, run, i);
      if (uid != kInvalidUID) {
        // Stays kInvalidUID if the instance has no name interface or the document has no variable
        // table; the run is then written with that number.
        UID id = kInvalidUID;
        InterfacePtr<IVariableInstanceName> named(db, uid, kIID_VariableInstanceName);
        InterfacePtr<ITextVariableTable> table(m_DocInfo->GetDocumentObject(), kIID_VariableTable);
        if (named && table) {
          const TextVariableEntry entry = table->FindEntryByName(WideString(named->GetVariableName()));
          table->GetUIDForKey(id, entry.GetKey());
        }
        InterfacePtr<IVariableInstanceText> instance(db, uid, kIID_VariableInstanceText);
        const WideString current = instance ? instance->GetCurrentText(0, 0) : WideString();
        // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are
        // enough.
        char value[16];
        std::snprintf(value, sizeof value, "%d", static_cast<std::int32_t>(id));
        const PMString valueText(value);
        QDX_TextRunProcessor variable(m_DocInfo, m_TextModel, run.charStyle.get(), run.nestedStyle.get(),
                                      run.overrides, &run.text[static_cast<std::size_t>(i)], 1, run.styleRef,
                                      current.GrabUTF16Buffer(), valueText.GrabUTF16Buffer(), true, true);
        AddRun(folder, variable);
        // This branch returns before the general link-end step, so a link that ends on the
        // variable is closed here.
        if (linkEndsAt(p)) AddLinkEnd(folder, run, i);
      }
      run.runStart = i + 1;
      return;
    }
  }

  // 8. A table: its character and the continuations after it are one run.
  if (c == 0x0016) {
    if (claimed && HasOwnedItemOfClass(items, kClass_TableAnchor.Get())) {
      UID anchorUID = kInvalidUID;
      GetOwnedItemUIDOfClass(anchorUID, items, kClass_TableAnchor.Get());
      InterfacePtr<ITableAnchor> anchor(db, anchorUID, kIID_TableAnchor);
      if (!anchor) return;
      UIDRef table;
      anchor->GetTable(table);
      WritePending(folder, run, i);
      // Counts the table's own character and the continuations after it. The units 0016 0017 0017
      // give 3, and so do 0016 FEFF 0017, since a FEFF is taken in when a continuation follows it.
      // i ends on the last of them, so the caller's loop resumes after the table.
      std::uint32_t count = 1;
      while (i + 1 < len) {
        const char16_t next = run.text[static_cast<std::size_t>(i + 1)];
        if (next == 0x0017 ||
            (next == 0xFEFF && i + 2 < len && run.text[static_cast<std::size_t>(i + 2)] == 0x0017)) {
          count += 1;
          i += 1;
        } else {
          break;
        }
      }
      const auto n = static_cast<std::uint32_t>(m_DocInfo->InsertTable(Position(run, i), count, table.GetUID()));
      AddHolder(folder, n, kHolderTable);
      m_TableMet = true;
      run.runStart = i + 1;
      // p still names the table's first unit while i is on its last, so the link's end is tested
      // at the moved position. If the link ends there, control goes on to the next step; runStart
      // is already past the table, so no text is pending.
      if (!(!items.empty() && linkEndsAt(run.pos + i))) return;
    } else if (!linkEndsAt(p)) {
      // 9. Not a table of its own: the character stays in the text.
      return;
    }
  }

  const char16_t* name = nullptr;
  const char16_t* data = nullptr;
  std::uint8_t flag = 0;
  // Read again because a table may have moved i since c was taken.
  const char16_t ci = run.text[static_cast<std::size_t>(i)];

  // 10. The end of a hyperlink source.
  if (linkEndsAt(run.pos + i)) {
    if (ci == 0x0016) {
      WritePending(folder, run, i);
    } else if (ci == 0xFEFF) {
      WritePending(folder, run, i);
      AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderObject);
    } else if (ci == 0xFFFC) {
      WritePending(folder, run, i);
      AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderPicture);
    } else if (LookupSpecialChar(ci, &name, &data, &flag)) {
      WritePending(folder, run, i);
      AddSpecial(folder, run, i, name, data, flag);
    } else {
      // An ordinary last unit is part of the link's text, so the stretch runs to i + 1: with
      // runStart 0 and i 4, five units are written before the end point.
      WritePending(folder, run, i + 1);
    }
    AddLinkEnd(folder, run, i);
    run.runStart = i + 1;
    return;
  }

  // 11. A marker anchor: an index mark, an endnote boundary or an object.
  if (c == 0xFEFF) {
    if (!claimed) {
      std::uint32_t kind = kHolderSpecObject;
      if (endnoteStory) {
        // In the endnote story the unclaimed markers alternate: with the flag at 0 one is written
        // as kHolderEndnoteEnd and sets it to 1, the next as kHolderEndnoteStart and sets it back
        // to 0. The flag belongs to the document info and is not reset per paragraph, so the
        // alternation carries on from one paragraph to the next.
        if (m_DocInfo->m_FirstRun == 0) {
          m_DocInfo->m_FirstRun = 1;
          kind = kHolderEndnoteEnd;
        } else {
          m_DocInfo->m_FirstRun = 0;
          kind = kHolderEndnoteStart;
        }
      }
      WritePending(folder, run, i);
      AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kind);
      run.runStart = i + 1;
      return;
    }
    UID mark = kInvalidUID;
    if (!HasOwnedItemOfClass(items, kClass_IndexMark.Get())) {
      // If this marker has just opened a link, the opening point already stands for it and a
      // placeholder would be a second item for the same unit.
      if (!openingWritten) {
        WritePending(folder, run, i);
        AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))),
                  kHolderSpecObject);
      }
      run.runStart = i + 1;
      return;
    }
    GetOwnedItemUIDOfClass(mark, items, kClass_IndexMark.Get());
    WritePending(folder, run, i);
    if (mark != kInvalidUID) {
      const std::uint32_t n = NextPoolNumber(m_DocInfo);
      IndexTopicLevels levels;
      InterfacePtr<IIndexMark> indexMark(db, mark, kIID_IndexMark);
      if (indexMark) indexMark->GetTopicLevels(levels, 0, 0);
      // The host's count is not bounded by the buffer's four levels.
      if (levels.count > IndexTopicLevels::kMaxLevels) levels.count = IndexTopicLevels::kMaxLevels;
      m_DocInfo->InsertMarker(Position(run, i), n, mark, kHolderIndex);
      AddHolder(folder, n, kHolderIndex);
      // The set holds a pointer to the local levels, so it must be written before this block ends.
      // Index stories have paragraph processors of their own and do not enter this walk, so no
      // state guard is made here.
      QDX_IndexXrefStoriesSet_Impl set(m_DocInfo, n, &levels);
      WritePoolItem(m_DocInfo, set, n);
    }
    run.runStart = i + 1;
    return;
  }

  // 12. An inline object nothing claims.
  if (c == 0xFFFC) {
    // Unlike the claimed case above, this does not set m_InlineObjectMet, so the object does not
    // raise the paragraph's height in GetCoord.
    WritePending(folder, run, i);
    AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderPicture);
    run.runStart = i + 1;
    return;
  }

  // 13. An endnote's own marker, numbered by the object counter.
  if (c == 0x0004 && endnoteStory) {
    WritePending(folder, run, i);
    AddHolder(folder, static_cast<std::uint32_t>(m_DocInfo->InsertObject(Position(run, i))), kHolderEndnote,
              QDX_NumberSpace::kObjects);
    run.runStart = i + 1;
    return;
  }

  // 14. A special character.
  if (LookupSpecialChar(c, &name, &data, &flag)) {
    WritePending(folder, run, i);
    AddSpecial(folder, run, i, name, data, flag);
    run.runStart = i + 1;
  }
}

// Puts two asterisks in front of a table that begins a footnote, so that the note starts with
// text. This edits the document being walked; a successful edit is recorded with its model,
// position and length, and if there is no table at the start or the command fails nothing changes.
void QDX_ParagraphProcessor::InsertMarkBeforeTable(IFootnote* footnote) {
  const TextIndex t = footnote->GetTextStart(0);
  if (t < 0) return;
  auto ownedItems = StrandOf<IStrand>(m_TextModel, kClass_OwnedItemStrand);
  K2Vector<OwnedItemData> items;
  if (ownedItems) ownedItems->CollectOwnedItems(t, 1, &items);
  if (!HasOwnedItemOfClass(items, kClass_TableAnchor.Get())) return;
  InterfacePtr<ITextModelCmds> commands(m_TextModel, kIID_TextModelCmds);
  if (!commands) return;
  InterfacePtr<ICommand> insert(commands->InsertCmd(t, std::make_shared<WideString>(u"**"), 0));
  if (insert && CmdUtils::ProcessCommand(insert.get()) == kSuccess) {
    m_DocInfo->m_InsertedTexts.push_back(QDX_InsertedText{GetUIDRef(m_TextModel), t, 2});
    // Positions behind the insertion have moved by 2, so a link that began 5 units after it now
    // begins at 7; the remembered ranges have to be found anew.
    m_DocInfo->m_HyperlinkRanges.Forget();
  }
}

// Writes the style reference, then the runs, then the attributes. The loop also leaves maxima,
// indent, alignment and drop cap in the document info, and GetCoord reads several of these at the
// end.
void QDX_ParagraphProcessor::Process(QDX_OutFolder& folder) {
  IAttributeStrand* const charStyles = m_Queries.charStyles.get();
  IComposeScanner* const scanner = m_Queries.scanner.get();
  if (!charStyles || !scanner) return;

  const std::uint32_t styleRef = StyleRef(m_DocInfo, m_ParaStyle);
  WriteStyleRef(folder, styleRef, qdx_nodes::kStyleRef);

  QDX_AttrsBundleProcessor attrs;
  attrs.m_DocInfo = m_DocInfo;
  attrs.m_Attributes = m_ParaOverrides;
  attrs.m_IsParagraph = true;
  if (auto it = m_DocInfo->m_ParaStyles.find(styleRef); it != m_DocInfo->m_ParaStyles.end())
    attrs.m_ParaStyleListType = it->second.m_Standard.m_Slots[14];

  // Maxima are taken over one paragraph, so they start from 0 here; GetCoord later shifts the
  // paragraph's position by m_RunAttrMax.
  m_DocInfo->m_RunMax = 0;
  m_DocInfo->m_RunAttrMax = 0;
  m_DocInfo->m_UniqueID = -1;

  IStrand* const ownedItems = m_Queries.ownedItems.get();
  if (!ownedItems) return;
  IAttributeStrand* const paraStyles = m_Queries.paraStyles.get();

  ClearObjectMaps();
  m_DocInfo->m_RunExtended = 0;
  IDataBase* db = m_Queries.db;
  m_DataBase = db;
  m_EndnoteStory = m_Queries.endnoteStory;
  const UIDRef& modelRef = m_Queries.modelRef;
  IHyperlinkUtils* const hyperlinks = m_Queries.hyperlinks.get();
  const bool measures = m_TableNumber != -1;
  const ICharPositionUtils* const positions = m_Queries.positions.get();
  IConditionalTextUtils* const conditions = m_Queries.conditions.get();

  std::int32_t styleRunNumber = 0;
  TextIndex pos = m_ParaStart;
  while (pos < m_ParaEnd) {
    StyleRun run;
    run.pos = pos;
    run.styleRef = styleRef;
    // Counts passes of this loop, so a scanner run cut at a link or a break gets several numbers.
    run.number = styleRunNumber++;
    std::int32_t len = 0;
    bool lengthened = false;

    TextIterator chunk;
    IDrawingStyle* rawStyle = nullptr;
    scanner->QueryDataAt(&chunk, pos, &rawStyle, &len);
    InterfacePtr<IDrawingStyle> style(rawStyle);
    // The run's paragraph settings, asked once for the cut, the nested style
    // and the break after the run; a style without settings reads as no break.
    InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
    // The chunk and count as given, before the cuts below.
    const TextIterator runChunk = chunk;
    const std::int32_t runCount = len;
    if (len > 1 && settings && settings->GetBreakKind() == kBreakColumn) len = 1;

    // A hyperlink source cuts the run at its start and at its end.
    // Asked only where a source of this story may be (hyperlink_ranges.h).
    if (hyperlinks) {
      QDX_HyperlinkRanges& ranges = m_DocInfo->m_HyperlinkRanges;
      // The search resumes one unit further on when no source can be read at a position, and stops
      // at the first that can. A run thus knows at most one link, which suffices because it is cut
      // at that link's edges.
      for (TextIndex idx = ranges.FirstCovered(modelRef.GetDataBase(), modelRef.GetUID(), pos, pos + len); idx >= 0;
           idx = ranges.FirstCovered(modelRef.GetDataBase(), modelRef.GetUID(), idx + 1, pos + len)) {
        TextIndex a = 0, b = 0;
        InterfacePtr<IHyperlinkSource> source(hyperlinks->QuerySourceAt(m_TextModel, idx, &a, &b));
        if (!source) continue;
        const UID uid = source->GetUID();
        if (uid != kInvalidUID) {
          // The name is fetched once for each source, however many runs the link is spread over.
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
        // With pos 100, len 20 and a link from 105 to 112, this pass is cut to 5 units. The next
        // starts at 105 and is cut to 7, and the one after starts at 112, so the link has its
        // edges on run edges.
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
    const UID nestedUID = NestedStyle(settings.get(), charUID, pos);
    run.charStyle = InterfacePtr<IStyle>(db, charUID, kIID_Style);
    run.nestedStyle = InterfacePtr<IStyle>(db, nestedUID, kIID_Style);
    run.overrides = charStyles->GetLocalOverrides(pos);
    // Without a character style the paragraph's style is used. The overrides are replaced with it,
    // so that both come from the same strand.
    if (!run.charStyle && paraStyles) {
      run.charStyle = InterfacePtr<IStyle>(db, paraStyles->GetStyleUID(pos), kIID_Style);
      run.overrides = paraStyles->GetLocalOverrides(pos);
    }

    if (len <= 0) break;
    // The scanner's run may reach into the next paragraph; this paragraph must stop at its own
    // end.
    if (len >= m_ParaEnd - pos) len = m_ParaEnd - pos;

    // Characters outside the Basic Multilingual Plane: the run is lengthened
    // by a unit, as the import counts it, but never past the paragraph (in a
    // cell that unit would be the next paragraph's or cell's, written twice).
    std::u16string units;
    {
      TextIterator again = runChunk;
      units = Units(again, runCount);
      if (units.empty()) break;
      if (HoldsPair(units)) {
        // In a cell a run whose chunk holds a pair takes one more unit whenever the paragraph has
        // one left. Outside, m_RunExtended lets this happen once, until an unlengthened run with a
        // column break clears it, or the next paragraph does.
        if (m_TableNumber != -1) {
          if (pos + len < m_ParaEnd) {
            len += 1;
            lengthened = true;
            m_DocInfo->m_RunExtended = 1;
          }
        } else if (m_DocInfo->m_RunExtended == 0) {
          const std::size_t last = static_cast<std::size_t>(len - 1);
          // True when the run stops in the middle of a pair: for D83D DE00 cut to a length of 1,
          // the last unit is the high half, and lengthening takes in the low one.
          const bool highLast = last < units.size() && IsHigh(units[last]);
          if (highLast || m_DocInfo->m_ThreadKind == 1 || m_DocInfo->m_ThreadKind == 3) {
            if (pos + len < m_ParaEnd) len += 1;
            lengthened = true;
            m_DocInfo->m_RunExtended = 1;
          }
        }
      }
    }

    // The run's units are the chunk's first ones unless lengthened past it.
    if (len <= runCount) {
      units.resize(std::min(units.size(), static_cast<std::size_t>(len)));
      run.text = std::move(units);
    } else {
      run.text = Units(chunk, len);
    }
    if (run.text.empty()) break;

    // The conditions of the run itself, not of the rest of the paragraph.
    m_DocInfo->m_Conditions.clear();
    if (conditions) conditions->GetAppliedConditions(m_DocInfo->m_Conditions, modelRef, pos, pos + len, nullptr);

    // A run without a style or overrides writes no text, but the walk still moves past it.
    if (run.charStyle && run.overrides) {
      run.runStart = 0;
      // The chunk may end before a lengthened run does.
      const auto count = static_cast<std::int32_t>(std::min<std::size_t>(run.text.size(), static_cast<std::size_t>(len)));
      std::int32_t i = 0;
      CollectRunItems(ownedItems, pos, pos + count);
      // Nothing is handed out before this position, until Classify (which
      // may insert text and move what follows) or HasItemAt says otherwise.
      TextIndex itemFree = ItemFreeUntil();
      for (; i < count; ++i) {
        if (measures) MeasureCharacter(positions, i, pos + i);
        // Most units are plain text that no step of Classify takes.
        if (!run.hyperlinkFound && IsPlainUnit(run.text[static_cast<std::size_t>(i)])) {
          if (pos + i < itemFree) continue;
          const bool held = HasItemAt(ownedItems, pos + i);
          itemFree = ItemFreeUntil();
          if (!held) continue;
        }
        Classify(folder, run, i, ownedItems);
        // Refreshed because Classify may have moved i past a table or inserted text, and the old
        // limit would then let an item be passed over.
        itemFree = ItemFreeUntil();
      }
      // What is left is flushed, except a paragraph end standing alone: "abc" with its paragraph
      // end is written as four units, the paragraph end by itself as none.
      const std::int32_t rest = i - run.runStart;
      if (rest > 0 && !(rest == 1 && run.text[static_cast<std::size_t>(run.runStart)] == u'\r'))
        WritePending(folder, run, i);
    }

    // The break that follows the run, and the paragraph settings it carries.
    if (settings) {
      // Set anew after each style run, so GetCoord sees the settings of the last run that had any.
      const std::int32_t kind = settings->GetBreakKind();
      double indent = settings->GetFirstLineIndent();
      // A hanging first line is measured from the left indent: -12 with a left indent of 18 gives
      // 6. An indent of 0 or more is taken as it is.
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
        // The break is a run of its own after the text, with its name and no units behind it.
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
    // With pos 100 and a lengthened run of 2 units that also wrote a break, len is 1 and the sum
    // comes back to 100. The two units already written are then skipped and the walk goes on at
    // 102; otherwise it would repeat them without end.
    if (next <= pos) next = pos + std::max<std::int32_t>(1, static_cast<std::int32_t>(run.text.size()));
    pos = next;
  }

  // Must come before GetCoord, which takes m_Width as the width of a centred paragraph of several
  // lines in a cell. Drop caps of two or more lines are left out because MeasureCharacter closes
  // no lines for them.
  if (m_LargestLine > 0 && m_DocInfo->m_DropCapLines < 2) m_Width = m_LargestLine;
  m_DocInfo->NextItemNumber();
  // The result is not needed: a paragraph without a composed position has been given the last
  // computed page, place and size, and its attributes are written all the same.
  GetCoord(*this, m_InlineObjectMet, m_InlineExtent, m_ObjectOffsets, attrs.m_Position);
  // A table's height is not the paragraph's.
  if (m_TableMet) attrs.m_Position.m_Values[1] -= attrs.m_Position.m_Values[3];
  folder.ProcessBundle(attrs, QDX_Attr_Out(), qdx_nodes::kAttrs, 0);
}
