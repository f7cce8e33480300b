// Styles (0x218, 0x21B, 0xCA0B), style groups, and the style tables
// (0xCA0C, 0xCA0D) of the document object.
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/text/style_interfaces.h"

namespace host {

namespace {

// Answers the style, name, group and table interfaces by reading the document's records anew on
// each call. A table takes its root group from the document record, a group lists its children,
// and a search by name from a table walks that tree through FindIn. The views keep no copy of
// names or children, so an edit of the records shows at the next call.
const StyleRecord* StyleOf(const ObjectBoss& boss) {
  if (const auto* p = boss.Record<ParagraphStyleRecord>()) return p;
  if (const auto* c = boss.Record<CharacterStyleRecord>()) return c;
  return nullptr;
}

// The name of a style or group; null for anything else.
const std::u16string* NameOf(const DocumentData& data, UID uid) {
  if (const auto* p = data.Get<ParagraphStyleRecord>(uid)) return &p->name;
  if (const auto* c = data.Get<CharacterStyleRecord>(uid)) return &c->name;
  if (const auto* g = data.Get<StyleGroupRecord>(uid)) return &g->name;
  return nullptr;
}

// Depth-first through a group; the file keeps style trees free of cycles and
// at most 64 deep, the bound only guards data made in code.
UID FindIn(const DocumentData& data, UID group, const std::u16string& name, int depth) {
  const auto* g = data.Get<StyleGroupRecord>(group);
  // The root group has depth 0, so groups down to depth 64 are searched. A UID that names no
  // group, as for a table without a root, ends the search here too.
  if (!g || depth > 64) return kInvalidUID;
  for (UID child : g->children) {
    // A group's own name is not compared, so a group called like the wanted style does not hide
    // it. For the children [group G holding X, style X], the X inside G is returned.
    if (data.Get<StyleGroupRecord>(child)) {
      // Relies on kInvalidUID being zero: a search without a result tests false and the loop goes
      // on with the next sibling.
      if (const UID found = FindIn(data, child, name, depth + 1)) return found;
    } else if (const std::u16string* n = NameOf(data, child); n && *n == name) {
      return child;
    }
  }
  return kInvalidUID;
}

class StyleView final : public View<IStyle, ObjectBoss> {
 public:
  using View::View;
  UID GetBaseStyleUID() const override {
    const StyleRecord* s = StyleOf(Owner());
    return s ? s->based_on : kInvalidUID;
  }
  bool16 IsParagraphStyle() const override { return Owner().Record<ParagraphStyleRecord>() ? kTrue : kFalse; }
};

class StyleAttributesView final : public View<IStyleAttributes, ObjectBoss> {
 public:
  using View::View;
  const AttributeBossList* GetAttributeList() const override {
    return Owner().Doc().AttributeList(Owner().GetUID(), AttributeListOwner::kStyle);
  }
};

class StyleNameView final : public View<IStyleName, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    if (const StyleRecord* s = StyleOf(Owner())) {
      name = PMString(s->name);
    } else if (const auto* g = Owner().Record<StyleGroupRecord>()) {
      name = PMString(g->name);
    } else {
      // Cleared so that a caller reusing its string does not take the former name for this
      // object's.
      name.clear();
    }
  }
};

class StyleGroupView final : public View<IStyleGroup, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetChildCount() const override {
    const auto* g = Owner().Record<StyleGroupRecord>();
    return g ? static_cast<std::int32_t>(g->children.size()) : 0;
  }
  UID GetNthChildUID(std::int32_t n) const override {
    const auto* g = Owner().Record<StyleGroupRecord>();
    // With three children, 0 to 2 are valid; -1 and 3 give kInvalidUID. The methods below lean on
    // this check instead of testing n themselves.
    if (!g || n < 0 || static_cast<std::size_t>(n) >= g->children.size()) return kInvalidUID;
    return g->children[static_cast<std::size_t>(n)];
  }
  IStyleGroup* QueryNthChildGroup(std::int32_t n) const override {
    ObjectBoss* child = Owner().Doc().BossOf(GetNthChildUID(n));
    // The reference Query took passes to the caller. The group interface is registered below for
    // the group class, not for the style classes, so a style child gives null.
    return child ? dynamic_cast<IStyleGroup*>(child->Query(kIID_StyleGroup)) : nullptr;
  }
  std::int32_t GetNthChildKind(std::int32_t n) const override {
    const DocumentData& data = Owner().Doc().Data();
    const UID child = GetNthChildUID(n);
    if (data.Get<StyleGroupRecord>(child)) return kGroupNode;
    if (data.Get<ParagraphStyleRecord>(child) || data.Get<CharacterStyleRecord>(child)) return kStyleNode;
    return 0;
  }
  // Looks at the direct children only and matches groups as well as styles, unlike
  // FindStyleByName, which descends and returns styles alone. A child without a name record is
  // passed over.
  UID FindChildByName(const PMString& name) const override {
    const auto* g = Owner().Record<StyleGroupRecord>();
    if (!g) return kInvalidUID;
    const DocumentData& data = Owner().Doc().Data();
    for (UID child : g->children) {
      const std::u16string* n = NameOf(data, child);
      if (n && *n == name.GetUTF16()) return child;
    }
    return kInvalidUID;
  }
};

// One class serves both tables: the flag given at construction picks the root group in
// GetRootGroupUID, and the other methods go through that one.
class StyleTableView final : public View<IStyleTable, ObjectBoss> {
 public:
  StyleTableView(Boss& boss, bool paragraph) : View(boss), m_Paragraph(paragraph) {}
  UID GetRootGroupUID() const override {
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d) return kInvalidUID;
    return m_Paragraph ? d->paragraph_styles : d->character_styles;
  }
  IStyleGroup* QueryRootGroup() const override {
    ObjectBoss* root = Owner().Doc().BossOf(GetRootGroupUID());
    IPMUnknown* p = root ? root->Query(kIID_StyleGroup) : nullptr;
    return dynamic_cast<IStyleGroup*>(p);
  }
  UID FindStyleByName(const PMString& name) const override {
    return FindIn(Owner().Doc().Data(), GetRootGroupUID(), name.GetUTF16(), 0);
  }

 private:
  bool m_Paragraph;
};

// The view's constructor needs a flag besides the boss, so the two tables are registered through
// these factories rather than by view type.
std::unique_ptr<ViewBase> MakeParagraphTable(Boss& boss) { return std::make_unique<StyleTableView>(boss, true); }
std::unique_ptr<ViewBase> MakeCharacterTable(Boss& boss) { return std::make_unique<StyleTableView>(boss, false); }

}  // namespace

void RegisterStyleViews(ClassRegistry& classes) {
  for (ClassID cls : {kClass_ParagraphStyle, kClass_CharacterStyle}) {
    classes.Define<StyleView>(cls, kIID_Style);
    classes.Define<StyleAttributesView>(cls, kIID_StyleAttributes);
    classes.Define<StyleNameView>(cls, kIID_StyleName);
  }
  classes.Define<StyleGroupView>(kClass_StyleGroup, kIID_StyleGroup);
  // Groups share the name view with styles, which is why GetName tries the group record after the
  // style records.
  classes.Define<StyleNameView>(kClass_StyleGroup, kIID_StyleName);
  classes.Define(kClass_Document, kIID_ParagraphStyleTable, &MakeParagraphTable, BossKind::kObject);
  // Both tables sit on the document class and differ only by interface ID. IStyleTable's default
  // ID names the paragraph table, so the character table has to be asked for by its own ID.
  classes.Define(kClass_Document, kIID_CharacterStyleTable, &MakeCharacterTable, BossKind::kObject);
}

}  // namespace host
