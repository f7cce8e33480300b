#include "container/qdx_strings_map.h"

#include <cstring>

#include "container/qdx_records.h"

namespace {

std::uint64_t Mix(std::uint64_t h) { return h ^ (h >> 29); }

// A zero-terminated text as a view and its hash, in one pass.
std::u16string_view ViewAndHash(const char16_t* text, std::uint64_t& hash) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  const char16_t* end = text;
  for (; *end; ++end) {
    h ^= *end;
    h *= 0x100000001B3ull;
  }
  hash = Mix(h);
  return {text, static_cast<std::size_t>(end - text)};
}

bool SameText(const std::u16string& held, std::u16string_view text) {
  return held.size() == text.size() && std::memcmp(held.data(), text.data(), text.size() * sizeof(char16_t)) == 0;
}

}  // namespace

QDX_StringsMap::QDX_StringsMap()
    : m_ByText(std::make_unique<ByTextMap>()),
      m_Recent(std::make_unique<std::array<RecentEntry, kRecent>>()),
      m_ByRef(std::make_unique<std::map<std::uint32_t, std::u16string>>()) {}

QDX_StringsMap::ByTextMap::const_iterator QDX_StringsMap::Recent(std::u16string_view text, std::uint64_t hash) const {
  const RecentEntry& e = (*m_Recent)[hash % kRecent];
  if (e.valid && e.hash == hash && SameText(e.at->first, text)) return e.at;
  return m_ByText->cend();
}

void QDX_StringsMap::Remember(std::uint64_t hash, ByTextMap::const_iterator at) {
  (*m_Recent)[hash % kRecent] = RecentEntry{hash, at, true};
}

QDX_StringsMap::~QDX_StringsMap() = default;

void QDX_StringsMap::Index(std::uint32_t ref, const std::u16string* text) {
  if (ref < m_ByRefDense.size()) {
    m_ByRefDense[ref] = text;
    return;
  }
  if (ref >= 2 * m_ByRef->size() + 1024) return;
  // Grown up to ref: the held references between are entered from the tree.
  const std::size_t from = m_ByRefDense.size();
  m_ByRefDense.resize(std::size_t{ref} + 1, nullptr);
  for (auto it = m_ByRef->lower_bound(static_cast<std::uint32_t>(from)); it != m_ByRef->end() && it->first <= ref;
       ++it) {
    m_ByRefDense[it->first] = &it->second;
  }
}

const char16_t* QDX_StringsMap::GetString(std::uint32_t ref) const {
  if (ref == kQDX_None) return nullptr;
  if (ref < m_ByRefDense.size()) {
    const std::u16string* text = m_ByRefDense[ref];
    return text ? text->c_str() : nullptr;
  }
  auto it = m_ByRef->find(ref);
  return it == m_ByRef->end() ? nullptr : it->second.c_str();
}

std::uint32_t QDX_StringsMap::AddString(const char16_t* text) {
  if (!text) return kQDX_None;
  std::uint64_t hash = 0;
  const std::u16string_view key = ViewAndHash(text, hash);
  if (const auto recent = Recent(key, hash); recent != m_ByText->cend()) return recent->second;
  // One walk down the tree: the place found is where a new text goes.
  const auto at = m_ByText->lower_bound(key);
  if (at != m_ByText->end() && at->first == key) {
    Remember(hash, at);
    return at->second;
  }
  const std::uint32_t ref = NextReference();
  if (ref == kQDX_None) return kQDX_None;  // every reference is held
  // A new reference is nearly always the largest.
  const auto added = m_ByRef->emplace_hint(m_ByRef->end(), ref, key);
  Index(ref, &added->second);
  Remember(hash, m_ByText->emplace_hint(at, key, ref));
  return ref;
}

std::uint32_t QDX_StringsMap::NextReference() {
  if (m_ByRef->empty()) return 0;
  const std::uint32_t largest = m_ByRef->rbegin()->first;
  if (largest + 1 != kQDX_None) return largest + 1;
  // A container held a reference at the top: take the lowest free one.
  // References are never given up, so none below m_FreeFrom is free.
  for (auto it = m_ByRef->lower_bound(m_FreeFrom); it != m_ByRef->end() && it->first == m_FreeFrom; ++it) {
    ++m_FreeFrom;
  }
  return m_FreeFrom;
}

std::uint32_t QDX_StringsMap::FindString(const char16_t* text) const {
  if (!text) return kQDX_None;
  std::uint64_t hash = 0;
  const std::u16string_view key = ViewAndHash(text, hash);
  if (const auto recent = Recent(key, hash); recent != m_ByText->cend()) return recent->second;
  auto it = m_ByText->find(key);
  return it == m_ByText->end() ? kQDX_None : it->second;
}

void QDX_StringsMap::Enter(std::uint32_t ref, const std::u16string& text) {
  if (ref == kQDX_None) return;
  m_Recent->fill(RecentEntry{});  // an entry may be erased below
  auto old = m_ByRef->find(ref);
  if (old != m_ByRef->end()) {
    // The reference names another text now; that text keeps its reference
    // only where it was not this one.
    if (auto byText = m_ByText->find(old->second); byText != m_ByText->end() && byText->second == ref) {
      m_ByText->erase(byText);
    }
    old->second = text;
  } else {
    const auto added = m_ByRef->emplace(ref, text).first;
    Index(ref, &added->second);
  }
  m_ByText->insert_or_assign(text, ref);
}

void QDX_StringsMap_Out::WriteBundle(QDX_OutFolder& folder, const char* name) {
  folder.ProcessBundle(*this, QDX_NumberedString(), name, 0);
}

void QDX_StringsMap_Out::Process(QDX_OutBundle& bundle) {
  for (const auto& [text, ref] : ByText()) bundle.WriteRecord(QDX_NumberedString_Out(ref, text));
}
