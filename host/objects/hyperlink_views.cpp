// Hyperlink sources, destinations and destination markers, and the
// hyperlink utility (0x1351F).
#include "host/core/class_ids.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/objects/hyperlinks.h"
#include "host/text/text_model.h"

namespace host {

namespace {

class HyperlinkSourceView final : public View<IHyperlinkSource, ObjectBoss> {
 public:
  using View::View;
  UID GetUID() const override { return Owner().GetUID(); }
};

class HyperlinkSourceNameView final : public View<IHyperlinkSourceName, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    name = s ? PMString(s->name) : PMString();
  }
};

class HyperlinkDestNumberView final : public View<IHyperlinkDestNumber, ObjectBoss> {
 public:
  using View::View;
  std::uint32_t GetDestNumber() const override {
    const auto* s = Owner().Record<HyperlinkSourceRecord>();
    return s ? s->destination_number : 0;
  }
};

class HyperlinkDestinationView final : public View<IHyperlinkDestination, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override {
    const auto* d = Owner().Record<HyperlinkDestinationRecord>();
    name = d ? PMString(d->name) : PMString();
  }
  void GetTypeName(PMString& name) const override {
    const auto* d = Owner().Record<HyperlinkDestinationRecord>();
    name = d ? PMString(d->type_name) : PMString();
  }
};

class DestinationMarkerView final : public View<IDestinationMarker, ObjectBoss> {
 public:
  using View::View;
  void GetDestinationUID(std::uint32_t& uid) const override {
    const auto* m = Owner().Record<DestinationMarkerRecord>();
    uid = m ? m->destination : kInvalidUID;
  }
};

class HyperlinkUtilsView final : public View<IHyperlinkUtils> {
 public:
  using View::View;
  std::int32_t IsCrossReference(IDataBase* db, UID uid) const override {
    if (!db) return 0;
    const auto* s = db->GetDocument().Data().Get<HyperlinkSourceRecord>(uid);
    return s && s->cross_reference ? 1 : 0;
  }

  IHyperlinkSource* QuerySourceAt(const ITextModel* model, TextIndex index, TextIndex* start,
                                  TextIndex* end) const override {
    const UIDRef story = GetUIDRef(model);
    if (!story.IsSet()) return nullptr;
    const DocumentData& data = story.GetDataBase()->GetDocument().Data();
    const DocumentRecord* root = data.Root();
    if (!root) return nullptr;
    for (UID uid : root->hyperlink_sources) {
      const auto* s = data.Get<HyperlinkSourceRecord>(uid);
      if (!s || s->story != story.GetUID() || index < s->start || index >= s->end) continue;
      auto* source = static_cast<IHyperlinkSource*>(story.GetDataBase()->Instantiate(uid, kIID_HyperlinkSource));
      if (!source) continue;
      if (start) *start = s->start;
      if (end) *end = s->end;
      return source;
    }
    return nullptr;
  }
};

}  // namespace

void RegisterHyperlinkViews(ClassRegistry& classes) {
  classes.Define<HyperlinkSourceView>(kClass_HyperlinkSource, kIID_HyperlinkSource);
  classes.Define<HyperlinkSourceNameView>(kClass_HyperlinkSource, kIID_HyperlinkSourceName);
  classes.Define<HyperlinkDestNumberView>(kClass_HyperlinkSource, kIID_HyperlinkDestNumber);
  classes.Define<HyperlinkDestinationView>(kClass_HyperlinkDestination, kIID_HyperlinkDestination);
  classes.Define<DestinationMarkerView>(kClass_HyperlinkTextDestinationMarker, kIID_DestinationMarker);
  classes.Define<HyperlinkUtilsView>(kClass_Utilities, kIID_HyperlinkUtils);
}

}  // namespace host
