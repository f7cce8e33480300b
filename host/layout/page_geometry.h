#pragma once
// The geometry interface (0x16C8) of pages and page items, and the free
// functions that map an item's inner coordinates to the pasteboard. Every
// page and page item stores its inner bounds and its inner-to-pasteboard
// matrix directly (not through its spread), so one matrix maps any point.
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/geometry.h"

class IGeometry : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Geometry;
  // Operation 4: the inner bounds. The pointer stays valid until the next
  // call on this interface or the document's close; callers copy it at once.
  virtual const PMRect* GetInnerRect() const = 0;
  // Operation 8: the rectangle of the page in inner coordinates (for a page
  // item, its inner bounds too); TransformInnerRectToPasteboard maps it.
  virtual void GetPageRect(PMRect& rect) const = 0;
  virtual PMMatrix GetInnerToPasteboardMatrix() const = 0;
};

// The identity for a null geometry: a position already in pasteboard
// coordinates (the character positions of utility 0xBB16) stays as it is.
PMMatrix InnerToPasteboardMatrix(const IGeometry* geometry);
void TransformInnerPointToPasteboard(const IGeometry* geometry, PMPoint* point);
// The bounding box of the rectangle's four mapped corners (a rotated item
// gives its upright bounds).
void TransformInnerRectToPasteboard(const IGeometry* geometry, PMRect* rect);
