#pragma once
// The composition values in force at a text position. Each value is taken
// from the first place that sets it: the character run, the character style
// and its based-on chain, the paragraph run, the paragraph style and its
// chain. A value set nowhere stays unset (the views give 0).
#include "host/document/document_data.h"

namespace host {

class StoryTextIndex;

CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, TextIndex at);
// The same, with the runs looked up in the story's index.
CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                                   TextIndex at);

// One value in force at a position, as ResolveComposition gives it, without
// resolving the others: the first place that sets it, null when none does.
template <class T>
const T* ResolvedValue(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at,
                       std::optional<T> CompositionData::*member);

// Fills every unset value of `into` from `from`.
void MergeComposition(CompositionData& into, const CompositionData& from);

}  // namespace host
