#include "host/layout/text_composer.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "host/core/class_ids.h"
#include "host/layout/page_items.h"
#include "host/text/composition_resolver.h"
#include "host/text/story_text.h"

namespace host {

namespace {

constexpr double kEpsilon = 1e-9;
constexpr int kMaxChain = 64;
constexpr char16_t kParagraphMark = u'\r';
constexpr char16_t kSpace = u' ';
constexpr char16_t kObjectCharacter = u'\uFFFC';
constexpr ClassID kClass_PointSize{0x1B03};
constexpr ClassID kClass_Leading{0x1B1B};

struct Metrics {
  double size = kDefaultPointSize;
  double leading = kDefaultPointSize * kAutoLeadingFactor;
};

template <class List>  // an OptionalAttributeList or a run's AttributeListBox
std::optional<double> RealIn(const List& list, ClassID cls) {
  if (!list) return std::nullopt;
  for (const AttributeData& a : *list) {
    if (a.class_id == cls && a.real && std::isfinite(*a.real)) return a.real;
  }
  return std::nullopt;
}

std::optional<double> RealInChain(const DocumentData& data, UID style, ClassID cls) {
  for (int i = 0; i < kMaxChain && style != kInvalidUID; ++i) {
    const StyleRecord* s = data.Get<ParagraphStyleRecord>(style);
    if (!s) s = data.Get<CharacterStyleRecord>(style);
    if (!s) break;
    if (auto v = RealIn(s->attributes, cls)) return v;
    style = s->based_on;
  }
  return std::nullopt;
}

// Character run, character style chain, paragraph run, paragraph style chain.
std::optional<double> RealAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                             TextIndex at, ClassID cls) {
  const std::size_t c = index.CharacterRunAt(at);
  if (c < story.character_runs.size()) {
    if (auto v = RealIn(story.character_runs[c].overrides, cls)) return v;
    if (auto v = RealInChain(data, story.character_runs[c].style, cls)) return v;
  }
  const std::size_t p = index.ParagraphRunAt(at);
  if (p < story.paragraph_runs.size()) {
    if (auto v = RealIn(story.paragraph_runs[p].overrides, cls)) return v;
    if (auto v = RealInChain(data, story.paragraph_runs[p].style, cls)) return v;
  }
  return std::nullopt;
}

Metrics MetricsAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at) {
  Metrics m;
  if (auto size = RealAt(data, story, index, at, kClass_PointSize); size && *size > 0) m.size = *size;
  m.leading = m.size * kAutoLeadingFactor;
  if (auto leading = RealAt(data, story, index, at, kClass_Leading); leading && *leading > 0) m.leading = *leading;
  return m;
}

// What MetricsAt reads at a unit: the character and paragraph runs' override
// lists (by identity) and styles; a missing run is kept apart from an empty one.
using MetricsKey = std::tuple<bool, const AttributeList*, UID, bool, const AttributeList*, UID>;

MetricsKey KeyAt(const StoryRecord& story, const StoryTextIndex& index, TextIndex at) {
  const auto listOf = [](const StyleRunData& run) { return run.overrides ? run.overrides.operator->() : nullptr; };
  const std::size_t c = index.CharacterRunAt(at);
  const std::size_t p = index.ParagraphRunAt(at);
  const bool hasC = c < story.character_runs.size();
  const bool hasP = p < story.paragraph_runs.size();
  return {hasC, hasC ? listOf(story.character_runs[c]) : nullptr, hasC ? story.character_runs[c].style : kInvalidUID,
          hasP, hasP ? listOf(story.paragraph_runs[p]) : nullptr, hasP ? story.paragraph_runs[p].style : kInvalidUID};
}

std::size_t Index(TextIndex at) { return static_cast<std::size_t>(at); }

// Where the line from `start` ends: after a paragraph mark, after the spaces
// that follow the last word that fits, or inside a word wider than the line
// (a line holds at least one unit). `height` gets the largest leading of the
// line's units, found in the same pass.
TextIndex LineEnd(std::u16string_view text, const std::vector<Metrics>& metrics, TextIndex start,
                  TextIndex limit, double width, double& height) {
  double x = 0;
  double h = 0;             // of the units so far
  double breakHeight = 0;  // of the units before lastBreak
  TextIndex lastBreak = start;
  for (TextIndex j = start; j < limit; ++j) {
    const char16_t c = text[Index(j)];
    const Metrics& m = metrics[Index(j)];
    const double advance = m.size / 2;
    if (c == kParagraphMark) {
      height = std::max(h, m.leading);
      return j + 1;
    }
    if (c == kSpace) {
      x += advance;
      h = std::max(h, m.leading);
      lastBreak = j + 1;
      breakHeight = h;
      continue;
    }
    if (j > start && x + advance > width + kEpsilon) {
      height = lastBreak > start ? breakHeight : h;
      return lastBreak > start ? lastBreak : j;
    }
    x += advance;
    h = std::max(h, m.leading);
  }
  height = h;
  return limit;
}

// The text cut where StyleRunAt ends a run, from the start: each piece's
// start and where StyleRunAt from that start ends it (within the text).
struct StylePiece {
  TextIndex start = 0;
  TextIndex end = 0;
};

// Where StyleRunAt's run from `at` ends, within [at + 1, limit]: the piece's
// end when `at` starts one (found when the metrics were), else asked again.
TextIndex StyleEndAt(const StoryRecord& story, const StoryTextIndex& index, const std::vector<StylePiece>& pieces,
                     TextIndex at, TextIndex limit) {
  const auto it = std::lower_bound(pieces.begin(), pieces.end(), at,
                                   [](const StylePiece& p, TextIndex v) { return p.start < v; });
  const TextIndex end = it != pieces.end() && it->start == at ? it->end : StyleRunAt(story, index, at).end;
  return std::clamp(end, at + 1, limit);
}

// Runs of a line: equal drawing style, each object character on its own.
// The line's width and largest point size come from the same pass: the width
// adds the units' advances one by one from the line's start, the runs'
// offsets add whole runs.
void AddRuns(const StoryRecord& story, std::u16string_view text, const StoryTextIndex& index,
             const std::vector<Metrics>& metrics,
             const std::vector<StylePiece>& pieces, ComposedLine& line, std::vector<ComposedRun>& runs) {
  line.first_run = static_cast<std::int32_t>(runs.size());
  const TextIndex end = line.start + line.length;
  double x = 0;
  double lineX = 0;
  double textHeight = 0;
  double width = 0;
  for (TextIndex j = line.start; j < end;) {
    const bool object = text[Index(j)] == kObjectCharacter;
    const TextIndex styleEnd = object ? j + 1 : StyleEndAt(story, index, pieces, j, end);
    ComposedRun run;
    run.start = j;
    run.offset = x;
    double advance = 0;
    double height = 0;
    TextIndex k = j;
    for (; k < styleEnd; ++k) {
      const char16_t unit = text[Index(k)];
      if (k > j && unit == kObjectCharacter) break;  // an object character is a run of its own
      const Metrics& m = metrics[Index(k)];
      const double a = m.size / 2;
      advance += a;
      height = height < m.leading ? m.leading : height;  // std::max by value: kept in a register
      textHeight = textHeight < m.size ? m.size : textHeight;
      lineX += a;
      if (unit != kSpace && unit != kParagraphMark) width = lineX;
    }
    run.length = k - j;
    run.height = height;
    run.object_value = object ? 0 : advance;
    run.unit_advance = metrics[Index(j)].size / 2;
    x += advance;
    runs.push_back(run);
    j = k;
  }
  line.run_count = static_cast<std::int32_t>(runs.size()) - line.first_run;
  line.text_height = textHeight;
  line.width = width;
}

ComposedStory FromExplicit(const StoryRecord& story, const ComposedTextData& explicitData) {
  ComposedStory out;
  out.text_size = story.text.size();
  out.units.resize(story.text.size());
  for (const PlacedUnitData& u : explicitData.units) {
    if (u.at >= 0 && Index(u.at) < out.units.size()) out.units[Index(u.at)] = {PMPoint(u.x, u.y), u.frame};
  }
  for (const ComposedLineData& l : explicitData.lines) {
    const auto firstRun = static_cast<std::int32_t>(out.runs.size());
    TextIndex at = l.start;
    for (const ComposedRunData& r : l.runs) {
      out.runs.push_back({at, r.length, r.height, r.offset, r.object_value});
      at += r.length;
    }
    out.lines.push_back({l.frame, l.start, l.length, firstRun, static_cast<std::int32_t>(out.runs.size()) - firstRun,
                         l.width, l.text_height, l.line_height, l.origin_x, l.origin_y, l.transform});
  }
  return out;
}

bool Inside(TextIndex start, std::int64_t length, std::size_t size) {
  return start >= 0 && length >= 0 && static_cast<std::uint64_t>(start) + static_cast<std::uint64_t>(length) <= size;
}

}  // namespace

std::optional<std::string> ComposedTextProblem(const StoryRecord& story) {
  if (!story.composed) return std::nullopt;
  const std::size_t size = story.text.size();
  TextIndex next = 0;
  for (const PlacedUnitData& u : story.composed->units) {
    if (!Inside(u.at, 1, size)) return "a composed unit outside the text";
    if (u.at < next) return "composed units out of text order";
    if (u.frame < 0) return "a composed unit without a frame";
    next = u.at + 1;
  }
  next = 0;
  for (const ComposedLineData& l : story.composed->lines) {
    if (l.length <= 0 || !Inside(l.start, l.length, size)) return "a composed line outside the text";
    if (l.start < next) return "composed lines overlapping or out of text order";
    if (l.frame < 0) return "a composed line without a frame";
    std::int64_t runs = 0;
    for (const ComposedRunData& r : l.runs) {
      if (r.length <= 0) return "a composed run without text";
      runs += r.length;
    }
    if (runs > l.length) return "composed runs longer than their line";
    next = l.start + l.length;
  }
  return std::nullopt;
}

std::optional<ComposedUnit> ComposedStory::UnitAt(TextIndex at) const {
  if (at < 0 || Index(at) >= text_size) return std::nullopt;
  if (!units.empty()) return units[Index(at)];
  const std::size_t i = LineAt(at);
  if (i >= lines.size()) return ComposedUnit{};  // overset or not composed
  const ComposedLine& line = lines[i];
  // The advances before `at`, added one by one as Composer::Place added them.
  double x = 0;
  for (const ComposedRun& run : RunsOf(line)) {
    const TextIndex end = std::min(run.start + run.length, at);
    for (TextIndex k = run.start; k < end; ++k) x += run.unit_advance;
    if (end == at) break;
  }
  const PMMatrix& m = line.transform;
  const double a = m.A(), b = m.B(), c = m.C(), d = m.D(), tx = m.Tx(), ty = m.Ty();
  const double px = line.origin_x + x;
  const double baseline = -line.origin_y;
  return ComposedUnit{PMPoint(a * px + c * baseline + tx, b * px + d * baseline + ty), line.frame};
}

std::size_t ComposedStory::LineAt(TextIndex at) const {
  const auto it = std::upper_bound(lines.begin(), lines.end(), at,
                                   [](TextIndex p, const ComposedLine& line) { return p < line.start; });
  if (it == lines.begin()) return lines.size();
  const auto& line = *(it - 1);
  return at < line.start + line.length ? static_cast<std::size_t>(it - 1 - lines.begin()) : lines.size();
}

namespace {

// A rectangle text flows into: a frame's inner bounds, or a cell's parcel
// placed in its table's frame; in the inner coordinates of frame `frame`.
struct Box {
  PMRect bounds;
  std::int32_t frame = -1;  // -1: takes no text
  PMMatrix matrix;
};

// A line broken from the text but not yet placed.
struct BrokenLine {
  TextIndex start = 0;
  TextIndex end = 0;
  double indent = 0;  // right of a drop cap
  double height = 0;  // the largest leading
};

// Lays out one story: its own text through its frames, the footnotes
// referenced there below their frame's text, and the cells of the tables
// anchored there in their parcels below the anchor's line.
class Composer {
 public:
  Composer(const DocumentData& data, const StoryRecord& story, ComposedStory& out)
      : m_Data(data), m_Story(story), m_Text(story.text.ToUtf16()), m_Index(story), m_Out(out) {
    const TextIndex size = static_cast<TextIndex>(m_Text.size());
    m_Own = std::clamp<TextIndex>(story.own_length, 0, size);
    m_Out.text_size = m_Text.size();
    m_Metrics.resize(m_Text.size());
    // Runs of equal overrides and styles have equal metrics: each found once.
    std::map<MetricsKey, Metrics> found;
    for (TextIndex at = 0; at < size;) {
      const TextIndex end = std::clamp(StyleRunAt(story, m_Index, at).end, at + 1, size);
      const MetricsKey key = KeyAt(story, m_Index, at);
      auto it = found.find(key);
      if (it == found.end()) it = found.emplace(key, MetricsAt(data, story, m_Index, at)).first;
      std::fill(m_Metrics.begin() + at, m_Metrics.begin() + end, it->second);
      m_Pieces.push_back({at, end});
      at = end;
    }
    for (const ThreadData& t : story.threads) {
      if (t.start >= m_Own && t.length > 0 && static_cast<std::int64_t>(t.start) + t.length <= size)
        m_Threads.emplace(std::make_pair(t.owner, t.key), &t);
    }
    for (const OwnedItemRecord& item : story.owned_items) {
      if (item.at < 0 || item.at >= m_Own) continue;
      if (item.class_id == kClass_FootnoteReference || item.class_id == kClass_TableAnchor) m_Items.push_back(&item);
    }
    std::stable_sort(m_Items.begin(), m_Items.end(),
                     [](const OwnedItemRecord* a, const OwnedItemRecord* b) { return a->at < b->at; });
  }

  void Run() {
    std::vector<Box> frames;
    for (std::size_t f = 0; f < m_Story.frames.size(); ++f) {
      Box box;
      const UID frameUid = m_Story.frames[f];
      if (const FrameRecord* frame = m_Data.Get<FrameRecord>(frameUid)) {
        box.bounds = frame->bounds;
        box.frame = static_cast<std::int32_t>(f);
        box.matrix = InnerToPasteboardOf(m_Data, frameUid).value_or(PMMatrix());
      }
      frames.push_back(box);
    }
    Flow(0, m_Own, frames, true);
    // Lines in text order: the threads' lines after the own text's.
    std::stable_sort(m_Out.lines.begin(), m_Out.lines.end(),
                     [](const ComposedLine& a, const ComposedLine& b) { return a.start < b.start; });
    // Kept until the layout changes: without the room the vectors grew by.
    m_Out.lines.shrink_to_fit();
    m_Out.runs.shrink_to_fit();
  }

 private:
  struct Paragraph {
    std::int32_t line = 0;  // lines placed so far
    std::int32_t dropLines = 0;
    double dropWidth = 0;
  };

  // The drop cap of the paragraph starting at `start`: the lines after its
  // first one, up to its line count, start right of the drop cap's units.
  void StartParagraph(Paragraph& p, TextIndex start, TextIndex limit) const {
    p = Paragraph{};
    const CompositionData c = ResolveComposition(m_Data, m_Story, m_Index, start);
    const std::int32_t chars = c.drop_cap_characters.value_or(0);
    const std::int32_t lines = c.drop_cap_lines.value_or(0);
    if (chars < 1 || lines < 2) return;
    p.dropLines = lines;
    for (TextIndex j = start; j < limit && j - start < chars && m_Text[Index(j)] != kParagraphMark; ++j)
      p.dropWidth += m_Metrics[Index(j)].size / 2;
  }

  // The next line from `at` in a box `width` wide (again after a line that
  // went on to the next box: the same state).
  BrokenLine Break(Paragraph& p, TextIndex from, TextIndex at, TextIndex limit, double width) const {
    if (at == from || m_Text[Index(at - 1)] == kParagraphMark) StartParagraph(p, at, limit);
    BrokenLine line;
    line.start = at;
    line.indent = p.line > 0 && p.line < p.dropLines ? p.dropWidth : 0;
    line.end = LineEnd(m_Text, m_Metrics, at, limit, width - line.indent, line.height);
    return line;
  }

  void Place(const BrokenLine& broken, double left, double baseline, std::int32_t frame, const PMMatrix& matrix) {
    ComposedLine line;
    line.frame = frame;
    line.start = broken.start;
    line.length = broken.end - broken.start;
    line.line_height = broken.height;
    // The units' positions are worked out from the line when asked for
    // (ComposedStory::UnitAt), from the same origin, baseline and advances;
    // its width and largest point size come with its runs.
    line.origin_x = left + broken.indent;
    line.origin_y = -baseline;
    line.transform = matrix;
    AddRuns(m_Story, m_Text, m_Index, m_Metrics, m_Pieces, line, m_Out.runs);
    m_Out.lines.push_back(std::move(line));
  }

  // [from, to) through the boxes in order; what does not fit is overset.
  // For the own text (`objects`) a line fits only with the footnotes its
  // frame holds, its own among them; the tables it anchors follow it.
  void Flow(TextIndex from, TextIndex to, const std::vector<Box>& boxes, bool objects) {
    TextIndex at = from;
    Paragraph paragraph;
    for (const Box& box : boxes) {
      if (at >= to) break;
      if (box.frame < 0) continue;
      const PMRect& bounds = box.bounds;
      double top = bounds.Top();
      double notesHeight = 0;
      std::vector<const ThreadData*> notes;
      while (at < to) {
        const BrokenLine line = Break(paragraph, from, at, to, bounds.Width());
        std::vector<const ThreadData*> lineNotes;
        double lineNotesHeight = 0;
        if (objects) {
          for (const OwnedItemRecord* item : ItemsIn(line.start, line.end)) {
            const ThreadData* note = Thread(item->uid, 0);
            if (item->class_id != kClass_FootnoteReference || !note || m_Placed.count(note)) continue;
            if (std::find(lineNotes.begin(), lineNotes.end(), note) != lineNotes.end()) continue;
            lineNotes.push_back(note);
            lineNotesHeight += NoteHeight(*note, bounds.Width(), box);
          }
        }
        if (top + line.height + notesHeight + lineNotesHeight > bounds.Bottom() + kEpsilon) break;  // next box
        const double baseline = top + line.height;
        Place(line, bounds.Left(), baseline, box.frame, box.matrix);
        ++paragraph.line;
        top = baseline;
        at = line.end;
        for (const ThreadData* note : lineNotes) m_Placed.insert(note);
        notes.insert(notes.end(), lineNotes.begin(), lineNotes.end());
        notesHeight += lineNotesHeight;
        if (objects) {
          for (const OwnedItemRecord* item : ItemsIn(line.start, line.end)) {
            if (item->class_id == kClass_TableAnchor) top += Table(item->uid, bounds.Left(), top, box);
          }
        }
      }
      // The frame's footnotes, in the order of their references, below its text.
      for (const ThreadData* note : notes) top += Block(*note, bounds.Left(), top, bounds.Width(), box, true);
    }
  }

  // A thread composed from `top` down in a box `width` wide and as high as
  // it needs (placed only when `place`); its height.
  double Block(const ThreadData& thread, double left, double top, double width, const Box& box, bool place) {
    const TextIndex from = thread.start;
    const TextIndex to = thread.start + thread.length;
    Paragraph paragraph;
    double y = top;
    for (TextIndex at = from; at < to;) {
      const BrokenLine line = Break(paragraph, from, at, to, width);
      y += line.height;
      if (place) Place(line, left, y, box.frame, box.matrix);
      ++paragraph.line;
      at = line.end;
    }
    return y - top;
  }

  // A line tried again in the next frame (or each of several) does not
  // compose its footnotes anew for a width they were measured at.
  double NoteHeight(const ThreadData& note, double width, const Box& box) {
    const auto key = std::make_pair(&note, width);
    const auto it = m_NoteHeights.find(key);
    if (it != m_NoteHeights.end()) return it->second;
    const double height = Block(note, 0, 0, width, box, false);
    m_NoteHeights.emplace(key, height);
    return height;
  }

  // The table anchored by `anchorUid`, its top-left corner at (left, top):
  // each cell's text in its parcels, placed by the grid. Its height.
  double Table(UID anchorUid, double left, double top, const Box& box) {
    const TableAnchorRecord* anchor = m_Data.Get<TableAnchorRecord>(anchorUid);
    const UID tableUid = anchor ? anchor->table : kInvalidUID;
    const TableRecord* table = m_Data.Get<TableRecord>(tableUid);
    if (!table || m_Tables.count(tableUid)) return 0;
    m_Tables.insert(tableUid);
    // Edges: column edge e lies a cell's width right of that cell's left
    // edge, for the first cell (row by row) whose right edge it is; rows alike.
    const std::map<std::int32_t, double> columns =
        Edges(*table, [](const TableCellData& c) { return std::make_pair(c.column, c.column_span); },
              [](const PMRect& r) { return static_cast<double>(r.Width()); });
    const std::map<std::int32_t, double> rows =
        Edges(*table, [](const TableCellData& c) { return std::make_pair(c.row, c.row_span); },
              [](const PMRect& r) { return static_cast<double>(r.Height()); });
    double height = 0;
    for (const auto& [edge, y] : rows) height = std::max(height, y);
    for (const TableCellData& cell : table->cells) {
      const ThreadData* thread = Thread(tableUid, cell.grid_id);
      if (cell.parcels.empty() || !thread || m_Placed.count(thread)) continue;
      m_Placed.insert(thread);
      const double dx = left + EdgeAt(columns, cell.column) - cell.parcels.front().Left();
      const double dy = top + EdgeAt(rows, cell.row) - cell.parcels.front().Top();
      std::vector<Box> parcels;
      for (const PMRect& p : cell.parcels)
        parcels.push_back({PMRect(p.Left() + dx, p.Top() + dy, p.Right() + dx, p.Bottom() + dy), box.frame, box.matrix});
      Flow(thread->start, thread->start + thread->length, parcels, false);
    }
    return height;
  }

  template <class Span, class Size>
  static std::map<std::int32_t, double> Edges(const TableRecord& table, Span span, Size size) {
    std::map<std::int32_t, const TableCellData*> ending;  // the first cell ending at each edge
    for (const TableCellData& cell : table.cells) {
      const auto [first, count] = span(cell);
      if (cell.parcels.empty() || first < 0 || count < 1) continue;
      ending.emplace(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + count, INT32_MAX)), &cell);
    }
    std::map<std::int32_t, double> edges{{0, 0.0}};
    for (const auto& [edge, cell] : ending)
      edges[edge] = EdgeAt(edges, span(*cell).first) + std::max(0.0, size(cell->parcels.front()));
    return edges;
  }

  // An edge no cell ends at lies on the one before it.
  static double EdgeAt(const std::map<std::int32_t, double>& edges, std::int32_t at) {
    auto it = edges.upper_bound(at);
    return it == edges.begin() ? 0 : std::prev(it)->second;
  }

  const ThreadData* Thread(UID owner, std::int32_t key) const {
    const auto it = m_Threads.find(std::make_pair(owner, key));
    return it == m_Threads.end() ? nullptr : it->second;
  }

  // The footnote references and table anchors in [start, end), in text order.
  std::vector<const OwnedItemRecord*> ItemsIn(TextIndex start, TextIndex end) const {
    auto first = std::lower_bound(m_Items.begin(), m_Items.end(), start,
                                  [](const OwnedItemRecord* item, TextIndex at) { return item->at < at; });
    std::vector<const OwnedItemRecord*> out;
    for (auto it = first; it != m_Items.end() && (*it)->at < end; ++it) out.push_back(*it);
    return out;
  }

  const DocumentData& m_Data;
  const StoryRecord& m_Story;
  const std::u16string m_Text;  // the story's units as UTF-16 for the passes over them, while composing
  const StoryTextIndex m_Index;
  ComposedStory& m_Out;
  TextIndex m_Own = 0;
  std::vector<Metrics> m_Metrics;
  std::vector<StylePiece> m_Pieces;  // in text order, covering the text
  std::map<std::pair<UID, std::int32_t>, const ThreadData*> m_Threads;  // by owner and key
  std::vector<const OwnedItemRecord*> m_Items;
  std::set<const ThreadData*> m_Placed;  // threads composed already
  std::set<UID> m_Tables;
  std::map<std::pair<const ThreadData*, double>, double> m_NoteHeights;
};

}  // namespace

ComposedStory ComposeStory(const DocumentData& data, UID storyUid) {
  ComposedStory out;
  const StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story) return out;
  if (story->composed) return FromExplicit(*story, *story->composed);
  Composer(data, *story, out).Run();
  return out;
}

}  // namespace host
