// Pages and page items: geometry (0x16C8), hierarchy (0x2C04), a frame's
// content reference (0xB302), layers (0x303) and the utilities 0x832, 0x30C
// and 0x2C5F.
#include "host/core/class_ids.h"
#include "host/core/data_base.h"
#include "host/core/object_access.h"
#include "host/core/view_registration.h"
#include "host/document/document.h"
#include "host/layout/page_geometry.h"
#include "host/layout/page_item_interfaces.h"
#include "host/layout/page_items.h"

namespace host {

namespace {

// HierarchyView and LayerView dereference Record<R>() with no null check, so they rely on this
// test, given to Define, having passed.
template <class R>
bool Holds(Boss& boss) {
  return static_cast<ObjectBoss&>(boss).Record<R>() != nullptr;
}

// Asks InnerBoundsOf instead of one record type, because GeometryView serves both pages and
// frames, which keep their bounds in different records.
bool HasGeometry(Boss& boss) {
  auto& object = static_cast<ObjectBoss&>(boss);
  return InnerBoundsOf(object.Doc().Data(), object.GetUID()) != nullptr;
}

// A frame whose content is unset fails here, so having a FrameRecord is not enough for this
// interface.
bool HasContentRef(Boss& boss) {
  const auto* frame = static_cast<ObjectBoss&>(boss).Record<FrameRecord>();
  return frame && frame->content != kInvalidUID;
}

class GeometryView final : public View<IGeometry, ObjectBoss> {
 public:
  using View::View;
  // The pointer leads to a member of this view that the next call overwrites, so a caller
  // comparing two readings must copy the first.
  const PMRect* GetInnerRect() const override {
    m_Inner = Bounds();
    return &m_Inner;
  }
  void GetPageRect(PMRect& rect) const override { rect = Bounds(); }
  PMMatrix GetInnerToPasteboardMatrix() const override {
    return InnerToPasteboardOf(Owner().Doc().Data(), Owner().GetUID()).value_or(PMMatrix());
  }

 private:
  // Looks the record up on each call, so changed bounds show at once; with no page or frame record
  // the result is a default rectangle.
  PMRect Bounds() const {
    const PMRect* r = InnerBoundsOf(Owner().Doc().Data(), Owner().GetUID());
    return r ? *r : PMRect();
  }
  mutable PMRect m_Inner;
};

class HierarchyView final : public View<IHierarchy, ObjectBoss> {
 public:
  using View::View;
  IPMUnknown* QueryOther() const override {
    const UID parent = Owner().Record<FrameRecord>()->parent;
    // The parent may be of any class, hence the request for kIID_Unknown. The reference from
    // Instantiate passes to the caller, who must release it.
    return parent != kInvalidUID ? Owner().GetDataBase()->Instantiate(parent, kIID_Unknown) : nullptr;
  }
};

class FrameContentRefView final : public View<IFrameContentRef, ObjectBoss> {
 public:
  using View::View;
  // Gives the address of the view's own copy, not of the record's member, and refreshes that copy
  // on each call.
  const UID* GetUIDPtr() const override {
    m_Content = Owner().Record<FrameRecord>()->content;
    return &m_Content;
  }

 private:
  mutable UID m_Content = kInvalidUID;
};

class LayerView final : public View<ILayer, ObjectBoss> {
 public:
  using View::View;
  void GetName(PMString& name) const override { name = PMString(Owner().Record<LayerRecord>()->name); }
  bool16 IsShown() const override { return Owner().Record<LayerRecord>()->visible ? kTrue : kFalse; }
};

// The document data behind an interface of a document object, or null.
const DocumentData* DataOf(const IPMUnknown* item) {
  // With no database behind the item there is no data to search, and both utilities below then
  // write kInvalidUID.
  IDataBase* db = GetDataBase(item);
  return db ? &db->GetDocument().Data() : nullptr;
}

class PageOfItemUtilsView final : public View<IPageOfItemUtils> {
 public:
  using View::View;
  void GetOwnerPageUID(UID* page, const IHierarchy* item, std::int32_t) const override {
    // Without an output there is nothing to do; otherwise *page is written on every path, so a
    // caller never reads a stale UID.
    if (!page) return;
    const DocumentData* data = DataOf(item);
    *page = data ? OwnerPageOf(*data, GetUID(item)) : kInvalidUID;
  }
};

class LayerUtilsView final : public View<ILayerUtils> {
 public:
  using View::View;
  void GetLayerUID(UID* layer, const IHierarchy* item) const override {
    if (!layer) return;
    const DocumentData* data = DataOf(item);
    *layer = data ? LayerOf(*data, GetUID(item)) : kInvalidUID;
  }
};

class HiddenItemUtilsView final : public View<IHiddenItemUtils> {
 public:
  using View::View;
  std::int16_t IsHidden(const UIDRef* item) const override {
    // Takes a database and UID, not an interface, so the item's object need not be instantiated. A
    // reference without a database counts as not hidden.
    if (!item || !item->GetDataBase()) return 0;
    return IsItemHidden(item->GetDataBase()->GetDocument().Data(), item->GetUID()) ? 1 : 0;
  }
};

}  // namespace

void RegisterPageItemViews(ClassRegistry& classes) {
  // Pages share only the geometry view with frames; the hierarchy and content views below read a
  // FrameRecord, which a page lacks.
  for (ClassID cls : {kClass_Page, kClass_TextFrame, kClass_PageItem}) {
    classes.Define<GeometryView>(cls, kIID_Geometry, &HasGeometry);
  }
  for (ClassID cls : {kClass_TextFrame, kClass_PageItem}) {
    classes.Define<HierarchyView>(cls, kIID_Hierarchy, &Holds<FrameRecord>);
    classes.Define<FrameContentRefView>(cls, kIID_FrameContentRef, &HasContentRef);
  }
  classes.Define<LayerView>(kClass_Layer, kIID_Layer, &Holds<LayerRecord>);
  // The utilities need no condition: they find the document through their argument and read
  // nothing from their own boss.
  classes.Define<PageOfItemUtilsView>(kClass_Utilities, kIID_PageOfItemUtils);
  classes.Define<LayerUtilsView>(kClass_Utilities, kIID_LayerUtils);
  classes.Define<HiddenItemUtilsView>(kClass_Utilities, kIID_HiddenItemUtils);
}

}  // namespace host
