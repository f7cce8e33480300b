#include "import/engine/text_run_stepping.h"

#include <algorithm>
#include <limits>

#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/text/compose_scanner.h"
#include "host/text/strands.h"
#include "host/text/text_model.h"
#include "host/values/pm_string.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_paragraph_processor_in.h"
#include "import/engine/text_replacement.h"
#include "import/engine/unit_scan.h"

using namespace std::string_view_literals;

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The run of equal attributes at `at`: its units, at most `limit` of them,
// read from the scanner's chunk into the record's seen units (one look-up,
// one copy into room kept from the reads before). What was seen before is
// forgotten first.
void ReadRunAt(RunRecord& r, std::int32_t at, std::int32_t limit) {
  r.m_SeenAt = -1;
  r.m_SeenUnits.clear();
  r.m_SeenCount = 0;
  IComposeScanner* scanner = r.Scanner();
  if (!scanner || limit <= 0) return;
  TextIterator chunk;
  std::int32_t len = 0;
  scanner->QueryDataAt(&chunk, at, nullptr, &len);
  // The units in one piece, not one at a time.
  const std::int32_t n = std::min({len, limit, chunk.Remaining()});
  if (n > 0) chunk.AppendToStringAndIncrement(&r.m_SeenUnits, n);
  r.m_SeenCount = r.m_SeenUnits.GetUTF16().size();
}

char16_t First(std::u16string_view units) { return units.empty() ? 0 : units[0]; }

// What the step read at the position, for the deletion that may follow
// (the story then `total` units long).
std::u16string_view Remember(RunRecord& r, bool whole, std::int32_t total) {
  r.m_SeenAt = r.m_CurrPos;
  r.m_SeenTotal = total;
  r.m_SeenWhole = whole;
  return r.Seen();
}

// ReadRunAt(r, m_CurrPos, limit), from what the step before read there when
// nothing was edited since (the story is `total` units long; then only its
// first `limit` units count).
void ReadAtPosition(RunRecord& r, std::int32_t limit, std::int32_t total) {
  if (limit > 0 && r.m_SeenAt == r.m_CurrPos && r.m_SeenTotal == total &&
      (r.m_SeenWhole || r.m_SeenCount >= static_cast<std::size_t>(limit))) {
    r.m_SeenCount = std::min(r.m_SeenCount, static_cast<std::size_t>(limit));
    return;
  }
  ReadRunAt(r, r.m_CurrPos, limit);
}

bool Holds(const K2Vector<OwnedItemData>& items, ClassID cls) {
  return std::any_of(items.begin(), items.end(), [&](const OwnedItemData& d) { return d.fClassID == cls; });
}

}  // namespace

char16_t UnitAt(IComposeScanner* scanner, std::int32_t at) {
  if (!scanner) return 0;
  TextIterator chunk;
  std::int32_t len = 0;
  scanner->QueryDataAt(&chunk, at, nullptr, &len);
  return len > 0 && !chunk.IsEnd() ? *chunk : 0;
}

char16_t UnitAt(ITextModel* model, std::int32_t at) {
  InterfacePtr<IComposeScanner> scanner(model, kIID_ComposeScanner);
  return UnitAt(scanner.get(), at);
}

char16_t UnitAt(const RunRecord& r, std::int32_t at) { return UnitAt(r.Scanner(), at); }

std::int32_t NextTRFromSource(QDX_ParagraphProcessor& p) {
  RunRecord& r = p.Record();
  r.m_InnerReturn = false;
  // Table continuations are never a run of their own; bounded by the
  // paragraph, never past it.
  // The whole run of equal attributes at the position, read once: its first
  // unit answers the checks below.
  ReadRunAt(r, r.m_CurrPos, std::numeric_limits<std::int32_t>::max());
  while (r.m_CurrPos < r.m_ParaEnd && First(r.Seen()) == 0x0017) {
    ++r.m_CurrPos;
    ReadRunAt(r, r.m_CurrPos, std::numeric_limits<std::int32_t>::max());
  }
  if (r.m_CurrPos >= r.m_ParaEnd) {
    r.m_PosTREnd = r.m_CurrPos;
    return 0;
  }
  const std::u16string_view chunk = Remember(r, true, r.Total());
  // A return before the paragraph's last unit is the column break of a
  // joined paragraph: a run of one unit, which stays.
  if (r.m_CurrPos < r.m_ParaEnd - 1 && First(chunk) == u'\r') {
    r.m_InnerReturn = true;
    r.m_PosTREnd = r.m_CurrPos + 1;
    return 1;
  }
  // The run (m units) and the part of it in the paragraph (n units), up to a return.
  const auto m = static_cast<std::int32_t>(chunk.size());
  std::int32_t n = std::min(m, r.m_ParaEnd - r.m_CurrPos);
  // The return and the high surrogates before it looked for in one pass.
  bool high = false;
  if (n > 0) {
    const StopScan scan = FirstStopHolding(chunk.substr(0, static_cast<std::size_t>(n)), u'\r', 0xD800, 0xDBFF);
    n = static_cast<std::int32_t>(scan.stop);
    high = scan.holds;
  }
  // A run never ends between the two units of a pair: it takes the low
  // unit when the chunk holds it inside the paragraph, never more (its high
  // unit was passed already).
  if (n > 0 && n < m && IsHigh(chunk[static_cast<std::size_t>(n - 1)]) && r.m_CurrPos + n < r.m_ParaEnd) ++n;
  if (n > 0 && high) r.m_SurrogateSeen = true;
  r.m_PosTREnd = r.m_CurrPos + n;
  return n;
}

QDX_RunFromQDX NextTRFromQDX(QDX_ParagraphProcessor& p, QDX_InFolder& paragraph, std::int32_t mode) {
  QDX_DocumentInfo& context = *p.Record().m_Context;
  QDX_RunFromQDX out;
  if (!context.m_PendingRunKinds.empty()) {
    const std::int32_t front = context.m_PendingRunKinds.front();
    out.exists = true;
    if (front != 5) p.Record().m_AfterCharacter = true;
    switch (front) {
      case 1: out.objectQDX = true; out.length = 1; return out;
      case 2:
        out.tableQDX = true;
        out.length = context.m_PendingTableSizes.empty() ? 0 : context.m_PendingTableSizes.front();
        return out;
      case 4: out.bookmarkQDX = true; out.length = 1; return out;
      case 5: break;
      case 6: out.xrefQDX = true; out.length = 1; return out;
      default: out.hyperlinkQDX = true; return out;
    }
  }
  out = QDX_RunFromQDX();
  ++p.m_NumberTextRun;
  QDX_TextRunProcessor run(&context, &p.Record(), mode, p.Story());
  if (!paragraph.ProcessSubFolder(run, "TextRun[]/", static_cast<std::uint32_t>(p.m_NumberTextRun))) return out;
  out.exists = true;
  out.length = run.RunLength();
  out.objectQDX = run.Kind() == kRunObject || run.Kind() == kRunTextAnchor;
  out.tableQDX = run.Kind() == kRunTable;
  out.hyperlinkQDX = run.Kind() == kRunHyperlink;
  out.bookmarkQDX = run.Kind() == kRunBookmarkStart;
  out.xrefQDX = run.Kind() == kRunXRef;
  out.folderID = run.FolderID();
  out.footnote = run.Marker() == u"footnote"sv;
  out.returns = run.Returns();
  p.Record().m_ReturnsRead += out.returns;
  p.Record().m_TRStart = p.Record().m_CurrPos;
  if (run.Kind() == kRunComment) {
    ++p.m_NumberTextRun;
    QDX_TextRunProcessor second(&context, &p.Record(), mode, p.Story());
    paragraph.ProcessSubFolder(second, "TextRun[]/", static_cast<std::uint32_t>(p.m_NumberTextRun));
    out.length = 1;
  }
  return out;
}

QDX_SourceObject HasTextRunGotObjectOrTable(QDX_DocumentInfo& context, std::int32_t story, std::int32_t paragraph,
                                            std::int32_t textRun, std::int32_t tableID, RunRecord& record) {
  if (context.Version() >= 12) return RealHasTextRunGotObjectOrTable(context, record);
  QDX_SourceObject out;
  if (context.Version() < 7) return out;  // the oldest position lists are not read
  auto& all = context.m_AllObjects;
  auto front = all.begin();
  while (front != all.end() && static_cast<std::int32_t>((*front)[0]) < story) ++front;
  all.erase(all.begin(), front);
  if (all.empty()) return out;
  const auto& f = all.front();
  if (static_cast<std::int32_t>(f[0]) != story || static_cast<std::int32_t>(f[1]) != paragraph ||
      static_cast<std::int32_t>(f[2]) != textRun || static_cast<std::int32_t>(f[4]) != tableID)
    return out;
  (f[5] == 1 ? out.table : out.object) = true;
  out.offset = static_cast<std::int32_t>(f[3]);
  all.erase(all.begin());
  return out;
}

QDX_SourceObject RealHasTextRunGotObjectOrTable(QDX_DocumentInfo& context, RunRecord& r) {
  QDX_SourceObject out;
  context.m_VariableDeleted = 0;
  IStrand* owned = r.OwnedItems();
  if (!owned) return out;
  if (r.m_PendingObjects > 0) {
    r.m_PendingObjects = 0;
    out.object = true;
    out.offset = 0;
    return out;
  }
  // The reads below edit nothing.
  const std::int32_t total = r.Total();
  ReadAtPosition(r, r.m_ParaEnd - r.m_CurrPos, total);
  while (r.m_CurrPos < r.m_ParaEnd && First(r.Seen()) == 0x0017) {
    ++r.m_CurrPos;
    ReadRunAt(r, r.m_CurrPos, r.m_ParaEnd - r.m_CurrPos);
  }
  const std::u16string_view t = Remember(r, false, total);
  const bool endnoteStory = GetClass(r.m_TextModel) == kClass_EndnoteStory;
  // The run's items in one look-up (they come in text order), each unit's
  // taken from them as the scan passes it.
  K2Vector<OwnedItemData> inRun;
  owned->CollectOwnedItems(r.m_CurrPos, static_cast<std::int32_t>(t.size()), &inRun);
  std::size_t next = 0;
  K2Vector<OwnedItemData> items;
  // Units of the paragraph that cannot end the scan or hold anything are
  // passed in a tight loop up to the next item: every unit the checks
  // below look at is below U+0020 or from U+FEFF on.
  const std::size_t inPara =
      r.m_ParaEnd > r.m_CurrPos ? std::min(t.size(), static_cast<std::size_t>(r.m_ParaEnd - r.m_CurrPos)) : 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::size_t plainTo =
        next < inRun.size() && inRun[next].fAt >= r.m_CurrPos
            ? std::min(inPara, static_cast<std::size_t>(inRun[next].fAt - r.m_CurrPos))
            : next < inRun.size() ? i : inPara;
    // Plain units up to the next item are few: a block scan measured no gain.
    while (i < plainTo && t[i] >= 0x0020 && t[i] < 0xFEFF) ++i;
    if (i == t.size()) break;
    const std::int32_t x = r.m_CurrPos + static_cast<std::int32_t>(i);
    const char16_t c = t[i];
    if (x >= r.m_ParaEnd || c == u'\r' || c == 0x0017) return out;
    while (next < inRun.size() && inRun[next].fAt < x) ++next;
    // A plain unit with no item on it: nothing below can hold.
    if ((next == inRun.size() || inRun[next].fAt != x) && c != 0x0016 && c != 0xFFFC && c != 0xFEFF && c != 0x0004)
      continue;
    items.clear();
    for (; next < inRun.size() && inRun[next].fAt == x; ++next) items.push_back(inRun[next]);
    const auto at = static_cast<std::int32_t>(i);
    if (c == 0x0016 && Holds(items, kClass_TableAnchor)) {
      out.table = true;
      out.offset = at;
      return out;
    }
    // Every other object in text stays in the document: inline objects,
    // destination markers, notes, variable instances, index marks and
    // markers nothing claims.
    const bool object = c == 0xFFFC || (!items.empty() && !Holds(items, kClass_TableAnchor)) ||
                        (c == 0xFEFF && !context.m_DeleteSpecObject) || (c == 0x0004 && endnoteStory);
    if (object) {
      out.object = true;
      out.bookmark = context.Version() >= 14 && Holds(items, kClass_HyperlinkTextDestinationMarker) &&
                     !context.m_Bookmarks.empty();
      out.offset = at;
      return out;
    }
  }
  return out;
}

std::int32_t FindSizeTable(QDX_DocumentInfo& context, std::int32_t t) {
  auto it = context.m_TableInfo.find(static_cast<std::uint32_t>(t));
  return it == context.m_TableInfo.end() ? 0 : it->second.m_First;
}

std::int32_t TableUnitsAt(RunRecord& r, std::int32_t at) {
  if (UnitAt(r, at) != 0x0016) return 0;
  std::int32_t n = 1;
  for (;;) {
    const char16_t next = UnitAt(r, at + n);
    if (next == 0x0017) {
      ++n;
    } else if (next == 0xFEFF && UnitAt(r, at + n + 1) == 0x0017) {
      n += 2;
    } else {
      break;
    }
  }
  return n;
}
