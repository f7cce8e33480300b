#include "export/walk/qdx_document_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "container/debug_trace.h"
#include "container/qdx_records.h"
#include "host/core/interface_ptr.h"
#include "host/layout/spread_interfaces.h"

namespace {

void TracePosition(const char* what, const QDX_WalkPosition& p) {
  DebugTrace("%s story %d paragraph %d run %d position %d table %d\n", what, p.m_Story, p.m_Paragraph, p.m_TextRun,
             p.m_Position, p.m_Table);
}

}  // namespace

QDX_DocumentInfo::QDX_DocumentInfo(IDocument* document, IDocumentObject* docObject, QDX_OutFolder* objectsPool,
                                   QDX_StringsMap_Out* stringsMap)
    : m_Document(document),
      m_Options(kExportPluginID),
      m_DocObject(docObject),
      m_ObjectsPool(objectsPool),
      m_StringsMap(stringsMap) {}

QDX_DocumentInfo::~QDX_DocumentInfo() = default;

std::int32_t QDX_DocumentInfo::InsertTable(const QDX_WalkPosition& position, std::uint32_t charCount,
                                           std::uint32_t tableUID) {
  TracePosition("table", position);
  const std::int32_t index = ++m_TableIdx;
  m_TableIdxs.push_back(static_cast<std::uint32_t>(index));
  m_Tables[static_cast<std::uint32_t>(index)] = QDX_TableEntry{charCount, tableUID};
  return index;
}

std::uint32_t QDX_DocumentInfo::InsertBookmark(const QDX_WalkPosition& position, std::uint32_t uid) {
  TracePosition("bookmark", position);
  const std::uint32_t key = --m_BookmarkKey;
  m_Bookmarks[key] = uid;
  return key;
}

void QDX_DocumentInfo::InsertMarker(const QDX_WalkPosition& position, std::uint32_t poolNumber, std::uint32_t uid,
                                    std::int32_t markerType) {
  TracePosition("marker", position);
  static_cast<void>(poolNumber);
  switch (markerType) {
    case 2: m_IndexMarks.push_back(uid); break;
    case 4: m_Footnotes.push_back(uid); break;
    case 8: m_Endnotes.push_back(uid); break;
    default: break;
  }
}

std::int32_t QDX_DocumentInfo::InsertObject(const QDX_WalkPosition& position) {
  TracePosition("object", position);
  return ++m_ObjectNumber;
}

std::int32_t QDX_DocumentInfo::InsertHyperLink(const QDX_WalkPosition& position) {
  TracePosition("hyperlink", position);
  return ++m_ObjectNumber;
}

void QDX_DocumentInfo::InsertMasterPage(std::uint32_t nameRef, std::uint32_t page) {
  m_MasterPages.emplace(nameRef, QDX_MasterPageEntry{page, 0});
}

void QDX_DocumentInfo::SetMasterPageUsed(std::uint32_t nameRef) {
  auto [first, last] = m_MasterPages.equal_range(nameRef);
  for (auto it = first; it != last; ++it) it->second.m_Applied = 1;
}

bool QDX_DocumentInfo::IsMasterPageUsed(std::int32_t page, std::uint8_t& applied) const {
  applied = 0;
  if (page < 1) page = m_LastCoordPage;
  if (page > 0 && static_cast<std::size_t>(page) > m_MasterPages.size()) return false;
  for (const auto& [nameRef, entry] : m_MasterPages) {
    if (static_cast<std::int64_t>(entry.m_Page) == page) {
      applied = entry.m_Applied;
      break;
    }
  }
  return true;
}

const PageRecord* QDX_DocumentInfo::FindPageRecord(std::int32_t page) const {
  // m_Pages holds page i + 1 at index i, so the look-up is direct.
  if (page >= 1 && static_cast<std::size_t>(page) <= m_Pages.size()) {
    const PageRecord& record = m_Pages[static_cast<std::size_t>(page - 1)];
    if (record.m_PageNumber == page) return record.m_Valid ? &record : nullptr;
  }
  for (const PageRecord& record : m_Pages) {
    if (record.m_PageNumber == page) return record.m_Valid ? &record : nullptr;
  }
  DebugTrace("no record of page %d\n", page);
  return nullptr;
}

std::int32_t QDX_DocumentInfo::GetNumPage(std::uint32_t nameRef, std::uint32_t pageKind, bool onPasteboard,
                                          double x) const {
  auto it = m_MasterPages.find(nameRef);
  if (it == m_MasterPages.end()) {
    DebugTrace("page of master %u: none\n", nameRef);
    return -1;
  }
  auto page = static_cast<std::int32_t>(it->second.m_Page);
  if (onPasteboard) {
    const PageRecord* record = FindPageRecord(page);
    if (record && x > record->m_Values[2] + 1e-8) ++page;
  } else if (pageKind == 2) {
    ++page;
  }
  DebugTrace("page of master %u: %d\n", nameRef, page);
  return page;
}

// The forward search this answers, from the first document page p:
//   stop at p when its record is readable and either the point lies above
//   and left of its right and bottom edges, or the next page's record is
//   readable and its top lies below the point; past the last page, the last.
// A node of the tree is entered only when one of its pages can stop it.
void QDX_DocumentInfo::BuildPageSearch() const {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  PageSearch& s = m_PageSearch;
  s.pages = m_Pages.size();
  s.masters = m_MasterPages.size();
  s.built = true;
  const auto n = static_cast<std::int64_t>(m_Pages.size());
  const std::int64_t first = static_cast<std::int64_t>(m_MasterPages.size()) + 1;
  const std::size_t count = first <= n ? static_cast<std::size_t>(n - first + 1) : 0;
  s.leaves = 1;
  while (s.leaves < count) s.leaves *= 2;
  s.right.assign(2 * s.leaves, kNone);
  s.bottom.assign(2 * s.leaves, kNone);
  s.nextTop.assign(2 * s.leaves, kNone);
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t p = first + static_cast<std::int64_t>(k);
    const PageRecord* record = FindPageRecord(static_cast<std::int32_t>(p));
    if (!record) continue;
    // A value no point is below (NaN) is kept as one nothing is below, so
    // the largest values stay those that can stop the search.
    auto edge = [&](double v) { return std::isnan(v) ? kNone : v; };
    const std::size_t leaf = s.leaves + k;
    s.right[leaf] = edge(record->m_Values[2] - 1e-8);
    s.bottom[leaf] = edge(record->m_Values[3] - 1e-8);
    const PageRecord* next = p < n ? FindPageRecord(static_cast<std::int32_t>(p + 1)) : nullptr;
    if (next) s.nextTop[leaf] = edge(next->m_Values[1] - 1e-8);
  }
  for (std::size_t node = s.leaves - 1; node >= 1; --node) {
    s.right[node] = std::max(s.right[2 * node], s.right[2 * node + 1]);
    s.bottom[node] = std::max(s.bottom[2 * node], s.bottom[2 * node + 1]);
    s.nextTop[node] = std::max(s.nextTop[2 * node], s.nextTop[2 * node + 1]);
  }
}

// True when a page under the node may stop the search (at a leaf: does).
bool QDX_DocumentInfo::PageHolds(std::size_t node, double x, double y) const {
  const PageSearch& s = m_PageSearch;
  return (s.right[node] > x && s.bottom[node] > y) || s.nextTop[node] > y;
}

std::int32_t QDX_DocumentInfo::FindPageByPosition(double x, double y) const {
  const auto n = static_cast<std::int64_t>(m_Pages.size());
  const std::int64_t first = static_cast<std::int64_t>(m_MasterPages.size()) + 1;
  if (first > n) return static_cast<std::int32_t>(n);
  if (!m_PageSearch.built || m_PageSearch.pages != m_Pages.size() || m_PageSearch.masters != m_MasterPages.size())
    BuildPageSearch();
  const PageSearch& s = m_PageSearch;
  // The leftmost leaf that stops the search: down from the root, left first,
  // entering only the nodes that may hold one.
  std::size_t node = 1;
  if (!PageHolds(node, x, y)) return static_cast<std::int32_t>(n);
  for (;;) {
    if (node >= s.leaves) return static_cast<std::int32_t>(first + static_cast<std::int64_t>(node - s.leaves));
    if (PageHolds(2 * node, x, y)) {
      node = 2 * node;
      continue;
    }
    if (PageHolds(2 * node + 1, x, y)) {
      node = 2 * node + 1;
      continue;
    }
    // Neither child can stop it after all: climb to the next right sibling
    // subtree not yet searched.
    for (;;) {
      while (node > 1 && (node & 1) == 1) node /= 2;
      if (node <= 1) return static_cast<std::int32_t>(n);
      ++node;
      if (PageHolds(node, x, y)) break;
    }
  }
}

std::int32_t FindTableId(QDX_DocumentInfo* context, std::uint32_t tableUID) {
  if (context->m_TableIdxs.empty()) return -1;
  for (const auto& [index, entry] : context->m_Tables) {
    if (entry.m_TableUID != tableUID) continue;
    auto& pending = context->m_TableIdxs;
    auto at = std::find(pending.begin(), pending.end(), index);
    if (at == pending.end()) return -1;
    pending.erase(at);
    return static_cast<std::int32_t>(index);
  }
  return -1;
}

std::optional<std::int32_t> QDX_DocumentInfo::PageNameNumber(UID page) {
  const auto [at, fresh] = m_PageNameNumbers.try_emplace(page);
  if (fresh) {
    InterfacePtr<IPageNames> names(m_Document, kIID_PageNames);
    PMString name;
    if (names) names->GetPageName(page, name, 0, 1, 2, 0);
    if (!name.GetUTF16().empty()) at->second = name.GetAsNumber();
  }
  return at->second;
}

std::uint32_t QDX_DocumentInfo::LiteralRef(const char16_t* literal) {
  QDX_StringsMap_Out* map = GetStringsMap();
  if (!map || !literal) return kQDX_None;
  if (map != m_KeptFor) {
    m_KeptLiterals.fill(KeptLiteral{});
    m_KeptFor = map;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(literal);
  std::size_t slot = static_cast<std::size_t>((address >> 1) * 0x9E3779B97F4A7C15ull >> 56) % m_KeptLiterals.size();
  for (std::size_t probe = 0; probe < m_KeptLiterals.size(); ++probe) {
    KeptLiteral& kept = m_KeptLiterals[slot];
    if (kept.text == literal) return kept.ref;
    if (!kept.text) {
      const std::uint32_t ref = map->AddString(literal);
      // A full map refuses; it is asked again next time.
      if (ref != kQDX_None) kept = KeptLiteral{literal, ref};
      return ref;
    }
    slot = (slot + 1) % m_KeptLiterals.size();
  }
  return map->AddString(literal);
}
