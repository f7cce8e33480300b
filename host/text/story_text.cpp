#include "host/text/story_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "host/document/document.h"
#include "host/text/composition_resolver.h"

namespace host {

namespace {

TextIndex Size(const StoryRecord& story) { return static_cast<TextIndex>(story.text.size()); }

// Takes the runs [from, to), which hold no text, out of `runs` by moving the
// bytes of the runs after them down at once: a run is its length, its style
// and two boxes of one pointer each, which own what they point to and
// nothing points back at them. The boxes of the runs taken out are emptied
// first, and the places left at the end get the bytes of an empty run, so
// that no block is freed twice or lost.
void EraseRuns(std::vector<StyleRunData>& runs, std::size_t from, std::size_t to) {
  static_assert(sizeof(StyleRunData) == sizeof(std::int32_t) + sizeof(UID) + sizeof(AttributeListBox) +
                                            sizeof(CompositionBox),
                "a run's members changed: check that its bytes still move as the run");
  for (std::size_t i = from; i < to; ++i) {
    runs[i].overrides.reset();
    runs[i].composition = CompositionBox();
  }
  const std::size_t count = runs.size();
  StyleRunData* const data = runs.data();
  std::memmove(static_cast<void*>(data + from), static_cast<const void*>(data + to),
               (count - to) * sizeof(StyleRunData));
  const StyleRunData empty{};
  for (std::size_t i = count - (to - from); i < count; ++i) {
    std::memcpy(static_cast<void*>(data + i), static_cast<const void*>(&empty), sizeof empty);
  }
  runs.resize(count - (to - from));
}

TextIndex RunEnd(const std::vector<StyleRunData>& runs, std::size_t i, TextIndex start, TextIndex fallback) {
  return i < runs.size() ? start + runs[i].length : fallback;
}

}  // namespace

// Where the set of applied conditions changes, and the set of each piece
// between two changes: a sweep over the starts and ends of the condition
// runs (they may overlap), each listed condition counted by the runs
// applying it.
void StoryTextIndex::IndexConditions(const StoryRecord& story, const std::vector<UID>& conditions) {
  if (story.condition_runs.empty() || conditions.empty()) return;
  m_Conditions = conditions;
  std::map<UID, std::uint32_t> position;  // the first in the document's list
  for (std::size_t i = 0; i < conditions.size(); ++i) position.emplace(conditions[i], static_cast<std::uint32_t>(i));
  struct Event {
    TextIndex at;
    std::uint32_t condition;  // list position
    int step;
  };
  std::vector<Event> events;
  for (const ConditionRunData& run : story.condition_runs) {
    if (run.length <= 0) continue;
    if (run.start < 0 || run.start > m_Size - run.length) {
      m_ConditionsKnown = false;  // made in code outside the text: utility 0x20703 scans
      return;
    }
    std::set<std::uint32_t> own;
    for (UID c : run.conditions) {
      if (const auto it = position.find(c); it != position.end()) own.insert(it->second);
    }
    for (std::uint32_t c : own) {
      events.push_back({run.start, c, +1});
      events.push_back({run.start + run.length, c, -1});
    }
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  // The pieces' sets are kept while they stay within a bound of the runs'
  // size; heavily nested runs would make them quadratic.
  const std::size_t budget = 4 * events.size() + 64;
  std::size_t kept = 0;
  std::map<std::uint32_t, int> count;  // the applied ones, by list position
  auto snapshot = [&] {
    std::vector<std::uint32_t> set;
    for (const auto& entry : count) set.push_back(entry.first);
    kept += set.size();
    m_PieceConditions.push_back(std::move(set));
  };
  for (std::size_t i = 0; i < events.size();) {
    const TextIndex at = events[i].at;
    if (m_PieceConditions.empty() && at > 0) snapshot();  // the piece at 0: events at 0 applied
    std::map<std::uint32_t, bool> before;  // applied before `at`, for the conditions touched here
    std::size_t j = i;
    for (; j < events.size() && events[j].at == at; ++j) {
      int& n = count[events[j].condition];
      before.try_emplace(events[j].condition, n > 0);
      n += events[j].step;
      if (n == 0) count.erase(events[j].condition);
    }
    const bool changed = std::any_of(before.begin(), before.end(),
                                     [&](const auto& b) { return (count.count(b.first) > 0) != b.second; });
    if (changed && at > 0 && at < m_Size) {
      m_ConditionChanges.push_back(at);
      snapshot();
    }
    i = j;
  }
  if (kept > budget) {
    m_ConditionsKnown = false;
    m_PieceConditions.clear();
  }
}

bool StoryTextIndex::AppliedConditions(TextIndex start, TextIndex end, std::vector<UID>& out) const {
  out.clear();
  if (!m_ConditionsKnown || start < 0 || start >= end || end > m_Size) return false;
  if (m_PieceConditions.empty()) return true;  // no listed condition applied anywhere
  // Piece k is [change k - 1, change k), the first from 0, the last to the end.
  auto k = static_cast<std::size_t>(
      std::upper_bound(m_ConditionChanges.begin(), m_ConditionChanges.end(), start) - m_ConditionChanges.begin());
  std::vector<std::uint32_t> applied = m_PieceConditions[k];
  for (++k; k < m_PieceConditions.size() && m_ConditionChanges[k - 1] < end; ++k) {
    applied.insert(applied.end(), m_PieceConditions[k].begin(), m_PieceConditions[k].end());
  }
  std::sort(applied.begin(), applied.end());
  applied.erase(std::unique(applied.begin(), applied.end()), applied.end());
  for (std::uint32_t c : applied) out.push_back(m_Conditions[c]);
  return true;
}

StoryTextIndex::Runs StoryTextIndex::IndexRuns(const std::vector<StyleRunData>& runs) {
  Runs out;
  out.starts.reserve(runs.size() + 1);
  TextIndex start = 0;
  for (const StyleRunData& run : runs) {
    out.starts.push_back(start);
    if (run.length < 0) out.ordered = false;
    if (run.length <= 0) out.positive = false;
    start += run.length;
  }
  out.starts.push_back(start);
  return out;
}

std::size_t StoryTextIndex::RunAt(const Runs& runs, TextIndex at, TextIndex* runStart) {
  const std::size_t count = runs.starts.size() - 1;
  // Run i covers [starts[i], starts[i + 1]).
  auto holds = [&](std::size_t i) { return at >= runs.starts[i] && at < runs.starts[i + 1]; };
  std::size_t i = count;
  if (runs.ordered) {
    // A run holding `at` is the last starting at or before it (the starts
    // ascend), so the hinted run or the next, when it holds `at`, is the answer.
    const std::size_t hint = runs.hint.Get();
    if (hint < count && holds(hint)) {
      i = hint;
    } else if (hint + 1 < count && holds(hint + 1)) {
      i = hint + 1;
    } else {
      // The last run starting at or before `at` holds it, unless `at` is past
      // the end (runs of length 0 hold nothing and are passed over).
      const auto last = runs.starts.begin() + static_cast<std::ptrdiff_t>(count);
      const auto it = std::upper_bound(runs.starts.begin(), last, at);
      if (it != runs.starts.begin()) i = static_cast<std::size_t>(it - runs.starts.begin() - 1);
      if (i < count && !holds(i)) i = count;
    }
    if (i < count) runs.hint.Set(i);
  } else {
    for (i = 0; i < count && !holds(i); ++i) {
    }
  }
  if (i < count && runStart) *runStart = runs.starts[i];
  return i;
}

StoryTextIndex::StoryTextIndex(const StoryRecord& story, const std::vector<UID>& conditions)
    : m_Size(Size(story)),
      m_Paragraph(IndexRuns(story.paragraph_runs)),
      m_Character(IndexRuns(story.character_runs)) {
  IndexConditions(story, conditions);
  IndexReturns(story.text, 0, story.text.size());
}

void StoryTextIndex::IndexReturns(const CompactText& text, std::size_t from, std::size_t to) {
  text.Visit([&](auto units) { IndexReturnsIn(units, from, to); });
}

void StoryTextIndex::IndexReturnsIn(std::string_view text, std::size_t from, std::size_t to) {
  const char* const base = text.data();
  const char* p = base + from;
  const char* const end = base + to;
  while (p < end) {
    const void* found = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
    if (!found) break;
    p = static_cast<const char*>(found);
    m_Returns.push_back(static_cast<TextIndex>(p - base));
    ++p;
  }
}

void StoryTextIndex::IndexReturnsIn(std::u16string_view text, std::size_t from, std::size_t to) {
  // Four units at a time: most hold no U+000D, and a word without one is
  // told by one test (a unit equal to 0x000D becomes 0 after the xor).
  constexpr std::uint64_t kReturns = 0x000D000D000D000Dull;
  constexpr std::uint64_t kLow = 0x0001000100010001ull;
  constexpr std::uint64_t kHigh = 0x8000800080008000ull;
  std::size_t i = from;
  for (; i + 4 <= to; i += 4) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    const std::uint64_t x = word ^ kReturns;
    if (((x - kLow) & ~x & kHigh) == 0) continue;  // no unit of the four is 0
    for (std::size_t k = i; k < i + 4; ++k) {
      if (text[k] == u'\r') m_Returns.push_back(static_cast<TextIndex>(k));
    }
  }
  for (; i < to; ++i) {
    if (text[i] == u'\r') m_Returns.push_back(static_cast<TextIndex>(i));
  }
}

StoryTextIndex StoryTextIndex::Spliced(const StoryTextIndex& before, const StoryRecord& story,
                                       const std::vector<UID>& conditions, TextIndex at, std::int32_t removed,
                                       std::int32_t inserted) {
  const TextIndex size = Size(story);
  if (at < 0 || removed < 0 || inserted < 0 || at > before.m_Size - removed ||
      static_cast<std::int64_t>(before.m_Size) - removed + inserted != size) {
    return StoryTextIndex(story, conditions);
  }
  StoryTextIndex out;
  out.m_Size = size;
  out.m_Paragraph = IndexRuns(story.paragraph_runs);
  out.m_Character = IndexRuns(story.character_runs);
  out.IndexConditions(story, conditions);
  const auto& old = before.m_Returns;
  const auto first = std::lower_bound(old.begin(), old.end(), at);
  const auto rest = std::lower_bound(first, old.end(), at + removed);
  out.m_Returns.reserve(old.size() + static_cast<std::size_t>(inserted / 16 + 1));
  out.m_Returns.assign(old.begin(), first);
  out.IndexReturns(story.text, static_cast<std::size_t>(at), static_cast<std::size_t>(at + inserted));
  const std::int32_t shift = inserted - removed;
  for (auto it = rest; it != old.end(); ++it) out.m_Returns.push_back(*it + shift);
  return out;
}

bool StoryTextIndex::FollowsEdits(const StoryRecord& story) const {
  auto follows = [](const Runs& runs, const std::vector<StyleRunData>& record) {
    return runs.ordered && runs.positive && runs.starts.size() == record.size() + 1;
  };
  return m_Size == Size(story) && follows(m_Paragraph, story.paragraph_runs) &&
         follows(m_Character, story.character_runs);
}

void StoryTextIndex::ForEdit(std::shared_ptr<const StoryTextIndex>& kept) {
  m_Size = kept->m_Size;
  if (kept.use_count() == 1) {
    // Nobody else sees it (the edit dropped the document's own): no copy.
    m_Paragraph = std::move(kept->m_Paragraph);
    m_Character = std::move(kept->m_Character);
    m_Returns = std::move(kept->m_Returns);
    kept.reset();
  } else {
    m_Paragraph = kept->m_Paragraph;
    m_Character = kept->m_Character;
    m_Returns = kept->m_Returns;
  }
}

void StoryTextIndex::GrowRun(std::vector<StyleRunData>& runs, bool paragraph, std::size_t i, std::int32_t n) {
  Runs& index = paragraph ? m_Paragraph : m_Character;
  if (runs.empty()) {
    runs.push_back(StyleRunData{n, kInvalidUID, AttributeList{}, {}});
    index.starts = {0, n};
    index.positive = n > 0;
    return;
  }
  if (i >= runs.size()) i = runs.size() - 1;
  runs[i].length += n;
  for (std::size_t j = i + 1; j < index.starts.size(); ++j) index.starts[j] += n;
}

void StoryTextIndex::DeleteFromRuns(std::vector<StyleRunData>& runs, bool paragraph, TextIndex at, std::int32_t n) {
  Runs& index = paragraph ? m_Paragraph : m_Character;
  std::vector<TextIndex>& starts = index.starts;
  const std::size_t count = runs.size();
  if (count == 0 || n <= 0) return;
  const TextIndex cutEnd = at + n;
  auto moved = [&](TextIndex p) { return p <= at ? p : (p >= cutEnd ? p - n : at); };
  // Only the runs from the one holding `at` to the last starting in the
  // cut change; every run holds text, so none outside them goes.
  const auto holder = std::upper_bound(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count), at);
  const std::size_t first = holder == starts.begin() ? 0 : static_cast<std::size_t>(holder - starts.begin() - 1);
  std::size_t last = first;
  for (; last < count && starts[last] < cutEnd; ++last) {
    runs[last].length = moved(starts[last] + runs[last].length) - moved(starts[last]);
  }
  // The runs left without text go to the end of the changed ones by swaps
  // (a run is four words; a move would check and free boxes), and from
  // there at once.
  std::size_t kept = first;
  for (std::size_t i = first; i < last; ++i) {
    if (runs[i].length <= 0) continue;
    if (kept != i) swap(runs[kept], runs[i]);
    ++kept;
  }
  const std::size_t gone = last - kept;
  if (gone > 0) EraseRuns(runs, kept, last);
  TextIndex start = moved(starts[first]);
  for (std::size_t i = first; i < kept; ++i) {
    starts[i] = start;
    start += runs[i].length;
  }
  // The runs from `last` on start at or after the cut's end: they move back
  // by n (the runs' end may lie short of the text's, so it is moved as a point).
  if (gone > 0) {
    starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(kept), starts.begin() + static_cast<std::ptrdiff_t>(last));
  }
  const std::size_t end = count - gone;
  for (std::size_t i = kept; i < end; ++i) starts[i] -= n;
  starts[end] = moved(starts[end]);
}

void StoryTextIndex::TextInserted(std::u16string_view units, TextIndex at) {
  const auto n = static_cast<std::int32_t>(units.size());
  const auto from = std::lower_bound(m_Returns.begin(), m_Returns.end(), at);
  for (auto it = from; it != m_Returns.end(); ++it) *it += n;
  const auto added = static_cast<std::size_t>(std::count(units.begin(), units.end(), u'\r'));
  if (added > 0) {
    auto out = m_Returns.insert(from, added, 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i] == u'\r') *out++ = at + static_cast<TextIndex>(i);
    }
  }
  m_Size += n;
}

void StoryTextIndex::TextDeleted(TextIndex at, std::int32_t n) {
  const auto first = std::lower_bound(m_Returns.begin(), m_Returns.end(), at);
  // The marks in the cut are walked (they go anyway, and most cuts hold none or one).
  auto rest = first;
  while (rest != m_Returns.end() && *rest < at + n) ++rest;
  for (auto it = rest; it != m_Returns.end(); ++it) *it -= n;
  m_Returns.erase(first, rest);
  m_Size -= n;
}

void StoryTextIndex::RefreshConditions(const StoryRecord& story, const std::vector<UID>& conditions) {
  // Nothing indexed and nothing to index (most stories after most edits).
  if (story.condition_runs.empty() && m_ConditionsKnown && m_ConditionChanges.empty() && m_Conditions.empty() &&
      m_PieceConditions.empty()) {
    return;
  }
  m_ConditionChanges.clear();
  m_Conditions.clear();
  m_PieceConditions.clear();
  m_ConditionsKnown = true;
  IndexConditions(story, conditions);
}

std::size_t StoryTextIndex::ParagraphRunAt(TextIndex at, TextIndex* runStart) const {
  return RunAt(m_Paragraph, at, runStart);
}

std::size_t StoryTextIndex::CharacterRunAt(TextIndex at, TextIndex* runStart) const {
  return RunAt(m_Character, at, runStart);
}

TextIndex StoryTextIndex::NextReturn(TextIndex at) const {
  const auto it = std::lower_bound(m_Returns.begin(), m_Returns.end(), at);
  return it == m_Returns.end() ? -1 : *it;
}

TextIndex StoryTextIndex::PreviousReturn(TextIndex at) const {
  const auto it = std::lower_bound(m_Returns.begin(), m_Returns.end(), at);
  return it == m_Returns.begin() ? -1 : *(it - 1);
}

void StoryTextIndex::ReturnsAround(TextIndex at, TextIndex& before, TextIndex& next) const {
  const auto it = std::lower_bound(m_Returns.begin(), m_Returns.end(), at);
  before = it == m_Returns.begin() ? -1 : *(it - 1);
  next = it == m_Returns.end() ? -1 : *it;
}

TextIndex StoryTextIndex::NextConditionChange(TextIndex at) const {
  const auto it = std::upper_bound(m_ConditionChanges.begin(), m_ConditionChanges.end(), at);
  return it == m_ConditionChanges.end() ? m_Size : *it;
}

std::shared_ptr<const StoryTextIndex> StoryIndexOf(Document& doc, UID story) {
  const StoryRecord* record = doc.Data().Get<StoryRecord>(story);
  if (!record) return nullptr;
  return doc.Derived<StoryTextIndex>(story, [&] {
    const DocumentRecord* root = doc.Data().Root();
    StoryTextIndex made(*record, root ? root->conditions : std::vector<UID>{});
    made.m_KeptAt = doc.Generation();
    return made;
  });
}

StoryTextEdit::StoryTextEdit(Document& doc, UID story)
    : m_Doc(doc), m_Story(story), m_Data(doc.EditKeeping<StoryTextIndex>(story, m_Own, m_Kept)) {}

StoryTextEdit::~StoryTextEdit() {
  // An edit that failed or stopped half way: its index may describe neither
  // text, so it goes (made again on first use).
  if (m_Own && !m_Finished) m_Doc.DropDerivedOf<StoryTextIndex>(m_Story);
}

StoryTextIndex* StoryTextEdit::Index() {
  if (!m_IndexAsked) {
    m_IndexAsked = true;
    const StoryRecord* record = m_Data.Get<StoryRecord>(m_Story);
    if (record && m_Own && m_Own->FollowsEdits(*record)) {
      m_Index = m_Own;
    } else if (record && m_Kept && m_Kept->FollowsEdits(*record)) {
      m_Copy.emplace(StoryTextIndex::EditKey{});  // filled in place: the vectors move once
      m_Copy->ForEdit(m_Kept);
      m_Index = &*m_Copy;
    }
  }
  return m_Index;
}

void StoryTextEdit::Done(TextIndex at, std::int32_t removed, std::int32_t inserted) {
  if (!m_Kept && !m_Own) return;
  const StoryRecord* record = m_Doc.Data().Get<StoryRecord>(m_Story);
  if (!record) return;
  const DocumentRecord* root = m_Doc.Data().Root();
  static const std::vector<UID> kNone;
  const std::vector<UID>& conditions = root ? root->conditions : kNone;
  if (m_Index && m_Index->m_Size == Size(*record)) {
    // Kept in step by the edit: only the conditions are indexed again.
    m_Index->RefreshConditions(*record, conditions);
    m_Index->m_KeptAt = m_Doc.Generation();
    if (m_Index == m_Own) {
      m_Finished = true;
    } else {
      // Moved once, straight into the document's keeping.
      m_Doc.Derived<StoryTextIndex>(m_Story, [&] { return std::move(*m_Copy); });
      m_Copy.reset();
    }
    m_Index = nullptr;
    return;
  }
  if (m_Own) {
    // Made anew where the edit lost step (its old state is gone); spliced from
    // the old state when the edit ran without it.
    *m_Own = m_Index ? StoryTextIndex(*record, conditions)
                     : StoryTextIndex::Spliced(*m_Own, *record, conditions, at, removed, inserted);
    m_Own->m_KeptAt = m_Doc.Generation();
    m_Finished = true;
    m_Index = nullptr;
    return;
  }
  m_Index = nullptr;
  m_Copy.reset();
  if (!m_Kept) {  // taken over by the copy after all, which lost step
    m_Doc.Derived<StoryTextIndex>(m_Story, [&] { return StoryTextIndex(*record, conditions); });
    return;
  }
  const std::shared_ptr<const StoryTextIndex> kept = std::move(m_Kept);
  m_Doc.Derived<StoryTextIndex>(m_Story, [&] {
    return StoryTextIndex::Spliced(*kept, *record, conditions, at, removed, inserted);
  });
}

std::size_t RunIndexAt(const std::vector<StyleRunData>& runs, TextIndex at, TextIndex* runStart) {
  TextIndex start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (at >= start && at < start + runs[i].length) {
      if (runStart) *runStart = start;
      return i;
    }
    start += runs[i].length;
  }
  return runs.size();
}

TextSpan SegmentAt(const StoryRecord& story, TextIndex at) {
  const TextIndex size = Size(story);
  if (at < 0 || at >= size) return {};
  TextIndex start = 0;
  TextIndex end = size;
  auto cut = [&](TextIndex boundary) {
    if (boundary <= at) start = std::max(start, boundary);
    if (boundary > at) end = std::min(end, boundary);
  };
  cut(story.own_length);
  // Threads are in text order and do not overlap: only the last starting at
  // or before `at` and the first after it bound the segment.
  const auto next = std::upper_bound(story.threads.begin(), story.threads.end(), at,
                                     [](TextIndex p, const ThreadData& t) { return p < t.start; });
  if (next != story.threads.end()) cut(next->start);
  if (next != story.threads.begin()) {
    const ThreadData& t = *(next - 1);
    cut(t.start);
    cut(t.start + t.length);
  }
  return {start, end};
}

namespace {

// The paragraph holding `at` within its segment (not empty).
TextSpan ParagraphIn(const TextSpan& segment, const StoryTextIndex& index, TextIndex at) {
  TextIndex before = -1;
  TextIndex mark = -1;
  index.ReturnsAround(at, before, mark);
  const TextIndex start = std::max(segment.start, before + 1);
  // The U+000D belongs to its paragraph.
  const TextIndex end = mark >= 0 && mark < segment.end ? mark + 1 : segment.end;
  return {start, end};
}

// The run of equal drawing style from `at` within its segment (not empty).
TextSpan StyleRunIn(const StoryRecord& story, const TextSpan& segment, const StoryTextIndex& index, TextIndex at) {
  TextIndex end = segment.end;
  TextIndex start = 0;
  std::size_t i = index.ParagraphRunAt(at, &start);
  end = std::min(end, RunEnd(story.paragraph_runs, i, start, end));
  i = index.CharacterRunAt(at, &start);
  end = std::min(end, RunEnd(story.character_runs, i, start, end));
  return {at, end};
}

}  // namespace

TextSpan ParagraphAt(const StoryRecord& story, const StoryTextIndex& index, TextIndex at) {
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  return ParagraphIn(segment, index, at);
}

TextSpan StyleRunAt(const StoryRecord& story, const StoryTextIndex& index, TextIndex at) {
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  return StyleRunIn(story, segment, index, at);
}

std::optional<std::vector<NestedStyleRange>> NestedStyleRanges(const DocumentData& data, const StoryRecord& story,
                                                               const StoryTextIndex& index,
                                                               TextIndex paragraphStart) {
  const TextSpan paragraph = ParagraphAt(story, index, paragraphStart);
  if (paragraph.start != paragraphStart || paragraph.end <= paragraph.start) return std::nullopt;
  // Only the two values asked for are resolved (this runs for every text run).
  const std::vector<UID> none;
  const std::vector<std::int32_t> noLengths;
  const std::vector<UID>* stylesIn =
      ResolvedValue(data, story, index, paragraphStart, &CompositionData::nested_styles);
  const std::vector<std::int32_t>* lengthsIn =
      ResolvedValue(data, story, index, paragraphStart, &CompositionData::nested_style_lengths);
  const std::vector<UID>& styles = stylesIn ? *stylesIn : none;
  const std::vector<std::int32_t>& lengths = lengthsIn ? *lengthsIn : noLengths;
  if (std::any_of(lengths.begin(), lengths.end(), [](std::int32_t n) { return n < 0; })) return std::nullopt;
  std::vector<NestedStyleRange> out;
  TextIndex at = paragraph.start;
  for (std::size_t i = 0; i < styles.size() && at < paragraph.end; ++i) {
    const std::int32_t rest = paragraph.end - at;
    const std::int32_t n = i < lengths.size() ? std::min(lengths[i], rest) : rest;
    out.push_back({n, styles[i]});
    at += n;
  }
  return out;
}

TextSpan TextRunAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at) {
  NestedStylesMemo memo;
  return TextRunAt(data, story, index, at, memo);
}

TextSpan TextRunAt(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at,
                   NestedStylesMemo& memo) {
  // The segment and the paragraph found once; the nested styles' ranges
  // walked to the one holding `at`, as NestedStyleRanges gives them.
  const TextSpan segment = SegmentAt(story, at);
  if (segment.start == segment.end) return {};
  TextSpan run = StyleRunIn(story, segment, index, at);
  run.end = std::min(run.end, index.NextConditionChange(at));
  const TextSpan paragraph = ParagraphIn(segment, index, at);
  if (memo.paragraph != paragraph.start) {
    memo.paragraph = paragraph.start;
    const std::size_t c = index.CharacterRunAt(paragraph.start);
    const std::size_t p = index.ParagraphRunAt(paragraph.start);
    const bool fromStyles = c < story.character_runs.size() && p < story.paragraph_runs.size() &&
                            !story.character_runs[c].composition.has_value() &&
                            !story.paragraph_runs[p].composition.has_value();
    const UID characterStyle = fromStyles ? story.character_runs[c].style : kInvalidUID;
    const UID paragraphStyle = fromStyles ? story.paragraph_runs[p].style : kInvalidUID;
    if (!fromStyles || !memo.fromStyles || memo.characterStyle != characterStyle ||
        memo.paragraphStyle != paragraphStyle) {
      memo.styles = ResolvedValue(data, story, index, paragraph.start, &CompositionData::nested_styles);
      memo.lengths = memo.styles && !memo.styles->empty()
                         ? ResolvedValue(data, story, index, paragraph.start, &CompositionData::nested_style_lengths)
                         : nullptr;
      memo.fromStyles = fromStyles;
      memo.characterStyle = characterStyle;
      memo.paragraphStyle = paragraphStyle;
    }
  }
  const std::vector<UID>* styles = memo.styles;
  if (!styles || styles->empty()) return run;  // no range to end the run
  static const std::vector<std::int32_t> kNoLengths;
  const std::vector<std::int32_t>& n = memo.lengths ? *memo.lengths : kNoLengths;
  if (std::any_of(n.begin(), n.end(), [](std::int32_t k) { return k < 0; })) return run;
  TextIndex end = paragraph.start;
  for (std::size_t i = 0; i < styles->size() && end < paragraph.end; ++i) {
    const std::int32_t rest = paragraph.end - end;
    end += i < n.size() ? std::min(n[i], rest) : rest;
    if (end > at) {
      run.end = std::min(run.end, end);
      break;
    }
  }
  return run;
}

std::shared_ptr<const StoryTextIndex> KeptStoryIndex::Get(Document& doc, UID story) const {
  if (m_Document == &doc && m_Story == story) {
    // An edit that kept the document's index in step leaves it where it was.
    auto kept = m_Index.lock();
    if (kept && (m_Generation == doc.Generation() || kept->KeptAt() == doc.Generation())) {
      m_Generation = doc.Generation();
      return kept;
    }
  }
  auto index = StoryIndexOf(doc, story);
  m_Document = &doc;
  m_Story = story;
  m_Generation = doc.Generation();
  m_Index = index;
  return index;
}

TextSpan ParagraphAt(const StoryRecord& story, TextIndex at) { return ParagraphAt(story, StoryTextIndex(story), at); }

TextSpan StyleRunAt(const StoryRecord& story, TextIndex at) { return StyleRunAt(story, StoryTextIndex(story), at); }

}  // namespace host
