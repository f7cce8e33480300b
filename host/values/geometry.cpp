/*
 * Builds, applies, chains and inverts affine matrices that act on points as row vectors.
 */
#include "host/values/geometry.h"

#include <cmath>

// A quarter turn takes (1, 0) to (0, -1), which is upward on screen.
PMMatrix PMMatrix::Rotation(PMReal radians) {
  const PMReal c = std::cos(radians);
  const PMReal s = std::sin(radians);
  return {c, -s, s, c, 0, 0};
}

void PMMatrix::Transform(PMReal* x, PMReal* y) const {
  // Both results are computed before either is stored, because each needs the old x and y.
  const PMReal nx = m_A * *x + m_C * *y + m_Tx;
  const PMReal ny = m_B * *x + m_D * *y + m_Ty;
  *x = nx;
  *y = ny;
}

void PMMatrix::Transform(PMPoint* point) const { Transform(&point->x, &point->y); }

PMPoint PMMatrix::Transformed(const PMPoint& point) const {
  PMPoint p = point;
  Transform(&p);
  return p;
}

PMMatrix PMMatrix::Then(const PMMatrix& o) const {
  return {m_A * o.m_A + m_B * o.m_C,           m_A * o.m_B + m_B * o.m_D,
          m_C * o.m_A + m_D * o.m_C,           m_C * o.m_B + m_D * o.m_D,
          m_Tx * o.m_A + m_Ty * o.m_C + o.m_Tx, m_Tx * o.m_B + m_Ty * o.m_D + o.m_Ty};
}

PMMatrix PMMatrix::Inverse() const {
  const PMReal det = m_A * m_D - m_B * m_C;
  if (det == 0 || !std::isfinite(det)) return {};
  const PMReal a = m_D / det;
  const PMReal b = -m_B / det;
  const PMReal c = -m_C / det;
  const PMReal d = m_A / det;
  // The offset is undone through the inverted linear part: scale 2 with tx 10 inverts to scale 0.5
  // with tx -5.
  return {a, b, c, d, -(m_Tx * a + m_Ty * c), -(m_Tx * b + m_Ty * d)};
}
