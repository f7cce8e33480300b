/*
 * Maps an owner to the text ranges of its threads, and a story back to its thread owners.
 * ThreadModelOf first finds the story; when that is the owner itself, the range is built from
 * own_length, otherwise the story's thread list is searched by owner and key. ThreadOwners uses
 * the same mapping to test the owners it collects.
 */
#include "host/text/text_threads.h"

#include <set>

#include "host/core/class_ids.h"

namespace host {

UID ThreadModelOf(const DocumentData& data, UID owner) {
  const ObjectData* o = data.Find(owner);
  if (!o) return kInvalidUID;
  if (HoldsRecord<StoryRecord>(o->record)) return owner;
  if (const auto* f = RecordIf<FootnoteRecord>(&o->record)) return f->story;
  if (const auto* t = RecordIf<TableRecord>(&o->record)) return t->story;
  return kInvalidUID;
}

std::optional<ThreadData> FindThread(const DocumentData& data, UID owner, std::int32_t key) {
  const UID model = ThreadModelOf(data, owner);
  const StoryRecord* story = data.Get<StoryRecord>(model);
  if (!story) return std::nullopt;
  if (model == owner) {
    // A story answers to key 0 alone, with the range [0, own_length).
    if (key != 0) return std::nullopt;
    return ThreadData{owner, 0, 0, story->own_length};
  }
  for (const ThreadData& t : story->threads) {
    if (t.owner == owner && t.key == key) return t;
  }
  return std::nullopt;
}

std::map<std::int32_t, ThreadData> ThreadsOf(const DocumentData& data, UID owner) {
  std::map<std::int32_t, ThreadData> out;
  const UID model = ThreadModelOf(data, owner);
  const StoryRecord* story = data.Get<StoryRecord>(model);
  if (!story) return out;
  if (model == owner) {
    out.emplace(0, ThreadData{owner, 0, 0, story->own_length});
    return out;
  }
  for (const ThreadData& t : story->threads) {
    // emplace keeps an existing entry, so a repeated key yields the first thread, as FindThread
    // does.
    if (t.owner == owner) out.emplace(t.key, t);
  }
  return out;
}

std::vector<UID> ThreadOwners(const DocumentData& data, UID storyUid) {
  const StoryRecord* story = data.Get<StoryRecord>(storyUid);
  if (!story) return {};
  std::vector<UID> owners{storyUid};
  std::set<UID> seen{storyUid};
  auto add = [&](UID owner) {
    // The story check comes before the insert into `seen`, so an owner belonging to another story
    // is neither listed nor recorded.
    if (owner != kInvalidUID && ThreadModelOf(data, owner) == storyUid && seen.insert(owner).second) {
      owners.push_back(owner);
    }
  };
  for (const OwnedItemRecord& item : story->owned_items) {
    if (item.class_id == kClass_FootnoteReference && data.Get<FootnoteRecord>(item.uid)) {
      add(item.uid);
    } else if (item.class_id == kClass_TableAnchor) {
      if (const auto* anchor = data.Get<TableAnchorRecord>(item.uid)) add(anchor->table);
    }
  }
  // Picks up thread owners that no owned item led to; those already listed are refused by `seen`.
  for (const ThreadData& t : story->threads) add(t.owner);
  return owners;
}

}  // namespace host
