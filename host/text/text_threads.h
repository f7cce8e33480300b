#pragma once
// Where the threads of an owner are: the story itself (its own text, key 0),
// a footnote (its thread, key 0) or a table (a thread per cell, keyed by the
// cell's grid ID), and the order of a text model's thread owners.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/document/document_data.h"

namespace host {

// The text model holding owner's threads: the story itself, a footnote's or
// a table's story; 0 for any other object.
UID ThreadModelOf(const DocumentData& data, UID owner);
// The thread of owner with that key, as a range of its text model.
std::optional<ThreadData> FindThread(const DocumentData& data, UID owner, std::int32_t key);
// All threads of owner by key (the first of a key).
std::map<std::int32_t, ThreadData> ThreadsOf(const DocumentData& data, UID owner);
// The owners of the story's threads: the story, then its footnotes and
// tables in the text order of their anchors, then owners of its other
// threads in thread order.
std::vector<UID> ThreadOwners(const DocumentData& data, UID story);

}  // namespace host
