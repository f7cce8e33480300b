#pragma once
// The container's one table of texts: every name and value of its records
// is a 32-bit reference into it (0xFFFFFFFF: no text). A new text gets the
// reference after the largest one held (0, 1, 2, ... for a map filled only
// by AddString); when that is 0xFFFFFFFE, the lowest free one. A map read
// from a container may hold one text under several references: each of
// them resolves to it, and the text finds the one it was paired with last.
// So the text a reference finds always gives that reference's text back.
// QDX_StringsMap_Out writes the table as a bundle of QDX_NumberedString
// records in ascending order of the text (UTF-16 units compared one by one).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/polymorphic.h"
#include "container/qdx_out_nodes.h"

class QDX_StringsMap : public polymorphic {
 public:
  QDX_StringsMap();
  QDX_StringsMap(const QDX_StringsMap&) = delete;
  QDX_StringsMap& operator=(const QDX_StringsMap&) = delete;
  ~QDX_StringsMap() override;

  // Null for 0xFFFFFFFF and for a reference not held; the text stays put
  // while the map lives.
  virtual const char16_t* GetString(std::uint32_t ref) const;
  // The reference of text, entered under the next reference when new. A
  // null text is refused (0xFFFFFFFF), as is a full map.
  virtual std::uint32_t AddString(const char16_t* text);
  // The reference of text or 0xFFFFFFFF; never adds.
  virtual std::uint32_t FindString(const char16_t* text) const;

  std::uint32_t Size() const { return static_cast<std::uint32_t>(m_ByRef->size()); }
  const std::map<std::u16string, std::uint32_t, std::less<>>& ByText() const { return *m_ByText; }
  const std::map<std::uint32_t, std::u16string>& ByRef() const { return *m_ByRef; }

 protected:
  // Enters (ref, text) as read from a container: ref now names text (a text
  // it named before no longer finds it), and text finds ref. Every other
  // reference keeps its text.
  void Enter(std::uint32_t ref, const std::u16string& text);

 private:
  std::uint32_t NextReference();

  using ByTextMap = std::map<std::u16string, std::uint32_t, std::less<>>;
  // The entry of text when the table of recent look-ups has it, else end.
  ByTextMap::const_iterator Recent(std::u16string_view text, std::uint64_t hash) const;
  void Remember(std::uint64_t hash, ByTextMap::const_iterator at);

  // Looked up by view (no text copied to ask), the order the bundle is written in.
  std::unique_ptr<ByTextMap> m_ByText;
  // A few texts (attribute names and values) are asked for again and again:
  // the entries found last, by the text's hash, so those skip the tree.
  // Emptied whenever an entry may leave the tree.
  struct RecentEntry {
    std::uint64_t hash = 0;
    ByTextMap::const_iterator at;
    bool valid = false;
  };
  static constexpr std::size_t kRecent = 1024;
  std::unique_ptr<std::array<RecentEntry, kRecent>> m_Recent;
  std::unique_ptr<std::map<std::uint32_t, std::u16string>> m_ByRef;
  // The texts by reference for the references below its size, null where
  // none is held (a tree walk a look-up is a cache miss a level in a big
  // map); it covers references up to twice the count held (plus a little),
  // so a file's sparse references stay in the tree alone. The texts are
  // the tree's own: its entries are never erased.
  void Index(std::uint32_t ref, const std::u16string* text);
  std::vector<const std::u16string*> m_ByRefDense;
  std::uint32_t m_FreeFrom = 0;  // no reference below it is free
};

class QDX_StringsMap_Out : public QDX_StringsMap, private QDX_OutBundleProcessor {
 public:
  // ProcessBundle of folder with this map, element number 0.
  virtual void WriteBundle(QDX_OutFolder& folder, const char* name);

 private:
  void Process(QDX_OutBundle& bundle) override;
};
