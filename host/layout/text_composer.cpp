#include "host/layout/text_composer.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

std::optional<double> RealIn(const OptionalAttributeList& list, ClassID cls) {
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

std::size_t Index(TextIndex at) { return static_cast<std::size_t>(at); }

// Where the line from `start` ends: after a paragraph mark, after the spaces
// that follow the last word that fits, or inside a word wider than the line
// (a line holds at least one unit).
TextIndex LineEnd(const std::u16string& text, const std::vector<Metrics>& metrics, TextIndex start,
                  TextIndex limit, double width) {
  double x = 0;
  TextIndex lastBreak = start;
  for (TextIndex j = start; j < limit; ++j) {
    const char16_t c = text[Index(j)];
    const double advance = metrics[Index(j)].size / 2;
    if (c == kParagraphMark) return j + 1;
    if (c == kSpace) {
      x += advance;
      lastBreak = j + 1;
      continue;
    }
    if (j > start && x + advance > width + kEpsilon) return lastBreak > start ? lastBreak : j;
    x += advance;
  }
  return limit;
}

// Runs of a line: equal drawing style, each object character on its own.
void AddRuns(const StoryRecord& story, const StoryTextIndex& index, const std::vector<Metrics>& metrics,
             ComposedLine& line) {
  const TextIndex end = line.start + line.length;
  double x = 0;
  for (TextIndex j = line.start; j < end;) {
    const bool object = story.text[Index(j)] == kObjectCharacter;
    TextIndex runEnd = j + 1;
    if (!object) {
      runEnd = std::clamp(StyleRunAt(story, index, j).end, j + 1, end);
      for (TextIndex k = j + 1; k < runEnd; ++k) {
        if (story.text[Index(k)] == kObjectCharacter) {
          runEnd = k;
          break;
        }
      }
    }
    ComposedRun run;
    run.start = j;
    run.length = runEnd - j;
    run.offset = x;
    double advance = 0;
    for (TextIndex k = j; k < runEnd; ++k) {
      advance += metrics[Index(k)].size / 2;
      run.height = std::max(run.height, metrics[Index(k)].leading);
    }
    run.object_value = object ? 0 : advance;
    x += advance;
    line.runs.push_back(run);
    j = runEnd;
  }
}

ComposedStory FromExplicit(const StoryRecord& story, const ComposedTextData& explicitData) {
  ComposedStory out;
  out.units.resize(story.text.size());
  for (const PlacedUnitData& u : explicitData.units) {
    if (u.at >= 0 && Index(u.at) < out.units.size()) out.units[Index(u.at)] = {PMPoint(u.x, u.y), u.frame};
  }
  for (const ComposedLineData& l : explicitData.lines) {
    ComposedLine line{l.frame, l.start, l.length, l.width, l.text_height, l.line_height,
                      l.origin_x, l.origin_y, l.transform, {}};
    TextIndex at = l.start;
    for (const ComposedRunData& r : l.runs) {
      line.runs.push_back({at, r.length, r.height, r.offset, r.object_value});
      at += r.length;
    }
    out.lines.push_back(std::move(line));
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

const ComposedUnit* ComposedStory::UnitAt(TextIndex at) const {
  if (at < 0 || Index(at) >= units.size()) return nullptr;
  return &units[Index(at)];
}

std::size_t ComposedStory::LineAt(TextIndex at) const {
  const auto it = std::upper_bound(lines.begin(), lines.end(), at,
                                   [](TextIndex p, const ComposedLine& line) { return p < line.start; });
  if (it == lines.begin()) return lines.size();
  const auto& line = *(it - 1);
  return at < line.start + line.length ? static_cast<std::size_t>(it - 1 - lines.begin()) : lines.size();
}

ComposedStory ComposeStory(const DocumentData& data, UID storyUid) {
  ComposedStory out;
  const StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story) return out;
  if (story->composed) return FromExplicit(*story, *story->composed);
  const std::u16string& text = story->text;
  out.units.resize(text.size());
  const TextIndex own = std::clamp<TextIndex>(story->own_length, 0, static_cast<TextIndex>(text.size()));

  const StoryTextIndex index(*story);
  std::vector<Metrics> metrics(Index(own));
  for (TextIndex at = 0; at < own;) {
    const TextIndex end = std::clamp(StyleRunAt(*story, index, at).end, at + 1, own);
    const Metrics m = MetricsAt(data, *story, index, at);
    std::fill(metrics.begin() + at, metrics.begin() + end, m);
    at = end;
  }

  // The drop cap of the paragraph being composed: the lines after its first
  // one, up to its line count, start right of the drop cap's units.
  std::int32_t paragraphLine = 0;
  std::int32_t dropLines = 0;
  double dropWidth = 0;
  auto startParagraph = [&](TextIndex start) {
    paragraphLine = 0;
    dropLines = 0;
    dropWidth = 0;
    const CompositionData c = ResolveComposition(data, *story, index, start);
    const std::int32_t chars = c.drop_cap_characters.value_or(0);
    const std::int32_t lines = c.drop_cap_lines.value_or(0);
    if (chars < 1 || lines < 2) return;
    dropLines = lines;
    for (TextIndex j = start; j < own && j - start < chars && text[Index(j)] != kParagraphMark; ++j)
      dropWidth += metrics[Index(j)].size / 2;
  };

  TextIndex at = 0;
  for (std::size_t f = 0; f < story->frames.size() && at < own; ++f) {
    const UID frameUid = story->frames[f];
    const FrameRecord* frame = data.Get<FrameRecord>(frameUid);
    if (!frame) continue;
    const PMRect& bounds = frame->bounds;
    const PMMatrix toPasteboard = InnerToPasteboardOf(data, frameUid).value_or(PMMatrix());
    double top = bounds.Top();
    while (at < own) {
      // (Again after a line that went on to the next frame: the same state.)
      if (at == 0 || text[Index(at - 1)] == kParagraphMark) startParagraph(at);
      const double indent = paragraphLine > 0 && paragraphLine < dropLines ? dropWidth : 0;
      const TextIndex end = LineEnd(text, metrics, at, own, bounds.Width() - indent);
      ComposedLine line;
      line.frame = static_cast<std::int32_t>(f);
      line.start = at;
      line.length = end - at;
      for (TextIndex j = at; j < end; ++j) {
        line.text_height = std::max(line.text_height, metrics[Index(j)].size);
        line.line_height = std::max(line.line_height, metrics[Index(j)].leading);
      }
      if (top + line.line_height > bounds.Bottom() + kEpsilon) break;  // on to the next frame
      const double baseline = top + line.line_height;
      double x = 0;
      for (TextIndex j = at; j < end; ++j) {
        out.units[Index(j)] = {toPasteboard.Transformed(PMPoint(bounds.Left() + indent + x, baseline)),
                               static_cast<std::int32_t>(f)};
        x += metrics[Index(j)].size / 2;
        const char16_t c = text[Index(j)];
        if (c != kSpace && c != kParagraphMark) line.width = x;
      }
      line.origin_x = bounds.Left() + indent;
      line.origin_y = -baseline;
      line.transform = toPasteboard;
      AddRuns(*story, index, metrics, line);
      out.lines.push_back(std::move(line));
      top = baseline;
      at = end;
      ++paragraphLine;
    }
  }
  return out;
}

}  // namespace host
