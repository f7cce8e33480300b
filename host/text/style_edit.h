#pragma once
// Edits of a style's own attributes (the style-edit utility 0x23E).
#include "host/document/document_data.h"

namespace host {

// Puts each attribute into the style's attribute list: it replaces the
// attribute of its class, else it is added (a style without a list gets
// one). False, changing nothing, when `style` names no style.
bool EditStyleAttributes(DocumentData& data, UID style, const AttributeList& attributes);

}  // namespace host
