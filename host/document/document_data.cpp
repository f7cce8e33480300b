/*
 * Gives new objects their UIDs, and answers which hyperlink sources and XML elements point into a
 * story from an index built in one walk over the objects.
 */
#include "host/document/document_data.h"

namespace host {

const std::vector<UID>& TextRangeHolders::Of(const DocumentData& data, UID story) {
  // Removing one object and adding another leaves the count as it was, but Add() has raised
  // next_uid, so both are compared.
  if (!m_Built || m_Count != data.objects.size() || m_NextUid != data.next_uid) {
    m_ByStory.clear();
    for (const auto& [uid, object] : data.objects) {
      if (const auto* link = RecordIf<HyperlinkSourceRecord>(&object.record)) {
        m_ByStory[link->story].push_back(uid);
      } else if (const auto* xml = RecordIf<XMLElementRecord>(&object.record)) {
        m_ByStory[xml->story].push_back(uid);
      }
    }
    m_Built = true;
    m_Count = data.objects.size();
    m_NextUid = data.next_uid;
  }
  static const std::vector<UID> kNone;
  const auto it = m_ByStory.find(story);
  return it == m_ByStory.end() ? kNone : it->second;
}

UID DocumentData::Add(ClassID cls, ObjectRecord record) {
  const UID uid = next_uid++;
  objects.Put(uid, ObjectData{cls, {}, std::move(record)});
  return uid;
}

}  // namespace host
