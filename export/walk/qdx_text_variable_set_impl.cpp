/*
 * Walks the document's variable table and writes each variable as a short sequence of text runs.
 * The runs are ordinary QDX_TextRunProcessor objects without styles or overrides, so they carry no
 * attribute bundle. Their strings are borrowed, which works because each run is written before the
 * lambda that builds it returns.
 */
#include "export/walk/qdx_text_variable_set_impl.h"

#include <cstdio>

#include "export/walk/container_node_names.h"
#include "export/walk/qdx_text_run_processor.h"
#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/objects/text_variables.h"

// Three types share "Date", so the type cannot be recovered from the name alone.
const char16_t* TextVariableKindName(std::uint32_t type) {
  switch (type) {
    case 0xCAAC:
    case 0xCAA1:
    case 0xCAAB: return u"Date";
    case 0xCAA9: return u"ChapterNum";
    case 0xCAA6: return u"FileName";
    case 0xCAA8: return u"TotalPages";
    case 0xCAAA: return u"RunningHeader";
    default: return u"";
  }
}

void QDX_TextVariableSet_Impl::Process(QDX_OutFolder& folder) {
  InterfacePtr<ITextVariableTable> table(m_DocInfo->GetDocumentObject(), kIID_VariableTable);
  if (!table) return;
  const std::int32_t count = table->GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    InterfacePtr<ITextVariable> variable(table->QueryNth(i));
    if (!variable) continue;
    UID uid = kInvalidUID;
    // The UID is reached in two steps, from name to key and from key to UID.
    table->GetUIDForKey(uid, table->FindEntryByName(variable->GetName()).GetKey());
    QDX_TextVariableDeclaration declaration(m_DocInfo, variable.get(), uid);
    // The table index is the item number, so a variable that cannot be queried leaves a gap: if
    // the second of three is missing, items 0 and 2 are written.
    AddItem(folder, declaration, static_cast<std::uint32_t>(i));
  }
}

void QDX_TextVariableDeclaration::Process(QDX_OutFolder& folder) {
  char number[16];
  // The longest result, "-2147483648", takes 12 bytes with its terminator and fits.
  std::snprintf(number, sizeof number, "%d", static_cast<std::int32_t>(m_VariableUID));
  const PMString uidText(number);
  const WideString name = m_Variable->GetName();
  const std::uint32_t type = m_Variable->GetType().Get();
  auto recordRun = [&](std::uint32_t n, const WideString& value) {
    // The length of 0 keeps a one-character value from being taken for a paragraph end; the value
    // itself travels as the run's name.
    QDX_TextRunProcessor run(m_DocInfo, nullptr, nullptr, nullptr, nullptr, value.GrabUTF16Buffer(), 0, 0,
                             value.GrabUTF16Buffer(), uidText.GrabUTF16Buffer(), false, true);
    AddChild(folder, run, n, qdx_nodes::kTextRunItem);
  };
  auto textRun = [&](std::uint32_t n, const WideString& text) {
    const auto length = static_cast<std::int32_t>(text.GetUTF16().size());
    QDX_TextRunProcessor run(m_DocInfo, nullptr, nullptr, nullptr, nullptr, text.GrabUTF16Buffer(), length, 0,
                             nullptr, nullptr, false, false);
    AddChild(folder, run, n, qdx_nodes::kTextRunItem);
  };

  recordRun(0, name);
  if (type == kClass_VariableCustomText.Get()) {
    textRun(1, m_Variable->GetCustomText());
    return;
  }
  textRun(1, m_Variable->GetTextBefore());
  // The temporary string lives until recordRun returns, so the run may point into it.
  recordRun(2, WideString(PMString(TextVariableKindName(type))));
  textRun(3, m_Variable->GetTextAfter());
}
