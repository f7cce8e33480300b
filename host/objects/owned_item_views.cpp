// The owned-item interface (0x282) of every class anchored in text.
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/owned_item.h"

namespace host {

namespace {

// Gives ten object classes an interface that has no methods of its own, so the view is empty and
// its presence is the whole answer.
class OwnedItemView final : public View<IOwnedItem, ObjectBoss> {
 public:
  using View::View;
};

}  // namespace

void RegisterOwnedItemViews(ClassRegistry& classes) {
  // A class anchored in text gets the interface here only if it is listed.
  for (ClassID cls : {kClass_HyperlinkTextDestinationMarker, kClass_FootnoteReference, kClass_EndnoteReference,
                      kClass_TextVariableInstance, kClass_TableAnchor, kClass_IndexMark, kClass_InlineObject,
                      kClass_Note, kClass_CrossReferenceMarker, kClass_HiddenConditionalText}) {
    classes.Define<OwnedItemView>(cls, kIID_OwnedItem);
  }
}

}  // namespace host
