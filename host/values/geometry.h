/*
 * Plain value types for layout geometry: points, rectangles given by their edges, and matrices
 * that map points. They own no resources and keep no shared state. Matrices combine by Then, in
 * the order in which they are to be applied, and Transform or Transformed carries a point through
 * the result.
 */
#pragma once
// Points, rectangles and affine matrices in pasteboard points (x right, y down).
#include "host/values/base_types.h"

// Starts at the origin. Equality is exact, with no tolerance for rounding.
struct PMPoint {
  PMReal x = 0;
  PMReal y = 0;
  constexpr PMPoint() = default;
  constexpr PMPoint(PMReal ax, PMReal ay) : x(ax), y(ay) {}
  constexpr PMReal X() const { return x; }
  constexpr PMReal Y() const { return y; }
  friend constexpr bool operator==(const PMPoint&, const PMPoint&) = default;
};

// Edges are kept as given and are not reordered, so code that needs left <= right must see to it
// before construction.
class PMRect {
 public:
  constexpr PMRect() = default;
  constexpr PMRect(PMReal left, PMReal top, PMReal right, PMReal bottom)
      : m_Left(left), m_Top(top), m_Right(right), m_Bottom(bottom) {}
  constexpr PMReal Left() const { return m_Left; }
  constexpr PMReal Top() const { return m_Top; }
  constexpr PMReal Right() const { return m_Right; }
  constexpr PMReal Bottom() const { return m_Bottom; }
  // Negative when the edges are swapped: left 10 and right 4 give -6.
  constexpr PMReal Width() const { return m_Right - m_Left; }
  constexpr PMReal Height() const { return m_Bottom - m_Top; }
  constexpr PMPoint LeftTop() const { return {m_Left, m_Top}; }
  constexpr PMPoint RightTop() const { return {m_Right, m_Top}; }
  constexpr PMPoint LeftBottom() const { return {m_Left, m_Bottom}; }
  constexpr PMPoint RightBottom() const { return {m_Right, m_Bottom}; }
  friend constexpr bool operator==(const PMRect&, const PMRect&) = default;

 private:
  PMReal m_Left = 0;
  PMReal m_Top = 0;
  PMReal m_Right = 0;
  PMReal m_Bottom = 0;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
class PMMatrix {
 public:
  // The identity, from the member initializers below; Inverse relies on this for its singular
  // case.
  constexpr PMMatrix() = default;
  constexpr PMMatrix(PMReal a, PMReal b, PMReal c, PMReal d, PMReal tx, PMReal ty)
      : m_A(a), m_B(b), m_C(c), m_D(d), m_Tx(tx), m_Ty(ty) {}
  // Order matters when chaining: Translation(10, 0) followed by a scale of 2 moves the origin to x
  // 20, while the reverse order moves it to 10.
  static PMMatrix Translation(PMReal tx, PMReal ty) { return {1, 0, 0, 1, tx, ty}; }
  static PMMatrix Rotation(PMReal radians);  // counter-clockwise on screen (y down)

  void Transform(PMReal* x, PMReal* y) const;
  // Changes the point in place; Transformed works on a copy instead.
  void Transform(PMPoint* point) const;
  PMPoint Transformed(const PMPoint& point) const;
  // This, then other.
  PMMatrix Then(const PMMatrix& other) const;
  // An identity result does not by itself prove success, since the identity is also its own
  // inverse.
  PMMatrix Inverse() const;  // the identity when the matrix is singular

  constexpr PMReal A() const { return m_A; }
  constexpr PMReal B() const { return m_B; }
  constexpr PMReal C() const { return m_C; }
  constexpr PMReal D() const { return m_D; }
  constexpr PMReal Tx() const { return m_Tx; }
  constexpr PMReal Ty() const { return m_Ty; }
  friend constexpr bool operator==(const PMMatrix&, const PMMatrix&) = default;

 private:
  // The defaults leave points unmoved: x' = x and y' = y.
  PMReal m_A = 1;
  PMReal m_B = 0;
  PMReal m_C = 0;
  PMReal m_D = 1;
  PMReal m_Tx = 0;
  PMReal m_Ty = 0;
};
