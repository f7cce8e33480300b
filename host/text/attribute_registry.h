#pragma once
// Every attribute kind this runtime knows: its class, the name its report
// (0x9301) gives, the type of its value with the interface that holds it,
// and the value text the report gives for a value. The export reads
// attributes by these names and texts; the import makes them here
// (MakeAttribute), so both see one table.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/id_types.h"
#include "host/document/document_data.h"

namespace host {

enum class AttributeValueType : std::uint8_t {
  kUID,           // 0x1B01: a swatch, font family, language ...; the text is the object's name
  kBool,          // 0x1B02: "1" on, "0" off
  kClassID,       // 0x1B03: a class (the kerning method)
  kInt,           // 0x1B04
  kReal,          // 0x1B06
  kCase,          // 0x1B0C: 0 Normal, 1 Small Caps, 2 All Caps, 3 Caps To Small Caps
  kText,          // 0x1B0D
  kPosition,      // 0x1B0F: 0 Normal ... 6 Denominator
  kUnderline,     // 0x1B10: on/off as kBool
  kGlyph,         // 0x1B14: a glyph ID
  kPageNumberType,  // 0x1B15: 0 Current, 1 Previous, 2 Next
  kFigureStyle,   // 0x1B16: 0 Tabular Lining ... 4 Default
  kRunInRules,    // 0x1B17: nested-style rules, held as their text
  kPositionForm,  // 0x1B1A: 0 Off ... 5 Isolated
  kPair,          // 0x1B6E: two numbers, "a,b"
  kFeatureList,   // 0x4226: OpenType features, "tag,value" per entry
};

struct AttributeKind {
  ClassID cls;
  std::u16string_view name;  // report name
  AttributeValueType type;
  PMIID valueIID;
};

// The whole table, in class order.
std::span<const AttributeKind> AttributeKinds();
const AttributeKind* FindAttributeKind(ClassID cls);
const AttributeKind* FindAttributeKindNamed(std::u16string_view name);

// One OpenType feature of a feature list.
struct FeatureEntry {
  std::array<char, 4> tag{};
  std::int32_t value = 0;
  friend bool operator==(const FeatureEntry&, const FeatureEntry&) = default;
};

// A value as the import gives it: bool, number (int, enum, glyph), real,
// object, class, text, pair or feature list.
using AttributeValue = std::variant<bool, std::int32_t, double, UID, ClassID, std::u16string,
                                    std::array<std::int32_t, 2>, std::vector<FeatureEntry>>;

// The value text of `value` for kind `kind` (an object's text is its name,
// given by the report; here empty); nullopt when the value does not fit the type.
std::optional<std::u16string> AttributeValueText(const AttributeKind& kind, const AttributeValue& value);

// A new attribute of class cls with value: its report name and value text
// from the table; numbers also held as the int or real value, a pair as the
// underline value, an object as the value object. nullopt for a class the
// table does not hold or a value that does not fit its type.
std::optional<AttributeData> MakeAttribute(ClassID cls, const AttributeValue& value);

}  // namespace host
