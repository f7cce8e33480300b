/*
 * Carries points and rectangles through a geometry's matrix, in place; with either pointer null,
 * the two in-place functions change nothing.
 */
#include "host/layout/page_geometry.h"

#include <algorithm>

PMMatrix InnerToPasteboardMatrix(const IGeometry* geometry) {
  return geometry ? geometry->GetInnerToPasteboardMatrix() : PMMatrix();
}

void TransformInnerPointToPasteboard(const IGeometry* geometry, PMPoint* point) {
  if (!geometry || !point) return;
  geometry->GetInnerToPasteboardMatrix().Transform(point);
}

void TransformInnerRectToPasteboard(const IGeometry* geometry, PMRect* rect) {
  if (!geometry || !rect) return;
  const PMMatrix m = geometry->GetInnerToPasteboardMatrix();
  const PMPoint corners[4] = {m.Transformed(rect->LeftTop()), m.Transformed(rect->RightTop()),
                              m.Transformed(rect->LeftBottom()), m.Transformed(rect->RightBottom())};
  // The extremes are taken over all corners because rotation changes which one is leftmost or
  // topmost: turned by 90 degrees, a 10 by 20 rectangle gives a 20 by 10 box.
  PMReal left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const PMPoint& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  *rect = PMRect(left, top, right, bottom);
}
