#include "export/walk/hyperlink_ranges.h"

#include <algorithm>

#include "host/core/data_base.h"
#include "host/document/document.h"
#include "host/document/document_data.h"

void QDX_HyperlinkRanges::Build(IDataBase* db) {
  m_ByStory.clear();
  m_Db = db;
  m_Generation = db->GetDocument().Generation();
  m_Built = true;
  const host::DocumentData& data = db->GetDocument().Data();
  const host::DocumentRecord* root = data.Root();
  if (!root) return;
  for (const UID uid : root->hyperlink_sources) {
    const auto* s = data.Get<host::HyperlinkSourceRecord>(uid);
    if (s && s->start < s->end) m_ByStory[s->story].emplace_back(s->start, s->end);
  }
  for (auto& [story, ranges] : m_ByStory) {
    std::sort(ranges.begin(), ranges.end());
    std::size_t kept = 0;
    for (const auto& r : ranges) {
      if (kept > 0 && r.first <= ranges[kept - 1].second) {
        ranges[kept - 1].second = std::max(ranges[kept - 1].second, r.second);
      } else {
        ranges[kept++] = r;
      }
    }
    ranges.resize(kept);
  }
}

TextIndex QDX_HyperlinkRanges::FirstCovered(IDataBase* db, UID story, TextIndex from, TextIndex to) {
  if (!db || from > to) return -1;
  if (!m_Built || m_Db != db || m_Generation != db->GetDocument().Generation()) Build(db);
  const auto it = m_ByStory.find(story);
  if (it == m_ByStory.end()) return -1;
  const auto& ranges = it->second;
  // The first range ending after `from`.
  const auto r = std::upper_bound(ranges.begin(), ranges.end(), from,
                                  [](TextIndex at, const std::pair<TextIndex, TextIndex>& range) {
                                    return at < range.second;
                                  });
  if (r == ranges.end()) return -1;
  const TextIndex first = std::max(from, r->first);
  return first <= to ? first : -1;
}
