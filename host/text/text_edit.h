#pragma once
// Edits of a story's text in document data, keeping every record that holds
// text positions in step: style runs, owned items, threads and the story's
// own length, tracked changes, condition runs, the explicit composition,
// and the hyperlink sources and XML elements that point into the story.
// Index marks, table anchors and the other objects in text are owned items.
#include <string_view>

#include "host/document/document_data.h"

namespace host {

class StoryTextIndex;

// Inserts text at `at` (0..length). The inserted units join the story's own
// text or the thread that holds the unit before `at` (the story's own text at
// 0), and the character run of that unit; they take the paragraph run of
// that unit unless it is U+000D and `at` starts no segment, then the run at `at`. Everything at or after
// `at` moves; a range that holds the unit before `at` and ends after it
// grows. With track changes on, the insertion is recorded as a change.
// False (nothing changed) when the story does not exist or `at` is outside.
bool InsertText(DocumentData& data, UID story, TextIndex at, std::u16string_view text);

// Removes [at, at + count). Runs, ranges and threads shrink, owned items in
// the range go, everything after moves back. False when outside the text.
//
// Both keep an explicit composition in step: placed units and lines after
// the edit move, placed units in a deleted range go, and a line the edit
// falls inside goes; new units are not placed.
bool DeleteText(DocumentData& data, UID story, TextIndex at, std::int32_t count);

// Replaces [at, at + count) with `text`: the new text takes the place of the
// first replaced unit (its runs, its thread, the ranges holding it, which
// then cover the whole new text); the other replaced units go as in
// DeleteText, their owned items with them. With track changes on, the new
// text is a tracked insertion and the old a tracked deletion kept in the
// text (before and after the new). count 0 is InsertText. False (nothing
// changed) when the story does not exist or the range is outside its text.
bool ReplaceText(DocumentData& data, UID story, TextIndex at, std::int32_t count, std::u16string_view text);

// Inserts `text` (not empty) as InsertText does and a new object of class
// cls holding `record`, owned by the first inserted unit (a variable
// instance, a note). Its UID; 0, with nothing changed, where InsertText fails.
// The same three edits keeping `index` in step with them: it must be the
// story's index as the data stands before the edit, able to follow edits
// (StoryTextIndex::FollowsEdits); afterwards it answers as one made from the
// edited story, its conditions aside (RefreshConditions). Runs are then
// found by their starts, not by a pass over the story. Null: the forms above.
bool InsertText(DocumentData& data, UID story, TextIndex at, std::u16string_view text, StoryTextIndex* index);
bool DeleteText(DocumentData& data, UID story, TextIndex at, std::int32_t count, StoryTextIndex* index);
bool ReplaceText(DocumentData& data, UID story, TextIndex at, std::int32_t count, std::u16string_view text,
                 StoryTextIndex* index);

UID InsertAnchoredObject(DocumentData& data, UID story, TextIndex at, std::u16string_view text, ClassID cls,
                         ObjectRecord record);

}  // namespace host
