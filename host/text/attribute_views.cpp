// A text attribute: its report (0x9301) and the value interfaces its data backs.
#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/view_registration.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/text/attribute_interfaces.h"
#include "host/text/attribute_value_texts.h"

namespace host {

namespace {

// The name of a swatch, style, group, layer, language or font family, or null.
const std::u16string* NameOf(const DocumentData& data, UID uid) {
  // A pointer is returned so that a record with an empty name stays distinct from an object of
  // none of these kinds, which gives null. It points into the record, so the name has to be copied
  // before the document changes.
  if (const auto* s = data.Get<SwatchRecord>(uid)) return &s->name;
  if (const auto* p = data.Get<ParagraphStyleRecord>(uid)) return &p->name;
  if (const auto* c = data.Get<CharacterStyleRecord>(uid)) return &c->name;
  if (const auto* g = data.Get<StyleGroupRecord>(uid)) return &g->name;
  if (const auto* l = data.Get<LayerRecord>(uid)) return &l->name;
  if (const auto* language = data.Get<LanguageRecord>(uid)) return &language->name;
  if (const auto* family = data.Get<FontFamilyRecord>(uid)) return &family->name;
  return nullptr;
}

class AttrReportView final : public View<IAttrReport, AttributeBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override { name = PMString(Owner().Data().name); }
  void GetValueText(PMString& value, IDataBase* db) const override {
    const AttributeData& a = Owner().Data();
    // The name is looked up on each call, so renaming a style or swatch shows in the report
    // without touching the attribute. With no database, no value object or an object NameOf does
    // not know, the stored text is given, which MakeAttribute leaves empty for UID kinds.
    if (db && a.value_object != kInvalidUID) {
      const DocumentData& data = db->GetDocument().Data();
      // A colour without a swatch name reports its space and components.
      if (const auto* swatch = data.Get<SwatchRecord>(a.value_object); swatch && swatch->name.empty()) {
        value = PMString(UnnamedColorText(swatch->color_space, swatch->components));
        return;
      }
      if (const std::u16string* name = NameOf(data, a.value_object)) {
        value = PMString(*name);
        return;
      }
    }
    value = PMString(a.value);
  }
  // Asked of the owner because this view also serves the unique-ID class, which inherits it from
  // the generic one.
  ClassID GetAttributeClass() const override { return Owner().GetClass(); }
};

class RealValueView final : public View<IRealValue, AttributeBoss> {
 public:
  using View::View;
  const PMReal* GetValuePtr() const override {
    const auto& real = Owner().Data().real;
    // The pointer leads into the attribute's own data. The fallback is a member because a local
    // zero would be gone by the time the caller reads it.
    return real ? &*real : &m_Zero;
  }
  PMReal Get() const override { return Owner().Data().real.value_or(0); }

 private:
  PMReal m_Zero = 0;
};

class IntValueView final : public View<IIntAttrValue, AttributeBoss> {
 public:
  using View::View;
  std::int32_t Get() const override { return Owner().Data().int_value.value_or(0); }
};

class UnderlineTypeView final : public View<IUnderlineType, AttributeBoss> {
 public:
  using View::View;
  std::int32_t GetFirst() const override { return Value()[0]; }
  std::int32_t GetSecond() const override { return Value()[1]; }

 private:
  // Without an underline value both halves read 0.
  std::array<std::int32_t, 2> Value() const { return Owner().Data().underline.value_or(std::array<std::int32_t, 2>{}); }
};

// Adds no operations of its own: being answered at all is what sets the unique-ID attribute apart.
class CustomAttributeView final : public View<ICustomTextAttribute, AttributeBoss> {
 public:
  using View::View;
};

// The cast is unchecked, so these predicates may be registered only for classes whose objects are
// AttributeBoss.
AttributeBoss& Attr(Boss& boss) { return static_cast<AttributeBoss&>(boss); }
bool HasReal(Boss& boss) { return Attr(boss).Data().real.has_value(); }
bool HasInt(Boss& boss) { return Attr(boss).Data().int_value.has_value(); }
bool HasUnderline(Boss& boss) { return Attr(boss).Data().underline.has_value(); }

}  // namespace

void RegisterAttributeViews(ClassRegistry& classes) {
  classes.Define<AttrReportView>(kClass_TextAttribute, kIID_AttrReport);
  // The predicate makes the answer depend on the object and not just its class, so a caller can
  // learn an attribute's value type by asking for the interface.
  classes.Define<RealValueView>(kClass_TextAttribute, kIID_RealValue, &HasReal);
  classes.Define<IntValueView>(kClass_TextAttribute, kIID_IntValue, &HasInt);
  classes.Define<UnderlineTypeView>(kClass_TextAttribute, kIID_UnderlineType, &HasUnderline);
  // The plug-ins' unique-ID attribute: a text attribute that also answers 0x232.
  classes.Inherit(kClass_UniqueIDAttribute, kClass_TextAttribute);
  // Defined on the inheriting class only, so generic text attributes do not answer this interface.
  classes.Define<CustomAttributeView>(kClass_UniqueIDAttribute, kIID_CustomTextAttribute);
}

}  // namespace host
