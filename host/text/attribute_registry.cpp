/*
 * Keeps one constant table of attribute kinds and builds attribute records from typed values
 * through it. MakeAttribute looks the kind up by class, gets the text from AttributeValueText and
 * fills a record only when both succeed. The value must already hold the alternative its kind
 * expects, as nothing is converted between, say, bool and integer. The find functions return
 * pointers into the static table, which callers may keep but do not own.
 */
#include "host/text/attribute_registry.h"

#include <algorithm>

#include "host/core/class_ids.h"
#include "host/text/attribute_value_texts.h"
#include "host/values/utf16_text.h"

namespace host {

namespace {

using T = AttributeValueType;

// Interface numbers, apart from the class numbers in the table below although the digits overlap:
// 0x1B01 is the interface of UID values here and the class of cColor there.
constexpr PMIID kUIDValue{0x1B01}, kBoolValue{0x1B02}, kClassValue{0x1B03}, kIntValue{0x1B04},
    kRealValue{0x1B06}, kCaseValue{0x1B0C}, kTextValue{0x1B0D}, kPositionValue{0x1B0F}, kUnderlineValue{0x1B10},
    kGlyphValue{0x1B14}, kPageNumberValue{0x1B15}, kFigureValue{0x1B16}, kRunInValue{0x1B17},
    kPositionFormValue{0x1B1A}, kPairValue{0x1B6E}, kFeatureValue{0x4226};

// In class order. Names the export reads are the host's; a few kinds only
// the import writes (keep lines, language, underline colour, nested
// styles) have names of this runtime's choosing.
constexpr std::array kKinds{
    AttributeKind{ClassID(0x1B01), u"cColor", T::kUID, kUIDValue},
    AttributeKind{ClassID(0x1B02), u"cTypeface", T::kText, kTextValue},
    AttributeKind{ClassID(0x1B03), u"cSize", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B06), u"cHorizontalScale", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B07), u"cAutoPairKern", T::kClassID, kClassValue},
    AttributeKind{ClassID(0x1B08), u"cLigatures", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B09), u"cPageNumType", T::kPageNumberType, kPageNumberValue},
    AttributeKind{ClassID(0x1B0A), u"cStrokeWeight", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B0B), u"cTracking", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B10), u"cBaselineShift", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B11), u"cCase", T::kCase, kCaseValue},
    AttributeKind{ClassID(0x1B12), u"cStrokeColor", T::kUID, kUIDValue},
    AttributeKind{ClassID(0x1B13), u"cKerning", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B15), u"cVerticalScale", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B1B), u"cLeading", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B1D), u"cLanguage", T::kUID, kUIDValue},
    AttributeKind{ClassID(0x1B24), u"cNoBreak", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B2A), u"cUnderline", T::kUnderline, kUnderlineValue},
    AttributeKind{ClassID(0x1B2B), u"cFont", T::kUID, kUIDValue},
    AttributeKind{ClassID(0x1B2C), u"cFigureStyle", T::kFigureStyle, kFigureValue},
    AttributeKind{ClassID(0x1B3C), u"cPosition", T::kPosition, kPositionValue},
    AttributeKind{ClassID(0x1B3D), u"cStrikethru", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B40), u"pKeepLines", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B41), u"cStrokeTint", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B42), u"cColorTint", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B43), u"cStrokeOverprint", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B44), u"cOverprint", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B4B), u"cSkew", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B5E), u"cSpecialGlyph", T::kGlyph, kGlyphValue},
    AttributeKind{ClassID(0x1B6C), u"cOTFOrdinal", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B6D), u"cOTFFractions", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B6E), u"cOTFDiscLig", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B6F), u"cOTFTitlAlt", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B75), u"cNestedStyles", T::kRunInRules, kRunInValue},
    AttributeKind{ClassID(0x1B81), u"cOTFPositionForm", T::kPositionForm, kPositionFormValue},
    AttributeKind{ClassID(0x1B89), u"cOTFStylisticSets", T::kInt, kIntValue},
    AttributeKind{ClassID(0x1B8C), u"cOTFContAlt", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x1B8D), u"cUnderlineColor", T::kUID, kUIDValue},
    AttributeKind{ClassID(0x1B91), u"cUnderlineOffset", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B94), u"cUnderlineWeightOffset", T::kReal, kRealValue},
    AttributeKind{ClassID(0x1B95), u"cUnderlineType", T::kPair, kPairValue},
    AttributeKind{ClassID(0x1BCA), u"cOTFSwaAlt", T::kBool, kBoolValue},
    AttributeKind{ClassID(0x42AE), u"cOTFeatureList", T::kFeatureList, kFeatureValue},
    AttributeKind{kClass_UniqueIDAttribute, u"uniqueID", T::kInt, kIntValue},
};

// Texts of the enumerated types, by value.
constexpr std::array<std::u16string_view, 4> kCaseTexts{value_text::kNormal, value_text::kSmallCaps,
                                                        value_text::kAllCaps, value_text::kCapsToSmallCaps};
// The array position is the stored value, so 4 gives "Inferior". An entry inserted in the middle
// would change the text of every value after it.
constexpr std::array<std::u16string_view, 7> kPositionTexts{
    value_text::kNormal,   value_text::kSuperscript, value_text::kSubscript,  value_text::kSuperior,
    value_text::kInferior, value_text::kNumerator,   value_text::kDenominator};
constexpr std::array<std::u16string_view, 3> kPageNumberTexts{u"Current", u"Previous", u"Next"};
constexpr std::array<std::u16string_view, 5> kFigureTexts{u"Tabular Lining", u"Proportional Oldstyle",
                                                          u"Proportional Lining", u"Tabular Oldstyle", u"Default"};
constexpr std::array<std::u16string_view, 6> kPositionFormTexts{u"Off",    u"Automatic", u"Initial",
                                                                u"Medial", u"Final",     u"Isolated"};

// The bound follows the array's size. With the four case texts, 3 gives "Caps To Small Caps" while
// 4 and -1 give nullopt, which in turn makes MakeAttribute refuse the value.
template <std::size_t N>
std::optional<std::u16string> Enumerated(const std::array<std::u16string_view, N>& texts, std::int32_t v) {
  if (v < 0 || static_cast<std::size_t>(v) >= N) return std::nullopt;
  return std::u16string(texts[static_cast<std::size_t>(v)]);
}

std::u16string Decimal(std::int64_t v) { return AsciiToUtf16(std::to_string(v)); }

// The kerning methods the import sets (0x1B07) and the texts the export maps back.
std::u16string KerningMethodText(ClassID method) {
  // A class not listed here becomes "None" instead of failing, so the text alone cannot tell such
  // classes apart; MakeAttribute also keeps the class number in int_value.
  switch (method.Get()) {
    case 0x13803: return value_text::kOptical;
    case 0x3E64: return value_text::kMetrics;
    case 0x3E65: return value_text::kMetricsRomanOnly;
    default: return u"None";
  }
}

}  // namespace

std::span<const AttributeKind> AttributeKinds() { return kKinds; }

// A plain scan that does not depend on the table's order; if a class were entered twice, the first
// entry would be found.
const AttributeKind* FindAttributeKind(ClassID cls) {
  for (const AttributeKind& k : kKinds) {
    if (k.cls == cls) return &k;
  }
  return nullptr;
}

// The match is exact, case included: "ccolor" finds nothing.
const AttributeKind* FindAttributeKindNamed(std::u16string_view name) {
  for (const AttributeKind& k : kKinds) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

std::optional<std::u16string> AttributeValueText(const AttributeKind& kind, const AttributeValue& value) {
  // get_if gives null when the variant holds another alternative, so a value of the wrong type
  // shows up below as a null pointer. These two are fetched ahead of the switch because several
  // kinds share them.
  const auto* b = std::get_if<bool>(&value);
  const auto* i = std::get_if<std::int32_t>(&value);
  switch (kind.type) {
    case T::kUID:
      // An empty string is a success here and differs from nullopt: MakeAttribute goes on and
      // stores the object, whose name the report looks up later.
      if (std::holds_alternative<UID>(value)) return std::u16string();
      return std::nullopt;
    case T::kBool:
    case T::kUnderline:
      // Underline takes a bool as well, so an integer 1 is refused for it.
      if (!b) return std::nullopt;
      return *b ? std::u16string(u"1") : std::u16string(value_text::kOff);
    case T::kClassID:
      if (const auto* c = std::get_if<ClassID>(&value)) return KerningMethodText(*c);
      return std::nullopt;
    case T::kInt:
    case T::kGlyph:
      if (!i) return std::nullopt;
      return Decimal(*i);
    case T::kReal:
      // The text is limited to 15 significant digits, while MakeAttribute keeps the unrounded
      // double in `real`.
      if (const auto* d = std::get_if<double>(&value)) return ScaleText(*d);
      return std::nullopt;
    case T::kCase:
      return i ? Enumerated(kCaseTexts, *i) : std::nullopt;
    case T::kPosition:
      return i ? Enumerated(kPositionTexts, *i) : std::nullopt;
    case T::kPageNumberType:
      return i ? Enumerated(kPageNumberTexts, *i) : std::nullopt;
    case T::kFigureStyle:
      return i ? Enumerated(kFigureTexts, *i) : std::nullopt;
    case T::kPositionForm:
      return i ? Enumerated(kPositionFormTexts, *i) : std::nullopt;
    case T::kText:
    case T::kRunInRules:
      if (const auto* s = std::get_if<std::u16string>(&value)) return *s;
      return std::nullopt;
    case T::kPair:
      if (const auto* p = std::get_if<std::array<std::int32_t, 2>>(&value)) {
        // The pair {3, -1} becomes "3,-1".
        return Decimal((*p)[0]) + u"," + Decimal((*p)[1]);
      }
      return std::nullopt;
    case T::kFeatureList:
      if (const auto* list = std::get_if<std::vector<FeatureEntry>>(&value)) {
        // "tag,value" per entry, entries joined by ","; the import reads the
        // number after the last ",".
        std::u16string out;
        for (const FeatureEntry& e : *list) {
          // The separator goes in front of each entry but the first: ss01 with 1 and liga with 0
          // give "ss01,1,liga,0". An empty list gives an empty text, not nullopt.
          if (!out.empty()) out.push_back(u',');
          for (char c : e.tag) {
            // A tag shorter than four characters is padded with zero bytes, which must not reach
            // the text. The cast through unsigned char keeps a byte above 127 from being
            // sign-extended into an unrelated UTF-16 unit.
            if (c != '\0') out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
          }
          out += u"," + Decimal(e.value);
        }
        return out;
      }
      return std::nullopt;
  }
  // Each enumerator returns inside the switch, so this is reached only by a type value outside the
  // enumeration. Leaving out a default label lets compilers warn when a new type has no case.
  return std::nullopt;
}

std::optional<AttributeData> MakeAttribute(ClassID cls, const AttributeValue& value) {
  const AttributeKind* kind = FindAttributeKind(cls);
  if (!kind) return std::nullopt;
  std::optional<std::u16string> text = AttributeValueText(*kind, value);
  if (!text) return std::nullopt;
  AttributeData a;
  a.class_id = cls;
  a.name = std::u16string(kind->name);
  a.value = std::move(*text);
  // The variant holds one alternative, so at most one of these lines takes effect; texts and
  // feature lists match none and live in `value` alone. The field that gets set also decides which
  // value interface the attribute answers: a size of 12.5 has the text "12.5" and `real` 12.5, and
  // so answers IRealValue but not IIntAttrValue.
  if (const auto* b = std::get_if<bool>(&value)) a.int_value = *b ? 1 : 0;
  if (const auto* i = std::get_if<std::int32_t>(&value)) a.int_value = *i;
  // Metrics kerning, class 0x3E64, is stored as the text "Metrics" with int_value 15972.
  if (const auto* c = std::get_if<ClassID>(&value)) a.int_value = static_cast<std::int32_t>(c->Get());
  if (const auto* d = std::get_if<double>(&value)) a.real = *d;
  if (const auto* u = std::get_if<UID>(&value)) a.value_object = *u;
  if (const auto* p = std::get_if<std::array<std::int32_t, 2>>(&value)) a.underline = *p;
  return a;
}

}  // namespace host
