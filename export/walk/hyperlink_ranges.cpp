/*
 * Caches the hyperlink source ranges of one database, grouped by story, and answers range queries
 * from them. The first query, a query for another database or one after Forget triggers Build; the
 * others reuse the map.
 */
#include "export/walk/hyperlink_ranges.h"

#include <algorithm>

#include "host/core/data_base.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/objects/hyperlinks.h"
#include "host/text/text_model.h"

void QDX_HyperlinkRanges::Build(IDataBase* db) {
  m_ByStory.clear();
  m_Db = db;
  // Set before the early return, so a document without a hyperlink list counts as built and is not
  // asked again.
  m_Built = true;
  InterfacePtr<IHyperlinkList> list(db, db->GetRootUID(), kIID_HyperlinkList);
  if (!list) return;
  const std::int32_t count = list->GetCount();
  for (std::int32_t n = 0; n < count; ++n) {
    InterfacePtr<ISourceTextRange> range(db, list->GetNthUID(n), kIID_SourceTextRange);
    if (!range) continue;
    InterfacePtr<ITextModel> model(range->QueryTextModel());
    const TextIndex start = range->GetStart();
    const TextIndex end = range->GetEnd();
    if (model && start < end) m_ByStory[::GetUID(model.get())].emplace_back(start, end);
  }
  // Sorted by start, touching or overlapping ranges are merged in place: [2,5), [5,8), [7,9)
  // become [2,9). The binary search in FirstCovered relies on this.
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
  if (!m_Built || m_Db != db) Build(db);
  const auto it = m_ByStory.find(story);
  if (it == m_ByStory.end()) return -1;
  const auto& ranges = it->second;
  // The first range ending after `from`.
  const auto r = std::upper_bound(ranges.begin(), ranges.end(), from,
                                  [](TextIndex at, const std::pair<TextIndex, TextIndex>& range) {
                                    return at < range.second;
                                  });
  if (r == ranges.end()) return -1;
  // With ranges [2,9) and [12,15), a query from 9 to 12 skips the first, whose end is exclusive,
  // and returns 12, since `to` is inclusive.
  const TextIndex first = std::max(from, r->first);
  return first <= to ? first : -1;
}
