/*
 * Loads the strings map and the attribute set from their bundles. ReadBundle passes the object
 * itself as processor, and Process then drains the records. The strings must be read first, as
 * attributes are checked against them.
 */
#include "import/reader/qdx_in_tables.h"

#include <string>

#include "import/reader/qdx_in_records.h"

bool QDX_StringsMap_In::ReadBundle(QDX_InFolder& folder, const char* name) {
  return folder.ProcessBundle(*this, QDX_NumberedString(), name, 0);
}

bool QDX_StringsMap_In::Process(QDX_InBundle& bundle) {
  QDX_NumberedString_In record;
  while (bundle.ReadRecord(record)) {
    const std::u16string& s = record.m_String;
    // Without a NUL, find gives npos and substr keeps the whole text.
    Enter(record.m_Ref, s.substr(0, s.find(u'\0')));
  }
  return true;
}

bool QDX_AttrsSet_In::ReadBundle(QDX_InFolder& folder, const char* name, const QDX_StringsMap& strings) {
  // Lent to Process for this call only; without it Process refuses the bundle.
  m_Strings = &strings;
  const bool found = folder.ProcessBundle(*this, QDX_Attr_Rec(), name, 0);
  m_Strings = nullptr;
  return found;
}

bool QDX_AttrsSet_In::Process(QDX_InBundle& bundle) {
  if (!m_Strings) return false;
  QDX_Attr_Rec_In record;
  while (bundle.ReadRecord(record)) {
    if (!m_Strings->GetString(record.m_NameRef) || !m_Strings->GetString(record.m_ValueRef)) continue;
    SetOwn(record.m_NameRef, record.m_ValueRef);
  }
  return true;
}
