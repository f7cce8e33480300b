#pragma once
// The attribute classes whose host numbers are known, with the name text
// their report gives. Attributes of other names use the generic class.
#include <string_view>

#include "host/core/id_types.h"

namespace host {

// kClass_TextAttribute for a name without a known class.
ClassID AttributeClassOfName(std::u16string_view name);
// Empty for a class without a known name.
std::u16string_view AttributeNameOfClass(ClassID cls);

}  // namespace host
