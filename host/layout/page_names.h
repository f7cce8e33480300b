#pragma once
// How the host names and numbers pages (interface 0x52C). Master pages are
// numbered among the master spreads' pages, document pages among the
// document spreads' pages, each from 1 in list order.
// - Display form: a master page gives its master spread's name (exactly what
//   0x1402 gives); a document page its stored display name, else its number.
//   A spread's UID stands for its pasteboard (what utility 0x832 gives for a
//   pasteboard item): "PB: " and the display form of the spread's first page.
// - Number form: the stored number text, else the page's number.
// - Kind: the stored kind, else 1 and 2 for the pages of a two-page spread,
//   0 for a page alone or in a spread of more pages, and for a spread.
// Anything that is not a listed page or a spread gives empty texts, kind 0.
#include <cstdint>
#include <string>

#include "host/document/document_data.h"

namespace host {

std::u16string PageDisplayName(const DocumentData& data, UID pageOrSpread);
std::u16string PageNumberText(const DocumentData& data, UID pageOrSpread);
std::int32_t PageKind(const DocumentData& data, UID pageOrSpread);
// The same through an index of the listed pages kept until the document's next edit.
class Document;
std::u16string PageDisplayName(Document& doc, UID pageOrSpread);
std::u16string PageNumberText(Document& doc, UID pageOrSpread);
std::int32_t PageKind(Document& doc, UID pageOrSpread);

inline constexpr char16_t kPasteboardPrefix[] = u"PB: ";

}  // namespace host
