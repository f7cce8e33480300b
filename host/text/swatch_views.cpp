// The swatch list of the document object and the colours of swatches.
#include "host/core/class_ids.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/text/swatches.h"

namespace host {

namespace {

// Resolves a name through the UIDs in the document's record, reading each SwatchRecord at call
// time, so a renamed swatch is found without any refresh.
class SwatchListView final : public View<ISwatchList, ObjectBoss> {
 public:
  using View::View;
  bool16 FindByName(UIDRef& swatch, const PMString& name) const override {
    // Cleared first, so each kFalse return leaves an empty ref instead of the caller's old value.
    swatch = UIDRef();
    const DocumentRecord* d = Owner().Record<DocumentRecord>();
    if (!d) return kFalse;
    for (UID uid : d->swatches) {
      const auto* s = Owner().Doc().Data().Get<SwatchRecord>(uid);
      // A UID without a SwatchRecord is skipped; among duplicate names the earliest in list order
      // wins.
      if (s && s->name == name.GetUTF16()) {
        swatch = UIDRef(Owner().GetDataBase(), uid);
        return kTrue;
      }
    }
    return kFalse;
  }
};

class ColorDataView final : public View<IColorData, ObjectBoss> {
 public:
  using View::View;
  std::int32_t GetColorSpace() const override {
    const auto* s = Owner().Record<SwatchRecord>();
    // Without a record this gives 0, neither RGB nor CMYK, and GetComponents gives an empty
    // vector.
    return s ? s->color_space : 0;
  }
  K2Vector<PMReal> GetComponents() const override {
    const auto* s = Owner().Record<SwatchRecord>();
    return s ? K2Vector<PMReal>(s->components.begin(), s->components.end()) : K2Vector<PMReal>();
  }
};

}  // namespace

void RegisterSwatchViews(ClassRegistry& classes) {
  classes.Define<SwatchListView>(kClass_Document, kIID_SwatchList);
  classes.Define<ColorDataView>(kClass_Swatch, kIID_Color);
}

}  // namespace host
