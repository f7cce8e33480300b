// Inline objects: their extent (0x23B) and the inline utility (0x28B).
#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/inline_objects.h"

namespace host {

namespace {

// Answers questions about the extent of inline objects from their InlineObjectRecord. The geometry
// view is defined with HoldsInlineObject as its condition and reads the record of its own object.
// The utility view belongs to no single object, so it finds the record through the database and
// UID of the reference it is given.
bool HoldsInlineObject(Boss& boss) {
  const auto* object = dynamic_cast<ObjectBoss*>(&boss);
  return object && object->Record<InlineObjectRecord>();
}

class InlineGeometryView final : public View<IInlineGeometry, ObjectBoss> {
 public:
  using View::View;
  void GetExtentPair(std::pair<PMReal, PMReal>& pair) const override {
    const auto* r = Owner().Record<InlineObjectRecord>();
    // Without a record the pair is still written, as two zeros.
    pair = r ? std::make_pair(r->extent_pair[0], r->extent_pair[1]) : std::make_pair(PMReal{0}, PMReal{0});
  }
  void GetExtentValue(PMReal& value) const override {
    const auto* r = Owner().Record<InlineObjectRecord>();
    value = r ? r->extent_a : 0;
  }
};

class InlineUtilsView final : public View<IInlineUtils> {
 public:
  using View::View;
  std::int32_t CountsInlineExtent(const UIDRef& item, std::int32_t, std::int32_t, std::int32_t) const override {
    if (!item.GetDataBase()) return 0;
    const auto* r = item.GetDataBase()->GetDocument().Data().Get<InlineObjectRecord>(item.GetUID());
    // A UID that names nothing or another kind of object gives a null record and so 0, the same
    // answer as an extent that does not count.
    return r && r->counts_extent ? 1 : 0;
  }
};

}  // namespace

void RegisterInlineObjectViews(ClassRegistry& classes) {
  // Only with an inline object's record (a plain object may carry the class too).
  classes.Define<InlineGeometryView>(kClass_InlineObject, kIID_InlineGeometry, &HoldsInlineObject);
  classes.Define<InlineUtilsView>(kClass_Utilities, kIID_InlineUtils);
}

}  // namespace host
