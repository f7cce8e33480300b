#include "container/qdx_strings_map.h"

#include "container/qdx_records.h"

QDX_StringsMap::QDX_StringsMap()
    : m_ByText(std::make_unique<std::map<std::u16string, std::uint32_t, std::less<>>>()),
      m_ByRef(std::make_unique<std::map<std::uint32_t, std::u16string>>()) {}

QDX_StringsMap::~QDX_StringsMap() = default;

const char16_t* QDX_StringsMap::GetString(std::uint32_t ref) const {
  if (ref == kQDX_None) return nullptr;
  auto it = m_ByRef->find(ref);
  return it == m_ByRef->end() ? nullptr : it->second.c_str();
}

std::uint32_t QDX_StringsMap::AddString(const char16_t* text) {
  if (!text) return kQDX_None;
  const std::u16string_view key(text);
  // One walk down the tree: the place found is where a new text goes.
  const auto at = m_ByText->lower_bound(key);
  if (at != m_ByText->end() && at->first == key) return at->second;
  const std::uint32_t ref = NextReference();
  if (ref == kQDX_None) return kQDX_None;  // every reference is held
  // A new reference is nearly always the largest.
  m_ByRef->emplace_hint(m_ByRef->end(), ref, key);
  m_ByText->emplace_hint(at, key, ref);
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
  auto it = m_ByText->find(std::u16string_view(text));
  return it == m_ByText->end() ? kQDX_None : it->second;
}

void QDX_StringsMap::Enter(std::uint32_t ref, const std::u16string& text) {
  if (ref == kQDX_None) return;
  auto old = m_ByRef->find(ref);
  if (old != m_ByRef->end()) {
    // The reference names another text now; that text keeps its reference
    // only where it was not this one.
    if (auto byText = m_ByText->find(old->second); byText != m_ByText->end() && byText->second == ref) {
      m_ByText->erase(byText);
    }
    old->second = text;
  } else {
    m_ByRef->emplace(ref, text);
  }
  m_ByText->insert_or_assign(text, ref);
}

void QDX_StringsMap_Out::WriteBundle(QDX_OutFolder& folder, const char* name) {
  folder.ProcessBundle(*this, QDX_NumberedString(), name, 0);
}

void QDX_StringsMap_Out::Process(QDX_OutBundle& bundle) {
  for (const auto& [text, ref] : ByText()) bundle.WriteRecord(QDX_NumberedString_Out(ref, text));
}
