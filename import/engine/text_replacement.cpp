#include "import/engine/text_replacement.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/core/command.h"
#include "host/core/interface_ptr.h"
#include "host/text/compose_scanner.h"
#include "host/text/drawing_style.h"
#include "host/text/strands.h"
#include "host/core/class_ids.h"
#include "host/text/text_model.h"
#include "host/text/text_model_cmds.h"
#include "host/text/track_changes.h"
#include "import/engine/qdx_document_info.h"
#include "import/engine/qdx_paragraph_processor_in.h"
#include "import/engine/text_run_stepping.h"
#include "import/engine/unit_scan.h"
#include "import/reader/qdx_in_records.h"

using namespace std::string_view_literals;

namespace {

constexpr std::uint32_t kChunkUnits = 1022;
// A special-character bundle's text is written in chunks of 1023.
constexpr std::size_t kSpecialChunkUnits = 1023;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool WriteText(RunRecord& r, std::int32_t oldSize, std::u16string_view source, std::int32_t newSize,
               bool keepSpecObjects);

// Writes `text` at the record's position in chunks of at most `chunk` units,
// the first replacing `oldSize` units (0 afterwards); a pair is never cut
// between two chunks. Gives the units written, up to a chunk that failed.
std::int32_t WriteInChunks(RunRecord& r, std::u16string_view text, std::size_t chunk, std::int32_t& oldSize,
                           bool deleteSpecObject) {
  std::int32_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t len = std::min<std::size_t>(chunk, text.size() - at);
    if (len > 1 && at + len < text.size() && IsHigh(text[at + len - 1])) --len;
    const std::int32_t before = r.m_CurrPos;
    // Each chunk written from where it stands, not copied to m_Text first.
    const bool ok = WriteText(r, oldSize, text.substr(at, len), static_cast<std::int32_t>(len), deleteSpecObject);
    oldSize = 0;
    if (!ok) break;
    count += r.m_CurrPos - before;
    at += len;
  }
  r.m_Text.clear();
  return count;
}

bool IsProtected(char16_t c, bool keepSpecObjects) {
  // Every unit between them is plain: one comparison for nearly all.
  if (c > 0x0017 && c < 0xFEFF) return false;
  return c == 0x0016 || c == 0x0017 || (c == 0xFEFF && !keepSpecObjects);
}

// n units of the story from `at` (fewer at its end) into out.
void UnitsAt(IComposeScanner* scanner, std::int32_t at, std::int32_t n, std::u16string& out) {
  out.clear();
  if (!scanner) return;
  while (static_cast<std::int32_t>(out.size()) < n) {
    TextIterator chunk;
    std::int32_t len = 0;
    scanner->QueryDataAt(&chunk, at + static_cast<std::int32_t>(out.size()), nullptr, &len);
    // Straight from the chunk: no string of the piece between.
    const std::size_t was = out.size();
    for (std::int32_t k = std::min(len, n - static_cast<std::int32_t>(was)); k > 0 && !chunk.IsEnd(); --k, ++chunk)
      out.push_back(*chunk);
    if (out.size() == was) break;
  }
}

// One edit of the text model, checked as the text operations are: the
// host's error code cleared first, and the edit failed when it or that code
// says so afterwards; the import goes on with a clean one, as after a
// command it runs itself.
template <class Edit>
bool CheckedEdit(Edit edit) {
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  const ErrorCode code = edit();
  const bool ok = code == kSuccess && ErrorUtils::PMGetGlobalErrorCode() == kSuccess;
  ErrorUtils::PMSetGlobalErrorCode(kSuccess);
  return ok;
}

// The edits of one CreateText on the record's story through the text
// model's own edits (the commands they run are the commands interface's:
// the same edits, but the text is read where it stands instead of copied
// into a text the command holds), the story's length read once after each
// edit (the length before an edit is the one read after the edit before it).
class StoryEdits {
 public:
  StoryEdits(const RunRecord& r, std::int32_t total) : m_Record(r), m_Model(r.m_TextModel), m_Total(total) {}
  std::int32_t Total() const { return m_Total; }

  // Deletes n units at `at`; the number the story really lost.
  std::int32_t Delete(std::int32_t at, std::int32_t n) {
    if (n <= 0 || !Cmds()) return 0;
    const std::int32_t before = m_Total;
    CheckedEdit([&] { return m_Model->Delete(at, n); });
    m_Total = m_Model->GetTotalLength();
    return std::max(0, before - m_Total);
  }

  // Text inserted at an index joins the text before it; at the start of a
  // paragraph that may be another thread (the cell before, the story's own
  // text), so there the first unit is replaced by the text and itself, which
  // keeps the unit's thread and runs. Units objects stand on are never replaced.
  bool Insert(std::int32_t at, std::u16string_view text, bool paragraphStart) {
    if (!Cmds()) return false;
    const std::int32_t before = m_Total;
    std::u16string first;
    if (paragraphStart) UnitsAt(m_Record.Scanner(), at, 1, first);
    const bool plain = first.size() == 1 && first[0] != 0x0016 && first[0] != 0x0017 && first[0] != 0xFEFF &&
                       first[0] != 0xFFFC && first[0] != 0x0004 && !IsHigh(first[0]) &&
                       !(first[0] >= 0xDC00 && first[0] <= 0xDFFF);
    // The edit's text in the room the context keeps: no new string an edit.
    WideString& units = m_Record.m_Context->m_EditUnits;
    units.clear();
    units.Append(text);
    if (plain) {
      units.Append(first[0]);
      CheckedEdit([&] { return m_Model->Replace(at, 1, units); });
    } else {
      CheckedEdit([&] { return m_Model->Insert(at, units); });
    }
    m_Total = m_Model->GetTotalLength();
    return m_Total - before == static_cast<std::int32_t>(text.size());
  }

 private:
  // Asked as before, though the edits go through the text model: a story
  // without the commands interface is not edited.
  ITextModelCmds* Cmds() const { return m_Record.Cmds(); }

  const RunRecord& m_Record;
  ITextModel* m_Model;
  std::int32_t m_Total;
};

UID ParagraphStyleAt(ITextModel* model, std::int32_t at) {
  auto styles = InterfacePtr<IAttributeStrand>::Adopt(
      static_cast<IAttributeStrand*>(model->QueryStrand(kClass_ParagraphAttrStrand, kIID_AttributeStrand)));
  return styles ? styles->GetStyleUID(at) : kInvalidUID;
}

// The break kind of the style run at `at`; 0 without one. With `unit`, the
// unit at `at` too (0 past the text's end), from the same look-up.
std::int32_t BreakKindAt(IComposeScanner* scanner, std::int32_t at, char16_t* unit = nullptr) {
  if (unit) *unit = 0;
  if (!scanner) return 0;
  TextIterator chunk;
  IDrawingStyle* raw = nullptr;
  std::int32_t len = 0;
  // The text is copied only when its unit is asked for.
  scanner->QueryDataAt(unit ? &chunk : nullptr, at, &raw, &len);
  InterfacePtr<IDrawingStyle> style(raw);
  if (unit && len > 0 && !chunk.IsEnd()) *unit = *chunk;
  InterfacePtr<ICompositionStyle> settings(style.get(), kIID_CompositionStyle);
  return settings && len > 0 ? settings->GetBreakKind() : 0;
}

// What the deletion left in the document, said in the import log when one is open.
void LogKept(QDX_DocumentInfo* context, std::int32_t at, std::int32_t count) {
  if (!context || !context->m_LogFile || count <= 0) return;
  std::fprintf(context->m_LogFile, "<!-- kept %d protected characters at %d -->\n", count, at);
}

}  // namespace

namespace {

// The last paragraph of a story's own text has no return: once its text is
// gone the position is its end, and the container's text still goes there
// (an insertion joins the text before it), or the translation would be lost.
// A paragraph ending in a return is never written past it.
bool InsertsAtStoryEnd(const RunRecord& r, std::int32_t oldSize) {
  return oldSize == 0 && r.m_ParaEnd > r.m_ParaStart && r.m_ParaEnd == r.m_TextModel->GetStoryLength() &&
         UnitAt(r, r.m_ParaEnd - 1) != u'\r';
}

bool WriteText(RunRecord& r, std::int32_t oldSize, std::u16string_view source, std::int32_t newSize,
               bool keepSpecObjects) {
  // The story's length as the record's last edit left it: read once after
  // each edit, not again before the next.
  const std::int32_t totalBefore = r.Total();
  // The units the step just read here, when nothing was edited since.
  const bool seen = oldSize > 0 && r.m_SeenAt == r.m_CurrPos && r.m_SeenCount >= static_cast<std::size_t>(oldSize) &&
                    r.m_SeenTotal == totalBefore;
  r.m_SeenAt = -1;
  // The paragraph's text end, when known, moves with an edit that leaves
  // its last unit alone (all of it before that unit, and the story changed
  // by exactly what was written and removed): no look-up after each edit.
  const bool endKnown = r.m_TextEndFor == r.m_ParaEnd && r.m_TextEndTotal == totalBefore;
  r.m_TextEndFor = -1;
  QDX_DocumentInfo* context = r.m_Context;
  if (!context->m_StoryProcessFlag || !context->m_InSaveAtRange) {
    r.m_Text.clear();
    r.m_CurrPos += oldSize;
    if (endKnown) r.m_TextEndFor = r.m_ParaEnd;  // nothing edited
    return true;
  }
  if (r.m_CurrPos > r.m_ParaEnd || oldSize < 0 || newSize < 0) return false;
  if (r.m_CurrPos == r.m_ParaEnd && !InsertsAtStoryEnd(r, oldSize)) return false;
  const std::int32_t endBefore = r.m_ParaEnd;
  const bool beforeLastUnit = endKnown && static_cast<std::int64_t>(r.m_CurrPos) + oldSize <= endBefore - 1;
  newSize = std::min<std::int32_t>(newSize, static_cast<std::int32_t>(source.size()));
  // The new text as it stands (source may be m_Text: it is emptied only at
  // the end); a copy only when it holds U+001F, which is left out.
  std::u16string_view fresh = source.substr(0, static_cast<std::size_t>(newSize));
  // One pass without a branch finds both a refused unit (U+0016, U+0017)
  // and one that is left out (U+001F), wherever they stand.
  const HoldsBoth care = HoldsUnitsIn(fresh, 0x0016, 0x0017, 0x001F, 0x001F);
  if (care.a) {
    r.m_Text.clear();
    return false;
  }
  const bool dropped = care.b;
  std::u16string without;
  if (dropped) {
    without.assign(fresh);
    without.erase(std::remove(without.begin(), without.end(), u'\u001F'), without.end());
    fresh = without;
  }

  // The paragraph's own "*", known to stand here, is not read again; an edit
  // at or before it makes it unknown.
  const bool star = !seen && oldSize == 1 && r.m_StarAt >= 0 && r.m_StarAt == r.m_CurrPos;
  if (r.m_CurrPos <= r.m_StarAt) r.m_StarAt = -1;
  StoryEdits edits(r, totalBefore);
  // The old text goes, stretch by stretch around the characters that stay
  // (last stretch first, so the earlier offsets hold).
  std::int32_t kept = 0;
  std::int32_t removed = 0;
  if (oldSize > 0) {
    std::u16string read;
    std::u16string_view old;
    if (seen) {
      old = r.Seen().substr(0, static_cast<std::size_t>(oldSize));
    } else if (star) {
      old = u"*";
    } else {
      UnitsAt(r.Scanner(), r.m_CurrPos, oldSize, read);
      old = read;
    }
    const auto n = static_cast<std::int32_t>(old.size());
    std::int32_t end = n;
    // Without a unit that stays the loop below deletes the whole stretch at
    // once; the check first is one pass without a branch for both kinds.
    const HoldsBoth stays = HoldsUnitsIn(old, 0x0016, 0x0017, 0xFEFF, 0xFEFF);
    const bool anyProtected = stays.a || (!keepSpecObjects && stays.b);
    for (std::int32_t i = anyProtected ? n - 1 : -1; i >= -1; --i) {
      if (i >= 0 && !IsProtected(old[static_cast<std::size_t>(i)], keepSpecObjects)) continue;
      const std::int32_t from = i + 1;
      if (end > from) {
        const std::int32_t gone = edits.Delete(r.m_CurrPos + from, end - from);
        removed += gone;
        kept += (end - from) - gone;
      }
      if (i >= 0) ++kept;
      end = i;
    }
    kept += oldSize - n;  // past the story's end: nothing there to delete
    LogKept(context, r.m_CurrPos, kept);
  }
  bool ok = true;
  std::int32_t written = 0;
  if (!fresh.empty()) {
    ok = edits.Insert(r.m_CurrPos, fresh, r.m_CurrPos == r.m_ParaStart);
    if (ok) written = static_cast<std::int32_t>(fresh.size());
  }
  r.m_Text.clear();
  r.m_CurrPos += written + kept;
  r.m_ParaEnd += written - removed;
  const std::int32_t totalAfter = edits.Total();
  r.KnowTotal(totalAfter);
  if (beforeLastUnit && totalAfter - totalBefore == written - removed) {
    r.m_TextEnd += r.m_ParaEnd - endBefore;
    r.m_TextEndFor = r.m_ParaEnd;
    r.m_TextEndTotal = totalAfter;
  }
  return ok && (oldSize == 0 || removed > 0 || kept == oldSize);
}

}  // namespace

bool CreateText(RunRecord& r, std::int32_t oldSize, std::int32_t newSize, bool /*checkParagraph*/,
                bool keepSpecObjects) {
  return WriteText(r, oldSize, r.m_Text, newSize, keepSpecObjects);
}

char16_t SpecialCharFromName(std::u16string_view name, const char16_t* data, std::int32_t& breakKind) {
  struct Row {
    const char16_t* name;
    const char16_t* value;
    char16_t c;
  };
  static const Row kChars[] = {
      {u"tabulator", u"1", u'\u0009'}, {u"tabulator", u"0", u'\u0008'}, {u"section_break", nullptr, u'\u0019'},
      {u"tabulator", u"2", u'\u0007'}, {u"page_number", nullptr, u'\u0018'},
  };
  struct Break {
    const char16_t* name;
    std::int32_t kind;
  };
  static const Break kBreaks[] = {{u"page_break", 3},     {u"column_break", 1},   {u"page_break", 2},
                                  {u"page_odd_break", 4}, {u"page_even_break", 5}};
  breakKind = 0;
  for (const Row& row : kChars) {
    if (name != row.name) continue;
    if (!data || (row.value && std::u16string_view(data) == row.value)) return row.c;
  }
  for (const Break& row : kBreaks) {
    if (name == row.name) {
      breakKind = row.kind;
      return 0;
    }
  }
  return 0;
}

bool QDX_TextStreamProcessor::Process(QDX_InStream& stream) {
  auto* units = QDX_AsValues<unsigned short>(&stream);
  if (!units) return false;
  // The whole run first: only its very last U+000D is the paragraph's own
  // return, which the document keeps. Read into the room the runs before
  // left, and written from there.
  std::u16string& text = m_Context->m_RunUnits;
  text.clear();
  unsigned short buffer[kChunkUnits];
  // A read that gives nothing is the end: the stream only ever gives
  // nothing more after it, so it is not asked again. A short read is
  // followed by one more, which may still find the stream damaged.
  for (;;) {
    const std::uint32_t got = units->Read(buffer, kChunkUnits);
    if (got == 0) break;
    // Copied into the room kept (an append of a range of another type
    // would build a string of it first).
    const std::size_t was = text.size();
    text.resize(was + got);
    std::copy(buffer, buffer + got, text.begin() + static_cast<std::ptrdiff_t>(was));
  }
  if (!text.empty() && text.back() == u'\r') text.pop_back();

  m_Count = WriteInChunks(*m_Record, text, kChunkUnits, m_OldSize, m_Context->m_DeleteSpecObject);
  m_Record->m_FeatureText = PMString();
  return true;
}

bool QDX_AttrsBundleProcessorSpecialChar::Process(QDX_InBundle& bundle) {
  QDX_StringsMap* strings = m_Context->GetStringsMap();
  RunRecord& r = *m_Record;
  // The room the text runs' units are read into: no run is read meanwhile.
  std::u16string& text = m_Context->m_RunUnits;
  text.clear();
  QDX_Attr_InSpecialChar record;
  bool breakSeen = false;
  bool tabSeen = false;
  m_Context->m_BreakStyleUID = -1;
  while (bundle.ReadRecord(record)) {
    const char16_t* name = strings ? strings->GetString(record.m_NameRef) : nullptr;
    const char16_t* data = strings && record.m_DataRef != kQDX_None ? strings->GetString(record.m_DataRef) : nullptr;
    std::int32_t kind = 0;
    const char16_t c = SpecialCharFromName(name ? std::u16string_view(name) : std::u16string_view(), data, kind);
    if (kind != 0) {
      // A break is a property of the paragraph the document already has:
      // it is remembered, never written as a character.
      m_Context->m_ColumnBreakAfterTab = 0;
      r.m_BreakKind = kind;
      r.m_BreakRead = true;
      if (kind != 1 || m_Context->m_ExporterBuild < 227) {
        if (!breakSeen) break;
        continue;
      }
      if (tabSeen) m_Context->m_ColumnBreakAfterTab = 1;
      breakSeen = true;
      m_Context->m_ColumnBreakPending = 1;
      ++m_Context->m_ColumnBreakCount;
      m_Context->m_BreakStyleUID = static_cast<std::int32_t>(ParagraphStyleAt(r.m_TextModel, r.m_TRStart));
      // The export gives every character of a breaking style its break; a
      // break that follows no character is a return of its own.
      if (!r.m_AfterCharacter) ++m_Returns;
      r.m_AfterCharacter = false;
      continue;
    }
    if (c == u'\t') tabSeen = true;
    if (c == 0) continue;
    text.push_back(c);
    r.m_AfterCharacter = true;
  }
  m_Count = WriteInChunks(*m_Record, text, kSpecialChunkUnits, m_OldSize, m_Context->m_DeleteSpecObject);
  return true;
}

namespace {

class PlaceHolderProbe final : public QDX_InBundleProcessor {
 public:
  bool Process(QDX_InBundle& bundle) override {
    QDX_PlaceHolder_Rec_In record;
    if (bundle.ReadRecord(record)) m_FolderID = static_cast<std::int32_t>(record.m_ObjectFolderID);
    return true;
  }
  std::int32_t m_FolderID = -1;
};

class RunAttrsReader final : public QDX_InBundleProcessor {
 public:
  RunAttrsReader(QDX_DocumentInfo& context, RunRecord& record) : m_Context(context), m_Record(record) {}
  bool Process(QDX_InBundle& bundle) override {
    QDX_Attr_In attr;
    while (bundle.ReadRecord(attr)) m_Record.m_Attrs.Set(attr.m_NameRef, attr.m_ValueRef);
    return true;
  }
  // The value text of "marker_type" in the run's attributes; empty when
  // absent. A view: a text held under a reference stays while the map lives.
  std::u16string_view MarkerType() const {
    QDX_StringsMap* strings = m_Context.GetStringsMap();
    if (!strings) return {};
    // Asked for by every run: its reference from the context once it was entered.
    if (!m_Context.m_MarkerTypeAsked) {
      m_Context.m_MarkerTypeRef = strings->AddString(u"marker_type");
      m_Context.m_MarkerTypeAsked = true;
    }
    const std::uint32_t* found = m_Record.m_Attrs.Find(m_Context.m_MarkerTypeRef);
    if (!found) return {};
    const char16_t* value = strings->GetString(*found);
    return value ? std::u16string_view(value) : std::u16string_view();
  }

 private:
  QDX_DocumentInfo& m_Context;
  RunRecord& m_Record;
};

// Text written at the record's position takes the attributes a "*" put in
// there first would give it: a plain insertion inside the paragraph (not at
// its start, where the first unit is replaced instead) of a story that does
// not track changes (a tracked "*" would stay as a deletion). A story
// without the switch is taken as tracked.
bool JoinsTextBefore(RunRecord& r) {
  if (r.m_CurrPos == r.m_ParaStart || !r.m_TextModel) return false;
  // Asked once a paragraph: nothing the import does switches tracking.
  if (r.m_Untracked < 0) {
    InterfacePtr<ITrackChangesSwitch> tracking(r.m_TextModel, kIID_TrackChangesSwitch);
    r.m_Untracked = tracking && !tracking->IsTracking() ? 1 : 0;
  }
  return r.m_Untracked == 1;
}

class Exists final : public QDX_InBundleProcessor {
 public:
  bool Process(QDX_InBundle&) override { return true; }
};

}  // namespace

bool QDX_TextRunProcessor::Process(QDX_InFolder& folder) {
  RunRecord& r = *m_Record;
  m_Context->m_RunConditions.clear();
  r.m_Attrs.clear();
  RunAttrsReader attrs(*m_Context, r);
  const bool hasAttrs = folder.ProcessBundle(attrs, QDX_Attr_In(), "Attrs{}", 0);

  PlaceHolderProbe holder;
  if (ProcessPlaceHolders(folder, holder, "!1:PlaceHolders{}")) {
    m_FolderID = holder.m_FolderID;
    m_Marker = attrs.MarkerType();
    r.m_AfterCharacter = true;
    if (m_Marker == u"table"sv) {
      m_Kind = kRunTable;
      m_RunLen = m_Context->m_PendingTableSizes.empty() ? 0 : m_Context->m_PendingTableSizes.front();
    } else {
      m_Kind = kRunObject;
      m_RunLen = 1;
    }
    return true;
  }
  if (hasAttrs) {
    // Literals of known length: a run without a marker compares nothing.
    const std::u16string_view marker = attrs.MarkerType();
    if (marker == u"hypertext"sv) m_Kind = kRunHyperlink;
    else if (marker == u"XRefResult"sv) m_Kind = kRunXRef;
    else if (marker == u"quillon_comment"sv) m_Kind = kRunComment;
    else if (marker == u"text_anchor"sv) m_Kind = kRunTextAnchor;
  }
  Exists refPoints;
  if (ProcessRefPoints(folder, refPoints, "!1:RefPoints{}")) {
    // Link and bookmark points stand for no text of their own; a text anchor
    // for its destination marker.
    if (m_Kind == kRunText) m_Kind = kRunHyperlink;
    m_RunLen = m_Kind == kRunTextAnchor ? 1 : 0;
    return true;
  }
  // A variable instance stays in the document as the object it is.
  Exists variables;
  if (ProcessTextVariables(folder, variables, "!1:TextVariables{}")) {
    r.m_AfterCharacter = true;
    m_Kind = kRunObject;
    m_RunLen = 1;
    return true;
  }

  // The written text takes the attributes of a "*" put in first. Inside a
  // paragraph of an untracked story that is what a plain insertion gives
  // anyway (it joins the text before it), so the "*" is left out there.
  const std::int32_t saved = r.m_CurrPos;
  bool placeholder = false;
  if (hasAttrs && !JoinsTextBefore(r)) {
    const std::int32_t end = r.m_ParaEnd;
    r.m_Text = u"*";
    CreateText(r, 0, 1, true, false);
    placeholder = r.m_ParaEnd == end + 1;
    if (!placeholder) r.m_CurrPos = saved;
  }
  QDX_TextStreamProcessor text(m_Context, &r, m_Mode);
  if (ProcessUnicodes(folder, text, "!1:Unicodes")) {
    m_RunLen = text.Count();
    if (text.Count() > 0) r.m_AfterCharacter = true;
  } else {
    QDX_AttrsBundleProcessorSpecialChar special(m_Context, &r, m_Mode);
    if (ProcessSpecialChars(folder, special, "!1:SpecialChars{}")) m_RunLen += special.Count();
    m_Returns = special.Returns();
  }
  if (placeholder) {
    const std::int32_t after = r.m_CurrPos;
    const std::int32_t end = r.m_ParaEnd;
    r.m_CurrPos = saved;
    CreateText(r, 1, 0, true, false);
    r.m_CurrPos = after - (r.m_ParaEnd < end ? 1 : 0);
  }
  return true;
}

void SetBreak(QDX_ParagraphProcessor& p) {
  RunRecord& r = p.Record();
  QDX_DocumentInfo& context = *r.m_Context;
  if (context.Version() < 9 || r.m_BreakKind != 0 || r.m_CurrPos >= r.m_ParaEnd) return;
  // Outside the rewritten text nothing is written, so nothing is repaired.
  if (!context.m_StoryProcessFlag || !context.m_InSaveAtRange) return;
  const std::int32_t at = r.m_CurrPos;
  // Only the paragraph's own return is a break to repair. At the text end
  // known for the story as it stands, before the paragraph's end, the unit
  // is that return: its break kind alone is asked for.
  const bool atKnownReturn = r.m_TextEndFor == r.m_ParaEnd && r.m_TextEnd == at && at < r.m_ParaEnd &&
                             r.m_TextEndTotal == r.Total();
  char16_t unit = 0;
  const std::int32_t kind = atKnownReturn ? BreakKindAt(r.Scanner(), at) : BreakKindAt(r.Scanner(), at, &unit);
  if (atKnownReturn) unit = u'\r';
  if (kind == 0 || unit != u'\r') return;
  // The plain return goes in before the break (taking the attributes of the
  // text before it), then the break goes.
  r.m_Text = u"\r";
  if (!CreateText(r, 0, 1, true, false)) {
    r.m_CurrPos = at;
    return;
  }
  const std::int32_t end = r.m_ParaEnd;
  r.m_Text.clear();
  const bool gone = CreateText(r, 1, 0, true, false) && r.m_ParaEnd == end - 1;
  if (!gone) {
    // The break stayed: the return put in goes again.
    r.m_CurrPos = at;
    r.m_Text.clear();
    CreateText(r, 1, 0, true, false);
    r.m_CurrPos = at;
    return;
  }
  r.m_CurrPos = at;
  if (BreakKindAt(r.Scanner(), at) == 0) context.m_BreakReplaced = 1;
}
