/*
 * Filters container values before they reach the host: UIDs by validity and class, numbers by
 * range.
 */
#include "import/engine/container_values.h"

#include <algorithm>
#include <cmath>

#include "host/core/data_base.h"

UID CheckedUID(IDataBase* db, std::uint32_t value, std::initializer_list<ClassID> classes) {
  // Validity is checked first, so the class is asked only of a UID the database accepts.
  if (!db || value == kInvalidUID || !db->IsValidUID(value)) return kInvalidUID;
  const ClassID cls = db->GetClass(value);
  for (ClassID wanted : classes) {
    if (cls == wanted) return value;
  }
  return kInvalidUID;
}

namespace {
std::optional<double> Bound(double value, double low, double high) {
  // std::clamp would pass a NaN through; infinities do end at the bounds.
  if (std::isnan(value)) return std::nullopt;
  return std::clamp(value, low, high);
}
}  // namespace

std::optional<double> BoundPointSize(double value) { return Bound(value, kMinPointSize, kMaxPointSize); }
std::optional<double> BoundTracking(double value) { return Bound(value, kMinTracking, kMaxTracking); }
std::optional<double> BoundKerning(double value) { return Bound(value, kMinKerning, kMaxKerning); }
