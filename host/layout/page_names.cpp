#include "host/layout/page_names.h"

#include <string>

namespace host {

namespace {

struct PagePlace {
  const SpreadRecord* spread = nullptr;
  std::size_t index_in_spread = 0;
  std::int32_t number = 0;  // from 1 among the pages of its kind
};

// The page's place in the spreads the document lists; the lists are what
// numbers pages, not the page's own `spread` member.
bool FindPage(const DocumentData& data, UID page, PagePlace* place) {
  const DocumentRecord* root = data.Root();
  if (!root || page == kInvalidUID) return false;
  for (const std::vector<UID>* list : {&root->master_spreads, &root->spreads}) {
    std::int32_t number = 0;
    for (UID spreadUid : *list) {
      const SpreadRecord* spread = data.Get<SpreadRecord>(spreadUid);
      if (!spread) continue;
      for (std::size_t i = 0; i < spread->pages.size(); ++i) {
        if (!data.Get<LayoutPageRecord>(spread->pages[i])) continue;
        ++number;
        if (spread->pages[i] == page) {
          *place = {spread, i, number};
          return true;
        }
      }
    }
  }
  return false;
}

UID FirstPageOf(const DocumentData& data, const SpreadRecord& spread) {
  for (UID page : spread.pages) {
    if (data.Get<LayoutPageRecord>(page)) return page;
  }
  return kInvalidUID;
}

}  // namespace

std::u16string PageDisplayName(const DocumentData& data, UID pageOrSpread) {
  if (const SpreadRecord* spread = data.Get<SpreadRecord>(pageOrSpread)) {
    const UID first = FirstPageOf(data, *spread);
    return kPasteboardPrefix + (first != kInvalidUID ? PageDisplayName(data, first) : std::u16string());
  }
  PagePlace place;
  if (!FindPage(data, pageOrSpread, &place)) return {};
  if (place.spread->master) return place.spread->name;
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  return page.display_name.empty() ? PageNumberText(data, pageOrSpread) : page.display_name;
}

std::u16string PageNumberText(const DocumentData& data, UID pageOrSpread) {
  if (const SpreadRecord* spread = data.Get<SpreadRecord>(pageOrSpread)) {
    const UID first = FirstPageOf(data, *spread);
    return first != kInvalidUID ? PageNumberText(data, first) : std::u16string();
  }
  PagePlace place;
  if (!FindPage(data, pageOrSpread, &place)) return {};
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  if (!page.number_text.empty()) return page.number_text;
  const std::string digits = std::to_string(place.number);
  return std::u16string(digits.begin(), digits.end());
}

std::int32_t PageKind(const DocumentData& data, UID pageOrSpread) {
  PagePlace place;
  if (!FindPage(data, pageOrSpread, &place)) return 0;
  const LayoutPageRecord& page = *data.Get<LayoutPageRecord>(pageOrSpread);
  if (page.kind != 0) return page.kind;
  if (place.spread->pages.size() != 2) return 0;
  return place.index_in_spread == 0 ? 1 : 2;
}

}  // namespace host
