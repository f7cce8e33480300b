// The style-edit utility (0x23E) and its command.
#include "host/text/style_edit.h"

#include "host/core/class_ids.h"
#include "host/core/command.h"
#include "host/core/data_base.h"
#include "host/core/view_registration.h"
#include "host/document/attribute_boss_list.h"
#include "host/document/document.h"
#include "host/session/session.h"
#include "host/text/style_interfaces.h"

namespace host {

namespace {

// Builds and runs the command that merges a list of attributes into the own list of a paragraph or
// character style. CreateEditStyleCmd only packs the document, the UID and a copy of the
// attributes into a closure; when the command runs, the closure tests again that the document is
// open and the style exists, then lets EditStyleAttributes change the record that StyleIn finds.
StyleRecord* StyleIn(DocumentData& data, UID uid) {
  if (auto* p = data.Get<ParagraphStyleRecord>(uid)) return p;
  if (auto* c = data.Get<CharacterStyleRecord>(uid)) return c;
  return nullptr;
}

class StyleEditUtilsView final : public View<IStyleEditUtils> {
 public:
  using View::View;
  ICommand* CreateEditStyleCmd(const UIDRef& style, const AttributeBossList& attributes) const override {
    IDataBase* db = style.GetDataBase();
    if (!db) return nullptr;
    Document* doc = &db->GetDocument();
    Session& session = doc->GetSession();
    const UID uid = style.GetUID();
    AttributeList list = attributes.Attributes();
    const std::string what = "edit style " + std::to_string(uid) + ": " + std::to_string(list.size()) + " attributes";
    return MakeCommand(session, kClass_EditStyleCmd, "EditStyle", what, [&session, doc, uid, list] {
      // The closure holds a bare document pointer that may have gone stale since the command was
      // made, so this test must come before any use of it.
      if (!session.IsOpen(doc)) return kFailure;
      const DocumentData& data = doc->Data();
      // Tested on the read-only data, so that a UID naming no style fails before Edit() is taken,
      // which would drop the document's derived entries.
      if (!data.Get<ParagraphStyleRecord>(uid) && !data.Get<CharacterStyleRecord>(uid)) return kFailure;
      return EditStyleAttributes(doc->Edit(), uid, list) ? kSuccess : kFailure;
    });
  }
};

}  // namespace

bool EditStyleAttributes(DocumentData& data, UID style, const AttributeList& attributes) {
  StyleRecord* s = StyleIn(data, style);
  if (!s) return false;
  if (!s->attributes) s->attributes = AttributeList{};
  for (const AttributeData& a : attributes) {
    bool replaced = false;
    for (AttributeData& own : *s->attributes) {
      // Matching is by class alone: own classes {A, B} given {B, C} become {A, new B, C}. A class
      // given twice ends with its last value.
      if (own.class_id == a.class_id) {
        own = a;
        replaced = true;
        break;
      }
    }
    if (!replaced) s->attributes->push_back(a);
  }
  return true;
}

void RegisterStyleEditViews(ClassRegistry& classes) {
  classes.Define<StyleEditUtilsView>(kClass_Utilities, kIID_StyleEditUtils);
}

}  // namespace host
