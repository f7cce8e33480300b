#pragma once
// Edits of a story's text in document data, keeping every record that holds
// text positions in step: style runs, owned items, threads and the story's
// own length, tracked changes, condition runs, and the hyperlink sources and
// XML elements that point into the story.
#include <string_view>

#include "host/document/document_data.h"

namespace host {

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
bool DeleteText(DocumentData& data, UID story, TextIndex at, std::int32_t count);

}  // namespace host
