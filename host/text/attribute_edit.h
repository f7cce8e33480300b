#pragma once
// Attribute lists and styles applied over ranges of a story's character or
// paragraph strand, in document data. Runs are split where the range starts
// and ends, and the runs it touches are joined with equal neighbours again,
// so a strand never holds two equal runs side by side that an application
// made.
#include <cstdint>
#include <optional>

#include "host/document/document_data.h"
#include "host/text/story_text.h"

namespace host {

enum class TextStrand { kCharacter, kParagraph };

// On the paragraph strand the range covers whole paragraphs: from the start
// of the paragraph holding `start` to the end of the one holding the range's
// last unit; a range of length 0 is the paragraph holding `start`. On the
// character strand a range of length 0 changes nothing. Every call gives
// false, changing nothing, when the story does not exist or the range is
// outside its text (length -1 is not a length here).

// Puts each attribute of `attributes` into the overrides of the range: it
// replaces the override of the same class, else it is added.
bool ApplyAttributes(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length,
                     const AttributeList& attributes);

// Applies `style` (a style of the strand's table, or 0) to the range; its
// overrides go unless `keepOverrides`.
bool ApplyStyle(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length, UID style,
                bool keepOverrides);

// Whether `style` may be applied on the strand: 0, or a style of its table.
bool StyleFitsStrand(const DocumentData& data, UID style, TextStrand strand);

// Removes the range's overrides of class `cls`, or all of them without one.
bool ClearOverrides(DocumentData& data, UID story, TextStrand strand, TextIndex start, std::int32_t length,
                    std::optional<ClassID> cls = std::nullopt);

// The part of the strand a call with these arguments changes: [start, end);
// empty when it changes nothing, nullopt when the arguments are refused.
std::optional<TextSpan> AppliedSpan(const StoryRecord& story, TextStrand strand, TextIndex start, std::int32_t length);

}  // namespace host
