#include "export/walk/style_ref.h"

#include "container/qdx_records.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/text/style_interfaces.h"

std::uint32_t StyleRef(QDX_DocumentInfo* context, const IStyle* style) {
  if (!style) return kQDX_None;
  const UID uid = GetUID(style);
  // Asked for every run: a style's reference is kept for the rest of the
  // document's walk (names do not change during it).
  if (const auto known = context->m_StyleRefs.find(uid); known != context->m_StyleRefs.end()) return known->second;
  // The name is read in the database of the paragraph style table's root
  // group, as the styles set reads it.
  InterfacePtr<IStyleTable> table(context->GetDocumentObject(), kIID_ParagraphStyleTable);
  if (!table) return kQDX_None;
  InterfacePtr<IStyleGroup> root(table->QueryRootGroup());
  if (!root) return kQDX_None;
  InterfacePtr<IStyleName> name(GetDataBase(root.get()), uid, kIID_StyleName);
  if (!name) return kQDX_None;
  PMString text;
  name->GetName(text);
  const std::uint32_t ref = context->GetStringsMap()->AddString(text.GrabUTF16Buffer());
  context->m_StyleRefs.emplace(uid, ref);
  return ref;
}
