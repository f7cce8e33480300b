/*
 * Turns one list of host text attributes into name and value records, both given as string
 * references. A Writer first sorts the attributes into numbered standard slots and, for runs and
 * styles, private slots; a run then fills its gaps from its styles, and last the slots are written
 * out. Slots of a style stay with the caller, so that later runs can inherit from them through the
 * document context. The context also carries the colour tables, the current unique ID and the
 * largest ID from one call to the next, so the order in which nodes are processed matters.
 */
#include "export/walk/qdx_attrs_bundle_processor.h"

#include <cmath>
#include <limits>
#include <string>

#include "container/bounded_string.h"
#include "container/number_format.h"
#include "container/qdx_records.h"
#include "export/walk/attr_record_writers.h"
#include "export/walk/colour_parser.h"
#include "export/walk/font_style_parser.h"
#include "export/walk/number_texts.h"
#include "export/walk/private_attr_table.h"
#include "export/walk/private_data.h"
#include "export/walk/qdx_document_info.h"
#include "export/walk/qdx_story_processor.h"
#include "host/core/class_ids.h"
#include "host/core/interface_ptr.h"
#include "host/core/object_access.h"
#include "host/document/attribute_boss_list.h"
#include "host/session/font_catalog.h"
#include "host/session/session.h"
#include "host/session/session_interfaces.h"
#include "host/text/attribute_interfaces.h"
#include "host/text/fonts.h"
#include "host/text/swatches.h"

namespace {

// Slack for comparing doubles, used for the scale limits and the font metric's maximum.
constexpr double kEpsilon = 1e-8;
constexpr std::int32_t kNumberUnits = 32;

// kNoColor also covers a colour known just by its name, which is written as "predef".
enum ColorKind : std::int32_t { kNoColor = 0, kRGB = 1, kCMYK = 2 };

bool Is(const std::u16string& text, const char16_t* name) { return BoundedCompare(text.c_str(), name) == 0; }

// A colour component: the product in single precision, truncated toward
// zero, held to the 32-bit range.
std::int32_t Component(double value, double scale) {
  // Single precision matters before the cut: 0.29 * 100 is 28.999999999999996 in double, which
  // rounds to 29 as a float, so the result is 29 and not 28.
  const float product = static_cast<float>(value * scale);
  // Casting NaN or an out-of-range float to an integer is undefined, so these cases are settled
  // before the cast. As a float 2147483647 becomes 2147483648, hence >= and not >.
  if (std::isnan(product)) return 0;
  if (product >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (product <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}

// The first of the styles that holds slot `slot` set, or -1.
template <typename Get>
std::int32_t Inherited(const RunAttrSlots* const (&styles)[3], Get get) {
  // The array order is the precedence. A null style, which is what Find gives for an unknown
  // reference, is passed over.
  for (const RunAttrSlots* s : styles) {
    if (s && get(*s) != kNoSlotValue) return get(*s);
  }
  return kNoSlotValue;
}

const RunAttrSlots* Find(const std::map<std::uint32_t, RunAttrSlots>& table, std::uint32_t ref) {
  auto it = table.find(ref);
  return it == table.end() ? nullptr : &it->second;
}

// The process's state while one list is turned into records.
class Writer {
 public:
  // Dereferences m_DocInfo, so Process tests it first. m_Context must stay declared before
  // m_Strings, since members are initialised in declaration order and the second is taken from the
  // first.
  Writer(QDX_AttrsBundleProcessor& p, QDX_OutBundle& bundle)
      : m_P(p), m_Context(*p.m_DocInfo), m_Strings(*m_Context.GetStringsMap()), m_Bundle(bundle) {}

  void Run();

 private:
  // References are unsigned in the string map but signed in the slots, where kNoSlotValue marks an
  // empty one.
  std::int32_t Ref(const std::u16string& text) { return static_cast<std::int32_t>(m_Strings.AddString(text.c_str())); }
  // A string literal's reference (kept by the context after the first).
  std::int32_t Lit(const char16_t* literal) { return static_cast<std::int32_t>(m_Context.LiteralRef(literal)); }
  // One QDX_Attr_Out record (name, value), its two longs handed over as such.
  void WriteAttr(std::uint32_t nameRef, std::uint32_t valueRef) {
    const std::int32_t fields[2] = {static_cast<std::int32_t>(nameRef), static_cast<std::int32_t>(valueRef)};
    m_Bundle.WriteLongs(fields, 2);
  }
  // Both texts literals; the name's reference is asked first, as always.
  void Write(const char16_t* name, const char16_t* value) {
    const std::uint32_t nameRef = m_Context.LiteralRef(name);
    WriteAttr(nameRef, m_Context.LiteralRef(value));
  }
  // The name a literal, the value a text of its own.
  void WriteText(const char16_t* name, const char16_t* value) {
    const std::uint32_t nameRef = m_Context.LiteralRef(name);
    WriteAttr(nameRef, m_Strings.AddString(value));
  }
  void WriteRef(const char16_t* name, std::int32_t valueRef) {
    WriteAttr(m_Context.LiteralRef(name), static_cast<std::uint32_t>(valueRef));
  }
  void WriteNumber(const char16_t* name, std::int32_t value) {
    char16_t text[kNumberUnits];
    FormatLong(static_cast<std::uint32_t>(value), kNumberUnits, text, false);
    WriteText(name, text);
  }

  void ReadUniqueID(IPMUnknown* unique);
  void Attribute(std::int32_t index, IDataBase* db);
  void Colour(const std::u16string& value);
  void PrivateByName(const std::u16string& name, std::u16string value, IAttrReport* report);
  void CompleteRun();
  void Font();
  void WriteColour();
  void WritePosition();
  void ParagraphUniqueID();

  QDX_AttrsBundleProcessor& m_P;
  QDX_DocumentInfo& m_Context;
  QDX_StringsMap_Out& m_Strings;
  QDX_OutBundle& m_Bundle;

  StandardAttrSlots m_LocalStandard;
  // Points at the caller's style slots or at m_LocalStandard; Run sets it before an attribute is
  // read.
  StandardAttrSlots* m_Standard = nullptr;
  std::array<std::int32_t, kPrivateSlotCount> m_RunPrivate{};
  std::int32_t* m_Private = nullptr;  // 41 slots, or null (a paragraph)
  // Held back until the whole list is read, because ApplyFontStyle turns it into slots afterwards.
  std::int32_t m_TypefaceStyle = kNoSlotValue;
  std::int32_t m_ColorKind = kNoColor;
  // For a colour that is neither RGB nor CMYK the first entry holds the name's reference, which
  // tells WriteColour that the list had a colour of its own.
  std::array<std::int32_t, 4> m_Components{kNoSlotValue, kNoSlotValue, kNoSlotValue, kNoSlotValue};
  InterfacePtr<IFontInstance> m_Font;
};

// Works in a fixed order: choose the slots, read the attributes into them, complete them, then
// write. Nothing from the slots may be written before the loop over the list and the font style
// step are done.
void Writer::Run() {
  if (m_P.m_WriteStyleType) Write(u"styletype", m_P.m_IsParagraph ? u"paragraph" : u"character");
  Write(u"non_standart_spec_symbol", m_P.m_NonStandardSymbol ? u"on" : u"off");

  const AttributeBossList* list = m_P.m_Attributes;
  const std::int32_t n = list ? list->CountBosses() : 0;
  IDataBase* db = GetDataBase(m_Context.GetDocumentObject());

  // A style's slots belong to the caller and outlive this Writer, which is how the result is kept.
  // When a run record is present the local slots are used, even if style slots are set too.
  if (m_P.m_StyleSlots && !m_P.m_RunRecord) {
    m_Standard = &m_P.m_StyleSlots->m_Standard;
  } else {
    // The local slots must start out empty, or CompleteRun would take leftovers for the run's own
    // values.
    ResetStandardAttrSlots(m_LocalStandard);
    m_Standard = &m_LocalStandard;
  }
  if (m_P.m_RunRecord) {
    // The run record keeps its slots unsigned; the walk works on them signed.
    for (std::size_t k = 0; k < kPrivateSlotCount; ++k)
      m_RunPrivate[k] = static_cast<std::int32_t>(m_P.m_RunRecord->Slot(k));
    m_Private = m_RunPrivate.data();
  } else if (m_P.m_StyleSlots) {
    m_Private = m_P.m_StyleSlots->m_Private.data();
  }

  InterfacePtr<IPMUnknown> unique;
  if (list) unique = InterfacePtr<IPMUnknown>(list->QueryByClassID(kClass_UniqueIDAttribute, kIID_Unknown));
  // An ID is read for runs alone and parked in the context, where ParagraphUniqueID picks it up
  // later.
  if (unique && !m_P.m_IsParagraph && !m_P.m_StyleSlots) ReadUniqueID(unique.get());

  for (std::int32_t i = 0; i < n; ++i) Attribute(i, db);

  // CompleteRun applies the font style itself, because a run must inherit its family first.
  if (m_P.m_RunRecord) {
    CompleteRun();
  } else {
    ApplyFontStyle(m_Context, static_cast<std::uint32_t>(m_TypefaceStyle), *m_Standard, m_Private);
  }

  // This listtype comes from the paragraph style or is "off". If slot 14 is set, the table below
  // writes a second listtype record after it.
  if (m_P.m_ParaStyleListType != kNoSlotValue) {
    WriteRef(u"listtype", m_P.m_ParaStyleListType);
  } else {
    Write(u"listtype", u"off");
  }

  auto& s = m_Standard->m_Slots;
  // Without a family, neither typeface nor codepage is written.
  if (s[0] != kNoSlotValue) {
    WriteRef(u"typeface", s[0]);
    Font();
  }
  if (s[10] != kNoSlotValue) WriteColour();

  // Bold and italic get a record even when unset, as "off"; the slots in the table below are left
  // out when unset.
  if (s[1] != kNoSlotValue) WriteRef(u"bold", s[1]); else Write(u"bold", u"off");
  if (s[2] != kNoSlotValue) WriteRef(u"italic", s[2]); else Write(u"italic", u"off");
  struct Named {
    const char16_t* name;
    std::size_t slot;
  };
  // The table order is the record order. Three slots share the name "shift", so a run that
  // inherits slot 8 from one style and slot 7 from another gets two shift records, that of slot 8
  // first.
  static constexpr Named kRest[] = {{u"size", 3},   {u"underline", 4},  {u"strike", 5},     {u"caps", 6},
                                    {u"shift", 8},  {u"shift", 7},      {u"shift", 9},      {u"kerning", 11},
                                    {u"tracking", 12}, {u"kern_size", 13}, {u"listtype", 14}};
  for (const Named& r : kRest) {
    if (s[r.slot] != kNoSlotValue) WriteRef(r.name, s[r.slot]);
  }

  if (m_P.m_Position.m_Valid) WritePosition();
  // The ID comes from runs handled earlier, so a paragraph has to be processed after its runs for
  // the ID to be its own.
  if (m_P.m_IsParagraph && !m_P.m_StyleSlots && !m_P.m_RunRecord) ParagraphUniqueID();
}

// Each interface may be absent; the context's ID then keeps its former value.
void Writer::ReadUniqueID(IPMUnknown* unique) {
  InterfacePtr<ICustomTextAttribute> custom(unique, kIID_CustomTextAttribute);
  if (!custom) return;
  InterfacePtr<IIntAttrValue> value(custom.get(), kIID_IntValue);
  if (!value) return;
  const std::int32_t id = value->Get();
  m_Context.m_UniqueID = id;
  // IDs are unsigned: those from 0x80000000 on raise the maximum too.
  if (static_cast<std::uint32_t>(id) > m_Context.m_MaxUniqueID) m_Context.m_MaxUniqueID = static_cast<std::uint32_t>(id);
}

// Files one attribute by its reported name: a known name goes to a standard slot, another to the
// private slots if there are any. An attribute that cannot report itself is skipped, and a later
// attribute with the same name overwrites the earlier slot.
void Writer::Attribute(std::int32_t index, IDataBase* db) {
  InterfacePtr<IPMUnknown> attribute(m_P.m_Attributes->QueryBossN(index, kIID_Unknown));
  if (!attribute) return;
  InterfacePtr<IAttrReport> report(attribute.get(), kIID_AttrReport);
  if (!report) return;
  PMString nameText;
  report->GetName(nameText);
  const std::u16string name = nameText.GrabUTF16Buffer();
  if (Is(name, u"cRubyRelSize") || Is(name, u"cKenRelSize") || Is(name, u"pKinsokuTable")) return;

  PMString valueText;
  report->GetValueText(valueText, db);
  std::u16string value = valueText.GrabUTF16Buffer();
  double real = 0;
  // A real value replaces the reported text, so the number is formatted here. Tracking and kerning
  // are scaled by 1000: 0.025 is written as 25.
  if (InterfacePtr<IRealValue> realValue(report.get(), kIID_RealValue); realValue && realValue->GetValuePtr()) {
    real = *realValue->GetValuePtr();
    if (Is(name, u"cTracking") || Is(name, u"cKerning")) real *= 1000.0;
    value = FormatReal16(real);
  }

  auto& s = m_Standard->m_Slots;
  if (Is(name, u"cFont")) {
    s[0] = Ref(value);
  } else if (Is(name, u"cTypeface")) {
    // The style name alone does not settle bold or italic, so it waits for ApplyFontStyle.
    m_TypefaceStyle = Ref(value);
  } else if (Is(name, u"cUnderline")) {
    s[4] = Lit(Is(value, u"0") ? u"off" : u"single");
  } else if (Is(name, u"cStrikethru")) {
    s[5] = Lit(Is(value, u"0") ? u"off" : u"on");
  } else if (Is(name, u"cCase")) {
    // A text outside these four leaves slot 6 unset, so a run can still inherit it.
    if (Is(value, u"Small Caps")) s[6] = Lit(u"small_caps");
    else if (Is(value, u"All Caps")) s[6] = Lit(u"uppercase");
    else if (Is(value, u"Caps To Small Caps")) s[6] = Lit(u"lowercase");
    else if (Is(value, u"Normal")) s[6] = Lit(u"initial_caps");
  } else if (Is(name, u"cSize")) {
    // The size is doubled: 12 gives 24. It uses the number in real, not the text.
    s[3] = Ref(FormatReal16(2.0 * real));
  } else if (Is(name, u"cPosition")) {
    // Raised forms go to slot 8, lowered ones to slot 7 and "Normal" to slot 9. The separate slot
    // lets CompleteRun tell an explicit "Normal", which blocks inheritance, from no position at
    // all.
    if (Is(value, u"Superior")) s[8] = Lit(u"superior");
    else if (Is(value, u"Inferior")) s[7] = Lit(u"inferior");
    else if (Is(value, u"Numerator")) s[8] = Lit(u"numerator");
    else if (Is(value, u"Denominator")) s[7] = Lit(u"denominator");
    else if (Is(value, u"Superscript")) s[8] = Lit(u"top");
    else if (Is(value, u"Subscript")) s[7] = Lit(u"bottom");
    else if (Is(value, u"Normal")) s[9] = Lit(u"normal");
  } else if (Is(name, u"bnListType")) {
    if (Is(value, u"Numbered")) s[14] = Lit(u"numbered");
    else if (Is(value, u"Bullet")) s[14] = Lit(u"bulleted");
  } else if (Is(name, u"cColor")) {
    Colour(value);
  } else if (Is(name, u"cAutoPairKern")) {
    // A text that matches none of the three names falls through to "2".
    s[11] = Lit(Is(value, u"Optical") ? u"0" : Is(value, u"Metrics") ? u"1" : Is(value, u"Metrics - Roman Only") ? u"3" : u"2");
  } else if (Is(name, u"cTracking")) {
    s[12] = Ref(value);
  } else if (Is(name, u"cKerning")) {
    // Kerning is kept for runs and paragraphs but not for styles, and CompleteRun accordingly does
    // not inherit slot 13.
    if (!m_P.m_StyleSlots) s[13] = Ref(value);
  } else if (Is(name, u"cSpecialGlyph")) {
    // Glyph 0 means none. Otherwise the number goes back to the caller in m_SpecialGlyph, which
    // Font reads after the loop to choose the codepage.
    const std::int32_t glyph = PMString(value).GetAsNumber();
    if (glyph != 0) {
      if (m_Private) m_Private[kPrivateSpecialGlyph] = Lit(u"1");
      m_P.m_SpecialGlyph = glyph;
    }
  } else if (m_Private) {
    PrivateByName(name, std::move(value), report.get());
  }
}

// Looks the value up as a swatch name first and parses it as a colour text if there is no such
// swatch. Either way the colour is known afterwards by the reference of its name, in slot 10.
void Writer::Colour(const std::u16string& value) {
  InterfacePtr<ISwatchList> swatches(m_Context.GetDocumentObject(), kIID_SwatchList);
  if (!swatches) return;
  UIDRef swatch;
  swatches->FindByName(swatch, PMString(value));
  if (swatch.IsSet()) {
    if (InterfacePtr<IColorData> colour(swatch.GetDataBase(), swatch.GetUID(), kIID_Color); colour) {
      const K2Vector<PMReal> c = colour->GetComponents();
      // A component the host does not supply counts as 0, so a short list cannot be read past its
      // end.
      auto at = [&c](std::size_t i) { return i < c.size() ? static_cast<double>(c[i]) : 0.0; };
      const std::int32_t space = colour->GetColorSpace();
      if (space == kColorSpaceRGB) {
        m_ColorKind = kRGB;
        // Components from 0 to 1 become 0 to 255 here and 0 to 100 for CMYK: 0.5 gives 127 in RGB
        // and 50 in CMYK.
        for (std::size_t i = 0; i < 3; ++i) m_Components[i] = Component(at(i), 255.0);
      } else if (space == kColorSpaceCMYK) {
        m_ColorKind = kCMYK;
        for (std::size_t i = 0; i < 4; ++i) m_Components[i] = Component(at(i), 100.0);
      } else {
        // A swatch in another colour space keeps its name alone. Filling the first component stops
        // WriteColour from searching the colour tables, so the type comes out as "predef".
        m_Components[0] = Ref(value);
      }
    }
  } else {
    // Each NextComponent call moves the parser on, so the components must be taken in order.
    ColorValueParser parser(value.c_str());
    if (parser.Mode() == 1) {
      m_ColorKind = kRGB;
      for (std::size_t i = 0; i < 3; ++i) m_Components[i] = parser.NextComponent();
    } else if (parser.Mode() == 2) {
      m_ColorKind = kCMYK;
      for (std::size_t i = 0; i < 4; ++i) m_Components[i] = parser.NextComponent();
    } else {
      m_Components[0] = Ref(value);
    }
  }

  // try_emplace keeps the first components registered for a name; a later colour with the same
  // name does not change them.
  const auto key = static_cast<std::uint32_t>(Ref(value));
  auto component = [this](std::size_t i) { return static_cast<std::uint32_t>(m_Components[i]); };
  if (m_ColorKind == kRGB) {
    m_Context.m_RGBColors.try_emplace(key, std::array<std::uint32_t, 3>{component(0), component(1), component(2)});
  } else if (m_ColorKind == kCMYK) {
    m_Context.m_CMYKColors.try_emplace(
        key, std::array<std::uint32_t, 4>{component(0), component(1), component(2), component(3)});
  }
  m_Standard->m_Slots[10] = static_cast<std::int32_t>(key);
  // A private colour slot is set just for colours without RGB or CMYK components.
  if (m_Private && m_ColorKind == kNoColor) m_Private[kPrivateColor] = static_cast<std::int32_t>(key);
}

void Writer::PrivateByName(const std::u16string& name, std::u16string value, IAttrReport* report) {
  // Not the first match only: "EmptyFontAttribute" fills three slots.
  for (std::size_t k = 1; k < kPrivateSlotCount; ++k) {
    if (!Is(name, kPrivateAttrTable[k])) continue;
    if (k == kPrivateHScale || k == kPrivateVScale) {
      // With p = 5, scales from 0.95 to 1.05 are written as 1. A p of 0 or above 100 switches this
      // off, and the epsilon keeps the limits themselves inside.
      const std::int32_t p = k == kPrivateHScale ? m_Context.m_Options.IgnoreHScale : m_Context.m_Options.IgnoreVScale;
      const double scale = PMString(value).GetAsDouble();
      // A scale within p percent of 100 % is written as exactly 1.
      if (p > 0 && p < 101 && (100.0 - p) / 100.0 - kEpsilon <= scale && scale <= (100.0 + p) / 100.0 + kEpsilon) {
        char16_t one[kNumberUnits];
        FormatDouble(1.0, kNumberUnits, one);
        value = one;
      }
    } else if (k == kPrivateUnderlineType) {
      if (InterfacePtr<IUnderlineType> type(report, kIID_UnderlineType); type) {
        // Twelve units hold the longest 32-bit number, the eleven characters of -2147483648, and
        // its terminator.
        char16_t a[12];
        char16_t b[12];
        FormatLong(static_cast<std::uint32_t>(type->GetSecond()), 12, b, false);
        FormatLong(static_cast<std::uint32_t>(type->GetFirst()), 12, a, false);
        // The second number goes in front: first 3 and second 7 give "7,3".
        value = std::u16string(b) + u"," + a;
      }
    }
    m_Private[k] = Ref(value);
  }
}

// Fills the run's unset slots from its styles, stores the full private set in the run record and
// writes the key of that record. Needs a run record, and m_Private pointing at the signed copy.
void Writer::CompleteRun() {
  const PrivateAttrRecord& record = *m_P.m_RunRecord;
  // Precedence runs from character style to nested style to paragraph style; a value set on the
  // run itself beats them.
  const RunAttrSlots* const styles[3] = {Find(m_Context.m_CharStyles, record.m_Values[PrivateAttrRecord::kCharStyle]),
                                         Find(m_Context.m_CharStyles, record.m_Values[PrivateAttrRecord::kNestedStyle]),
                                         Find(m_Context.m_ParaStyles, record.m_Values[PrivateAttrRecord::kParaStyle])};
  auto& s = m_Standard->m_Slots;
  auto inheritStandard = [&](std::size_t slot) {
    if (s[slot] == kNoSlotValue) s[slot] = Inherited(styles, [slot](const RunAttrSlots& r) { return r.m_Standard.m_Slots[slot]; });
  };
  auto inheritPrivate = [&](std::size_t slot) {
    if (m_Private[slot] == kNoSlotValue) m_Private[slot] = Inherited(styles, [slot](const RunAttrSlots& r) { return r.m_Private[slot]; });
  };

  // The family must be in place before ApplyFontStyle works on the slots.
  inheritStandard(0);
  ApplyFontStyle(m_Context, static_cast<std::uint32_t>(m_TypefaceStyle), *m_Standard, m_Private);
  // If the run has neither bold nor a private typeface, both are taken with italic as a group from
  // the first style that has either. Inheriting them one by one here could combine the faces of
  // different styles.
  if (s[1] == kNoSlotValue && m_Private[kPrivateTypeface] == kNoSlotValue) {
    for (const RunAttrSlots* style : styles) {
      if (style && (style->m_Private[kPrivateTypeface] != kNoSlotValue || style->m_Standard.m_Slots[1] != kNoSlotValue)) {
        m_Private[kPrivateTypeface] = style->m_Private[kPrivateTypeface];
        s[1] = style->m_Standard.m_Slots[1];
        s[2] = style->m_Standard.m_Slots[2];
        break;
      }
    }
  }
  for (std::size_t k = 1; k < kPrivateSlotCount; ++k) inheritPrivate(k);

  // The record must hold the inherited values before it is registered, since the key stands for
  // its full contents.
  for (std::size_t k = 0; k < kPrivateSlotCount; ++k) m_P.m_RunRecord->Slot(k) = static_cast<std::uint32_t>(m_Private[k]);
  const std::uint32_t key = RegisterPrivateAttrs(m_Context, *m_P.m_RunRecord);
  char16_t text[12];
  FormatLong(key, 12, text, false);
  WriteText(u"private", text);

  // A private typeface already describes the face, so bold and italic are inherited singly only
  // without one.
  if (m_Private[kPrivateTypeface] == kNoSlotValue) {
    inheritStandard(1);
    inheritStandard(2);
  }
  for (std::size_t slot : {std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{6}}) inheritStandard(slot);
  // "normal" is never inherited, and a run with any position of its own takes none.
  if (s[7] == kNoSlotValue && s[8] == kNoSlotValue && s[9] == kNoSlotValue) {
    inheritStandard(8);
    inheritStandard(7);
  }
  // Slot 13 is left out on purpose: kerning counts just where the run itself has it.
  for (std::size_t slot : {std::size_t{10}, std::size_t{11}, std::size_t{12}, std::size_t{14}}) inheritStandard(slot);
}

// Looks up the font by family to raise the context's largest metric and to choose the codepage. A
// missing font manager, family or font skips the metric.
void Writer::Font() {
  const char16_t* family = m_Strings.GetString(static_cast<std::uint32_t>(m_Standard->m_Slots[0]));
  InterfacePtr<IFontMgr> fonts(GetExecutionContextSession(), kIID_FontMgr);
  if (fonts && family) m_Font = InterfacePtr<IFontInstance>(fonts->QueryFont(PMString(family), 0, 0x40000000, 2, 0));
  if (m_Font) {
    PMReal metric = 0;
    m_Font->GetMetric(metric, static_cast<std::uint64_t>(m_Context.m_RunThreadValue));
    if (static_cast<double>(metric) > m_Context.m_RunAttrMax + kEpsilon) m_Context.m_RunAttrMax = metric;
  }
  // The -1 default means the list had no special glyph. With one, the codepage is 5 whatever the
  // font; otherwise it depends on the descriptor, and no record is written if that cannot be had.
  if (m_P.m_SpecialGlyph == -1) {
    std::uint8_t descriptor[host::kFontDescriptorSize] = {};
    if (m_Font && m_Font->GetDescriptor(descriptor) != 0) Write(u"codepage", descriptor[host::kFontDescriptorCharSetByte] == 2 ? u"5" : u"1200");
  } else {
    Write(u"codepage", u"5");
  }
}

void Writer::WriteColour() {
  // The tables use the same name reference as key that Colour stored in slot 10.
  const auto name = static_cast<std::uint32_t>(m_Standard->m_Slots[10]);
  bool noComponent = true;
  for (std::int32_t c : m_Components) noComponent = noComponent && c == kNoSlotValue;
  // A name that came from a style: its kind is what the colour tables learned.
  if (m_ColorKind == kNoColor && noComponent) {
    if (m_Context.m_RGBColors.count(name)) m_ColorKind = kRGB;
    else if (m_Context.m_CMYKColors.count(name)) m_ColorKind = kCMYK;
  }
  Write(u"color_type", m_ColorKind == kRGB ? u"RGB" : m_ColorKind == kCMYK ? u"CMYK" : u"predef");
  WriteRef(u"color_name", static_cast<std::int32_t>(name));
}

void Writer::WritePosition() {
  const PageRecord& p = m_P.m_Position;
  const auto masters = static_cast<std::int32_t>(m_Context.m_MasterPages.size());
  // Master pages are taken off the page number: page 7 with 2 masters gives 5.
  WriteNumber(u"sectional_pos", p.m_PageNumber - masters);
  WriteNumber(u"horizontal_pos", TruncateCoordinate(p.m_Values[0]));
  WriteNumber(u"vertical_pos", TruncateCoordinate(p.m_Values[1]));
  WriteNumber(u"width", TruncateCoordinate(p.m_Values[2]));
  WriteNumber(u"height", TruncateCoordinate(p.m_Values[3]));
  char16_t angle[kNumberUnits];
  // The angle keeps its fraction, unlike the four coordinates above, which are truncated.
  FormatDouble(p.m_Values[4], kNumberUnits, angle);
  WriteText(u"angle", angle);
}

void Writer::ParagraphUniqueID() {
  // -1 means no ID is waiting. After ID 5 is written it stays in the context; a next paragraph
  // without an ID finds 5 already seen and resets it to -1, and the one after that stops here.
  if (m_Context.m_UniqueID == -1) return;
  const auto id = static_cast<std::uint32_t>(m_Context.m_UniqueID);
  // Written once per value: a later paragraph whose runs carry it again gets none.
  if (!m_Context.m_SeenUniqueIDs.try_emplace(id, 1).second) {
    m_Context.m_UniqueID = -1;
    return;
  }
  WriteNumber(u"uniqID", m_Context.m_UniqueID);
}

}  // namespace

// Without a document context no records are written. The Writer lives for this call alone, so what
// must last goes into the context or the caller's fields.
void QDX_AttrsBundleProcessor::Process(QDX_OutBundle& bundle) {
  if (!m_DocInfo) return;
  Writer(*this, bundle).Run();
}
