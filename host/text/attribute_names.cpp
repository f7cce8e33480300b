/*
 * Both lookups use the registry's table and replace a miss with a fallback, so callers have no
 * null pointer to handle.
 */
#include "host/text/attribute_names.h"

#include "host/core/class_ids.h"
#include "host/text/attribute_registry.h"

namespace host {

ClassID AttributeClassOfName(std::u16string_view name) {
  const AttributeKind* kind = FindAttributeKindNamed(name);
  return kind ? kind->cls : kClass_TextAttribute;
}

std::u16string_view AttributeNameOfClass(ClassID cls) {
  const AttributeKind* kind = FindAttributeKind(cls);
  return kind ? kind->name : std::u16string_view();
}

}  // namespace host
