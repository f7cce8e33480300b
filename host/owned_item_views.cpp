// The owned-item interface (0x282) of every class anchored in text.
#include "host/class_ids.h"
#include "host/document.h"
#include "host/owned_item.h"
#include "host/view_registration.h"

namespace host {

namespace {

class OwnedItemView final : public View<IOwnedItem, ObjectBoss> {
 public:
  using View::View;
};

}  // namespace

void RegisterOwnedItemViews(ClassRegistry& classes) {
  for (ClassID cls : {kClass_HyperlinkTextDestinationMarker, kClass_FootnoteReference, kClass_EndnoteReference,
                      kClass_TextVariableInstance, kClass_TableAnchor, kClass_IndexMark, kClass_InlineObject}) {
    classes.Define<OwnedItemView>(cls, kIID_OwnedItem);
  }
}

}  // namespace host
