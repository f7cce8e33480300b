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

// The same for a caller that asks at many positions of an unedited document
// (the text interface): a run that sets no values of its own takes those of
// its two styles alone, so the last few pairs of styles resolved are kept in
// `memo`. The memo holds only while the data is unchanged (reset it otherwise).
struct StyleCompositionMemo {
  struct Entry {
    UID character = kInvalidUID;
    UID paragraph = kInvalidUID;
    CompositionData values;
  };
  static constexpr std::size_t kEntries = 4;
  Entry entries[kEntries];
  std::size_t used = 0;  // entries filled
  std::size_t next = 0;  // the one replaced next when all are
};
CompositionData ResolveComposition(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index,
                                   TextIndex at, StyleCompositionMemo& memo);

// One value in force at a position, as ResolveComposition gives it, without
// resolving the others: the first place that sets it, null when none does.
template <class T>
const T* ResolvedValue(const DocumentData& data, const StoryRecord& story, const StoryTextIndex& index, TextIndex at,
                       std::optional<T> CompositionData::*member);

// Fills every unset value of `into` from `from`.
void MergeComposition(CompositionData& into, const CompositionData& from);

}  // namespace host
