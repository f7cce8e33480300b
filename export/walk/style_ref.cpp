#include "export/walk/style_ref.h"

#include "container/qdx_records.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/text/style_interfaces.h"

std::uint32_t StyleRef(QDX_DocumentInfo* context, const IStyle* style) {
  if (!style) return kQDX_None;
  const UID uid = GetUID(style);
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
  return context->GetStringsMap()->AddString(text.GrabUTF16Buffer());
}
