#pragma once
// The deterministic composer: where every unit of a story's own text, of
// the footnotes it references and of the cells of the tables it anchors
// lies, and the lines and runs its frames hold. Its rules are in text_composer.md,
// so a test can work expected positions out by hand.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/document/document_data.h"
#include "host/values/geometry.h"

namespace host {

inline constexpr double kDefaultPointSize = 12;
inline constexpr double kAutoLeadingFactor = 1.2;

struct ComposedRun {
  TextIndex start = 0;
  std::int32_t length = 0;
  double height = 0;        // the run's largest leading
  double offset = 0;        // from the line's left end
  double object_value = 0;  // 0 for an object run, else the run's advance
  double unit_advance = 0;  // each of its units' (the composer's runs are of one size)
};

// A line's runs are in its story's `runs`, not in a block of their own: a
// kept composition costs no allocation a line.
struct ComposedLine {
  std::int32_t frame = 0;  // index in the story's frame list
  TextIndex start = 0;
  std::int32_t length = 0;
  std::int32_t first_run = 0;  // in ComposedStory::runs
  std::int32_t run_count = 0;
  double width = 0;        // to the end of the last unit that is neither a space nor a paragraph mark
  double text_height = 0;  // the largest point size
  double line_height = 0;  // the largest leading
  double origin_x = 0;     // inner coordinates of the line's start on its baseline; y is kept
  double origin_y = 0;     // negated (y up), as the host gives it
  PMMatrix transform;      // the frame's inner-to-pasteboard matrix
};

struct ComposedUnit {
  PMPoint position{-1, -1};  // pasteboard
  std::int32_t frame = -1;   // -1: overset, no position
};

// The composer's positions are not kept per unit: a unit's is worked out
// from its line and the advances before it on the line, with the arithmetic
// that placed it, so it is the same value and a kept composition costs its
// lines only.
struct ComposedStory {
  std::size_t text_size = 0;        // units of the whole text
  std::vector<ComposedUnit> units;  // an explicit composition's, one per unit; empty for the composer's
  std::vector<ComposedLine> lines;  // in text order, frame after frame
  std::vector<ComposedRun> runs;    // every line's, a line's together and in order

  std::span<const ComposedRun> RunsOf(const ComposedLine& line) const {
    return {runs.data() + line.first_run, static_cast<std::size_t>(line.run_count)};
  }

  // Nothing when `at` is outside the text.
  std::optional<ComposedUnit> UnitAt(TextIndex at) const;
  // The line holding `at`; lines.size() when none does.
  std::size_t LineAt(TextIndex at) const;
};

// An empty composition when `story` names no story; the story's explicit
// composition (`composed`) when it has one.
ComposedStory ComposeStory(const DocumentData& data, UID story);

// What is wrong with a story's explicit composition: units or lines outside
// the text or out of order, runs longer than their line. Nothing when it is
// sound or absent.
std::optional<std::string> ComposedTextProblem(const StoryRecord& story);

}  // namespace host
