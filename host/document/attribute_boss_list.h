#pragma once
// A list of text attribute objects: a style's attributes or a run's local
// overrides. Lists are not reference counted: the document keeps each one
// until it closes, also after later edits (a walk may hold one while it
// inserts text).
#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/boss.h"
#include "host/document/document_data.h"

namespace host {

// One attribute of a list; answers the report, and the value interfaces its data backs.
class AttributeBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kAttribute;
  BossKind Kind() const override { return kKind; }
  AttributeBoss(Session& session, Document* document, AttributeData data);
  const AttributeData& Data() const { return m_Data; }
  Document* GetDocument() const override { return m_Document; }
  ClassID FallbackClass() const override { return kClass_TextAttribute; }

 private:
  Document* m_Document;
  AttributeData m_Data;
};

}  // namespace host

class AttributeBossList {
 public:
  AttributeBossList(host::Session& session, host::Document* document, const host::AttributeList& attributes);
  // An empty list a caller fills (ApplyAttribute) and hands to an apply
  // operation; its attributes belong to no document.
  explicit AttributeBossList(host::Session& session) : m_Session(&session) {}
  AttributeBossList(const AttributeBossList&) = delete;
  AttributeBossList& operator=(const AttributeBossList&) = delete;

  std::int32_t CountBosses() const { return static_cast<std::int32_t>(m_Bosses.size()); }
  // Interface iid (commonly IID 0x101) of the n-th attribute, with a reference; null out of range.
  IPMUnknown* QueryBossN(std::int32_t n, PMIID iid) const;
  // The first attribute of class cls, with a reference; null when none.
  IPMUnknown* QueryByClassID(ClassID cls, PMIID iid) const;
  ClassID GetClassN(std::int32_t n) const;

  // Puts the attribute in: it takes the place of the attribute of its
  // class, else it is added at the end.
  void ApplyAttribute(const host::AttributeData& attribute);
  // Removes the attribute of class cls.
  void ClearOverride(ClassID cls);

  // The runtime's own: the boss of the n-th attribute, null out of range.
  host::AttributeBoss* BossN(std::int32_t n) const;
  std::int32_t LiveReferences() const;
  // The attributes' data, in list order.
  host::AttributeList Attributes() const;
  // Whether the list holds exactly these attributes, in this order.
  bool Holds(const host::AttributeList& attributes) const;

 private:
  host::Session* m_Session = nullptr;
  host::Document* m_Document = nullptr;
  std::vector<std::unique_ptr<host::AttributeBoss>> m_Bosses;
  // Replaced or cleared attributes: a caller may still hold a reference.
  std::vector<std::unique_ptr<host::AttributeBoss>> m_Retired;
};
