/*
 * Records a deletion in the story's change list and leaves the text alone, merging the tracked
 * deletions it meets into one entry placed by its start.
 */
#include "host/text/track_changes.h"

#include <algorithm>

namespace host {

bool TrackDeletion(DocumentData& data, UID storyUid, TextIndex at, std::int32_t count) {
  StoryRecord* story = data.Get<StoryRecord>(storyUid);
  // The count is compared with what remains after `at`, which avoids an overflowing sum.
  if (!story || at < 0 || count < 0 || static_cast<std::size_t>(at) > story->text.size() ||
      static_cast<std::size_t>(count) > story->text.size() - static_cast<std::size_t>(at)) {
    return false;
  }
  if (count == 0) return true;
  TextIndex start = at;
  TextIndex end = at + count;
  auto& changes = story->changes;
  for (auto it = changes.begin(); it != changes.end();) {
    const TextIndex cEnd = it->start + it->length;
    // Touching is enough: with 5 to 8 recorded, deleting 8 to 10 leaves one entry at 5 of length
    // 5.
    if (it->kind == ChangeKind::kDelete && it->start <= end && cEnd >= start) {
      start = std::min(start, it->start);
      end = std::max(end, cEnd);
      it = changes.erase(it);
    } else {
      ++it;
    }
  }
  const auto pos = std::find_if(changes.begin(), changes.end(),
                                [&](const TrackedChangeData& c) { return c.start > start; });
  changes.insert(pos, TrackedChangeData{ChangeKind::kDelete, start, end - start});
  return true;
}

}  // namespace host
