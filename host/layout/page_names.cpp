/*
 * Works out a page's name, number and kind from its position in the document's spread lists. Each
 * public function comes in two forms that share one helper: given plain data it walks the lists,
 * given a Document it uses an index kept with it. Both routes rest on ForEachListedPage, so they
 * number pages alike. Stored texts and kinds win over computed ones, except that a master page's
 * display name comes from its spread.
 */
#include "host/layout/page_names.h"

#include <string>
#include <unordered_map>

#include "host/document/document.h"

namespace host {

namespace {

// Holds a pointer into the document data, so it is for use within one call; the kept index stores
// the spread's UID instead.
struct PagePlace {
  const SpreadRecord* spread = nullptr;
  std::size_t index_in_spread = 0;
  std::int32_t number = 0;  // from 1 among the pages of its kind
};

// Where each listed page sits: its spread, its index there and its number;
// a page listed twice keeps its first place.
struct PageIndex {
  struct Place {
    UID spread = kInvalidUID;
    std::size_t index_in_spread = 0;
    std::int32_t number = 0;
  };
  std::unordered_map<UID, Place> places;
};

// The lists are what numbers pages, not the page's own `spread` member.
template <class Visit>
void ForEachListedPage(const DocumentData& data, Visit&& visit) {
  const DocumentRecord* root = data.Root();
  if (!root) return;
  // Master spreads come first, so a page listed in both lists gets its place among the masters.
  // The number starts again for the second list.
  for (const std::vector<UID>* list : {&root->master_spreads, &root->spreads}) {
    std::int32_t number = 0;
    for (UID spreadUid : *list) {
      const SpreadRecord* spread = data.Get<SpreadRecord>(spreadUid);
      if (!spread) continue;
      for (std::size_t i = 0; i < spread->pages.size(); ++i) {
        // An entry without a page record takes no number but still takes an index: in {A, missing,
        // B}, B has number 2 and index 2.
        if (!data.Get<LayoutPageRecord>(spread->pages[i])) continue;
        ++number;
        // A true result ends the whole walk, not just the current spread or list.
        if (visit(spread->pages[i], spreadUid, *spread, i, number)) return;
      }
    }
  }
}

PageIndex BuildPageIndex(const DocumentData& data) {
  PageIndex index;
  ForEachListedPage(data, [&](UID page, UID spreadUid, const SpreadRecord&, std::size_t i, std::int32_t number) {
    // try_emplace leaves an earlier entry alone, which matches the walk in FindPage stopping at
    // the first hit.
    index.places.try_emplace(page, PageIndex::Place{spreadUid, i, number});
    return false;
  });
  return index;
}

// The page's place in the spreads the document lists, through the index when
// one is given, else by a walk over the lists.
bool FindPage(const DocumentData& data, const PageIndex* index, UID page, PagePlace* place) {
  if (!data.Root() || page == kInvalidUID) return false;
  if (index) {
    const auto it = index->places.find(page);
    // The index covers every listed page, so a miss is final and no walk follows.
    if (it == index->places.end()) return false;
    *place = {data.Get<SpreadRecord>(it->second.spread), it->second.index_in_spread, it->second.number};
    return true;
  }
  bool found = false;
  ForEachListedPage(data, [&](UID listed, UID, const SpreadRecord& spread, std::size_t i, std::int32_t number) {
    if (listed != page) return false;
    *place = {&spread, i, number};
    found = true;
    return true;
  });
  return found;
}

UID FirstPageOf(const DocumentData& data, const SpreadRecord& spread) {
  for (UID page : spread.pages) {
    if (data.Get<LayoutPageRecord>(page)) return page;
  }
  return kInvalidUID;
}

std::u16string DisplayName(const DocumentData& data, const PageIndex* index, UID pageOrSpread);

std::u16string NumberText(const DocumentData& data, const PageIndex* index, UID pageOrSpread) {
  if (const SpreadRecord* spread = data.Get<SpreadRecord>(pageOrSpread)) {
    const UID first = FirstPageOf(data, *spread);
    return first != kInvalidUID ? NumberText(data, index, first) : std::u16string();
  }
  PagePlace place;
  if (!FindPage(data, index, pageOrSpread, &place)) return {};
  // FindPage succeeds only for UIDs that had a page record when listed, which is why the result is
  // dereferenced unchecked.
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  if (!page.number_text.empty()) return page.number_text;
  const std::string digits = std::to_string(place.number);
  // Decimal digits are ASCII, so widening each char gives valid UTF-16.
  return std::u16string(digits.begin(), digits.end());
}

std::u16string DisplayName(const DocumentData& data, const PageIndex* index, UID pageOrSpread) {
  if (const SpreadRecord* spread = data.Get<SpreadRecord>(pageOrSpread)) {
    const UID first = FirstPageOf(data, *spread);
    // A spread whose first page is number 3 and has no stored texts gives "PB: 3"; one without
    // pages gives the prefix alone.
    return kPasteboardPrefix + (first != kInvalidUID ? DisplayName(data, index, first) : std::u16string());
  }
  PagePlace place;
  if (!FindPage(data, index, pageOrSpread, &place)) return {};
  // Tested before the page's own record, so a display name stored on a master page is not used.
  if (place.spread->master) return place.spread->name;
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  return page.display_name.empty() ? NumberText(data, index, pageOrSpread) : page.display_name;
}

std::int32_t Kind(const DocumentData& data, const PageIndex* index, UID pageOrSpread) {
  PagePlace place;
  // A spread's UID is not a listed page, so it leaves here with 0.
  if (!FindPage(data, index, pageOrSpread, &place)) return 0;
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  if (page.kind != 0) return page.kind;
  // With two entries, index 0 gives 1 and index 1 gives 2; with one or three, the kind stays 0.
  if (place.spread->pages.size() != 2) return 0;
  return place.index_in_spread == 0 ? 1 : 2;
}

// Kept with the document until its next edit.
std::shared_ptr<const PageIndex> IndexOf(Document& doc) {
  return doc.Derived<PageIndex>(doc.Data().root, [&] { return BuildPageIndex(doc.Data()); });
}

}  // namespace

std::u16string PageDisplayName(const DocumentData& data, UID pageOrSpread) {
  return DisplayName(data, nullptr, pageOrSpread);
}
std::u16string PageNumberText(const DocumentData& data, UID pageOrSpread) {
  return NumberText(data, nullptr, pageOrSpread);
}
std::int32_t PageKind(const DocumentData& data, UID pageOrSpread) { return Kind(data, nullptr, pageOrSpread); }

std::u16string PageDisplayName(Document& doc, UID pageOrSpread) {
  // The temporary shared_ptr lives until the end of this full expression, so the raw pointer stays
  // valid during the call. Do not store the result of get() in a statement of its own.
  return DisplayName(doc.Data(), IndexOf(doc).get(), pageOrSpread);
}
std::u16string PageNumberText(Document& doc, UID pageOrSpread) {
  return NumberText(doc.Data(), IndexOf(doc).get(), pageOrSpread);
}
std::int32_t PageKind(Document& doc, UID pageOrSpread) { return Kind(doc.Data(), IndexOf(doc).get(), pageOrSpread); }

}  // namespace host
