#include "host/text/text_edit.h"

#include <algorithm>
#include <limits>

#include "host/text/story_text.h"
#include "host/text/track_changes.h"

namespace host {

namespace {

// The run of `runs` holding unit `at`; runs.size() when none.
std::size_t RunAt(const std::vector<StyleRunData>& runs, TextIndex at) {
  TextIndex start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (at < start + runs[i].length) return i;
    start += runs[i].length;
  }
  return runs.size();
}

void GrowRun(std::vector<StyleRunData>& runs, std::size_t index, std::int32_t n) {
  if (runs.empty()) {
    runs.push_back(StyleRunData{n, kInvalidUID, AttributeList{}, {}});
    return;
  }
  if (index >= runs.size()) index = runs.size() - 1;
  runs[index].length += n;
}

// Half-open range [start, start + length) after inserting n units at `at`:
// a range holding unit at - 1 and reaching to at or beyond grows; a range
// starting at or after `at` moves.
void InsertIntoRange(TextIndex& start, std::int32_t& length, TextIndex at, std::int32_t n) {
  if (start >= at) {
    start += n;
  } else if (start + length >= at) {
    length += n;
  }
}

void DeleteFromRange(TextIndex& start, std::int32_t& length, TextIndex at, std::int32_t n) {
  const TextIndex end = start + length;
  const TextIndex cutEnd = at + n;
  auto moved = [&](TextIndex p) { return p <= at ? p : (p >= cutEnd ? p - n : at); };
  const TextIndex s = moved(start);
  const TextIndex e = moved(end);
  start = s;
  length = e - s;
}

void DeleteFromRuns(std::vector<StyleRunData>& runs, TextIndex at, std::int32_t n) {
  TextIndex start = 0;
  for (StyleRunData& run : runs) {
    TextIndex s = start;
    std::int32_t len = run.length;
    start += run.length;
    DeleteFromRange(s, len, at, n);
    run.length = len;
  }
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const StyleRunData& r) { return r.length <= 0; }),
             runs.end());
}

// The explicit composition after inserting n units at `at`: units and lines
// after the point move; a line the point falls inside no longer describes
// its text and goes (its units stay placed), the new units are not placed.
void InsertIntoComposed(ComposedTextData& composed, TextIndex at, std::int32_t n) {
  for (PlacedUnitData& u : composed.units) {
    if (u.at >= at) u.at += n;
  }
  auto& lines = composed.lines;
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const ComposedLineData& l) { return l.start < at && l.start + l.length > at; }),
              lines.end());
  for (ComposedLineData& l : lines) {
    if (l.start >= at) l.start += n;
  }
}

void DeleteFromComposed(ComposedTextData& composed, TextIndex at, std::int32_t n) {
  auto& units = composed.units;
  units.erase(std::remove_if(units.begin(), units.end(),
                             [&](const PlacedUnitData& u) { return u.at >= at && u.at < at + n; }),
              units.end());
  for (PlacedUnitData& u : units) {
    if (u.at >= at + n) u.at -= n;
  }
  auto& lines = composed.lines;
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [&](const ComposedLineData& l) { return l.start < at + n && l.start + l.length > at; }),
              lines.end());
  for (ComposedLineData& l : lines) {
    if (l.start >= at + n) l.start -= n;
  }
}

// Records of other objects that hold positions in this story (the document's
// index of them, not a walk over every object). With
// `holdsEnd`, a range ending at the point grows too (a replacement inside
// the range's last unit).
void ShiftOthersForInsert(DocumentData& data, UID story, TextIndex at, std::int32_t n, bool holdsEnd) {
  for (UID uid : data.holders.Of(data, story)) {
    ObjectData* object = data.Find(uid);
    if (!object) continue;
    if (auto* link = RecordIf<HyperlinkSourceRecord>(&object->record)) {
      if (link->story != story) continue;
      std::int32_t length = link->end - link->start;
      // A source ends before text typed at its end.
      if (link->start >= at) {
        link->start += n;
      } else if (link->end > at || (holdsEnd && link->end == at)) {
        length += n;
      }
      link->end = link->start + length;
    } else if (auto* xml = RecordIf<XMLElementRecord>(&object->record)) {
      if (xml->story != story) continue;
      if (xml->start >= at) {
        xml->start += n;
      } else if (xml->start + xml->length > at || (holdsEnd && xml->start + xml->length == at)) {
        xml->length += n;
      }
    }
  }
}

void ShiftOthersForDelete(DocumentData& data, UID story, TextIndex at, std::int32_t n) {
  for (UID uid : data.holders.Of(data, story)) {
    ObjectData* object = data.Find(uid);
    if (!object) continue;
    if (auto* link = RecordIf<HyperlinkSourceRecord>(&object->record)) {
      if (link->story != story) continue;
      std::int32_t length = link->end - link->start;
      DeleteFromRange(link->start, length, at, n);
      link->end = link->start + length;
    } else if (auto* xml = RecordIf<XMLElementRecord>(&object->record)) {
      if (xml->story == story) DeleteFromRange(xml->start, xml->length, at, n);
    }
  }
}

bool FitsInsertion(const StoryRecord& story, std::size_t units) {
  return units <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4) &&
         story.text.size() + units <= (std::size_t{1} << 28);
}

// With `moveText` false everything but the story's text follows the
// insertion; the caller puts the units in (a replacement splices once).
bool Insert(DocumentData& data, UID storyUid, TextIndex at, std::u16string_view text, bool holdsEnd,
            StoryTextIndex* index, bool moveText = true) {
  StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story || at < 0 || static_cast<std::size_t>(at) > story->text.size()) return false;
  if (text.empty()) return true;
  if (!FitsInsertion(*story, text.size())) return false;
  const auto n = static_cast<std::int32_t>(text.size());
  if (story->composed) InsertIntoComposed(*story->composed, at, n);
  const bool atEnd = static_cast<std::size_t>(at) == story->text.size();
  const TextIndex before = at > 0 ? at - 1 : 0;

  // Paragraph and character runs, judged on the text before the insertion.
  // A new paragraph takes the style of the one at `at`, unless the text joins
  // the segment before (`at` starts a thread or ends the text).
  const bool paragraphStart = at == 0 || story->text[static_cast<std::size_t>(at - 1)] == u'\r';
  const bool joinsSegmentBefore = at > 0 && SegmentAt(*story, at).start == at;
  const TextIndex paraAt = paragraphStart && !atEnd && !joinsSegmentBefore ? at : before;
  if (index) {
    // Every run holds text: the index's run at a unit is the scan's.
    index->GrowRun(story->paragraph_runs, true, index->ParagraphRunAt(paraAt), n);
    index->GrowRun(story->character_runs, false, index->CharacterRunAt(before), n);
  } else {
    GrowRun(story->paragraph_runs, RunAt(story->paragraph_runs, paraAt), n);
    GrowRun(story->character_runs, RunAt(story->character_runs, before), n);
  }

  // The story's own text and its threads: the one holding unit at - 1 grows.
  bool grown = false;
  if (at <= story->own_length) {
    story->own_length += n;
    grown = true;
  }
  for (ThreadData& t : story->threads) {
    if (t.start >= at) {
      t.start += n;
    } else if (!grown && at <= t.start + t.length) {
      t.length += n;
      grown = true;
    }
  }

  for (OwnedItemRecord& item : story->owned_items) {
    if (item.at >= at) item.at += n;
  }
  for (TrackedChangeData& c : story->changes) {
    if (c.start >= at) {
      c.start += n;
    } else if (c.start + c.length > at || (holdsEnd && c.start + c.length == at)) {
      c.length += n;
    }
  }
  for (ConditionRunData& c : story->condition_runs) InsertIntoRange(c.start, c.length, at, n);
  ShiftOthersForInsert(data, storyUid, at, n, holdsEnd);

  if (moveText) story->text.insert(static_cast<std::size_t>(at), text);
  if (index) index->TextInserted(text, at);
  if (story->track_changes) {
    TrackedChangeData change{ChangeKind::kInsert, at, n};
    const auto pos = std::find_if(story->changes.begin(), story->changes.end(),
                                  [&](const TrackedChangeData& c) { return c.start > at; });
    story->changes.insert(pos, change);
  }
  return true;
}

// [at, at + count) checked. With `moveText` false everything but the story's
// text follows the deletion (as Insert's).
void Delete(DocumentData& data, UID storyUid, StoryRecord* story, TextIndex at, std::int32_t count,
            StoryTextIndex* index, bool moveText) {
  if (count == 0) return;
  if (story->composed) DeleteFromComposed(*story->composed, at, count);
  if (index) {
    index->DeleteFromRuns(story->paragraph_runs, true, at, count);
    index->DeleteFromRuns(story->character_runs, false, at, count);
  } else {
    DeleteFromRuns(story->paragraph_runs, at, count);
    DeleteFromRuns(story->character_runs, at, count);
  }
  {
    TextIndex s = 0;
    std::int32_t own = story->own_length;
    DeleteFromRange(s, own, at, count);
    story->own_length = own;
  }
  for (ThreadData& t : story->threads) DeleteFromRange(t.start, t.length, at, count);
  auto& items = story->owned_items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const OwnedItemRecord& i) { return i.at >= at && i.at < at + count; }),
              items.end());
  for (OwnedItemRecord& item : items) {
    if (item.at >= at + count) item.at -= count;
  }
  for (TrackedChangeData& c : story->changes) DeleteFromRange(c.start, c.length, at, count);
  story->changes.erase(std::remove_if(story->changes.begin(), story->changes.end(),
                                      [](const TrackedChangeData& c) { return c.length <= 0; }),
                       story->changes.end());
  for (ConditionRunData& c : story->condition_runs) DeleteFromRange(c.start, c.length, at, count);
  story->condition_runs.erase(std::remove_if(story->condition_runs.begin(), story->condition_runs.end(),
                                             [](const ConditionRunData& c) { return c.length <= 0; }),
                              story->condition_runs.end());
  ShiftOthersForDelete(data, storyUid, at, count);
  if (moveText) story->text.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
  if (index) index->TextDeleted(at, count);
}

}  // namespace

bool InsertText(DocumentData& data, UID storyUid, TextIndex at, std::u16string_view text) {
  return Insert(data, storyUid, at, text, false, nullptr);
}

bool InsertText(DocumentData& data, UID storyUid, TextIndex at, std::u16string_view text, StoryTextIndex* index) {
  return Insert(data, storyUid, at, text, false, index);
}

bool DeleteText(DocumentData& data, UID storyUid, TextIndex at, std::int32_t count) {
  return DeleteText(data, storyUid, at, count, nullptr);
}

bool DeleteText(DocumentData& data, UID storyUid, TextIndex at, std::int32_t count, StoryTextIndex* index) {
  StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story || at < 0 || count < 0 || static_cast<std::size_t>(at) > story->text.size() ||
      static_cast<std::size_t>(count) > story->text.size() - static_cast<std::size_t>(at)) {
    return false;
  }
  Delete(data, storyUid, story, at, count, index, true);
  return true;
}

bool ReplaceText(DocumentData& data, UID storyUid, TextIndex at, std::int32_t count, std::u16string_view text) {
  return ReplaceText(data, storyUid, at, count, text, nullptr);
}

bool ReplaceText(DocumentData& data, UID storyUid, TextIndex at, std::int32_t count, std::u16string_view text,
                 StoryTextIndex* index) {
  const StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story || at < 0 || count < 0 || static_cast<std::size_t>(at) > story->text.size() ||
      static_cast<std::size_t>(count) > story->text.size() - static_cast<std::size_t>(at)) {
    return false;
  }
  if (count == 0) return InsertText(data, storyUid, at, text, index);
  // Checked here, so no step below can fail half way.
  if (!FitsInsertion(*story, text.size())) return false;
  const bool tracking = story->track_changes;
  // The new text goes in after the first replaced unit, so it takes that
  // unit's runs, thread and ranges; then the old units around it go.
  const auto n = static_cast<std::int32_t>(text.size());
  if (tracking) {
    Insert(data, storyUid, at + 1, text, true, index);
    TrackDeletion(data, storyUid, at, 1);
    if (count > 1) TrackDeletion(data, storyUid, at + 1 + n, count - 1);
    return true;
  }
  // Runs, threads and ranges follow the three steps; the text itself is
  // spliced once, so its tail moves once.
  StoryRecord* edited = data.Get<StoryRecord>(storyUid);
  Insert(data, storyUid, at + 1, text, true, index, false);
  Delete(data, storyUid, edited, at, 1, index, false);
  Delete(data, storyUid, edited, at + n, count - 1, index, false);
  edited->text.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(count), text);
  return true;
}

UID InsertAnchoredObject(DocumentData& data, UID storyUid, TextIndex at, std::u16string_view text, ClassID cls,
                         ObjectRecord record) {
  if (text.empty() || !InsertText(data, storyUid, at, text)) return kInvalidUID;
  const UID uid = data.Add(cls, std::move(record));
  StoryRecord* story = data.Get<StoryRecord>(storyUid);
  auto& items = story->owned_items;
  // Items at the point moved with the insertion, so the new one goes before them.
  const auto pos = std::lower_bound(items.begin(), items.end(), at,
                                    [](const OwnedItemRecord& item, TextIndex p) { return item.at < p; });
  items.insert(pos, OwnedItemRecord{at, uid, cls});
  return uid;
}

}  // namespace host
