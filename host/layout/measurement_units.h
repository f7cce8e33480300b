#pragma once
// Measurement units: the session's unit list (0x1203), its units, and the
// preferences (0x1202, from QueryPreferences) naming the horizontal and
// vertical unit (HostPolicies::horizontalUnit and verticalUnit). Each unit
// of the list is a transient object of its own class (kClass_UnitPoints ...).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IMeasurementUnit : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_MeasurementUnit;
  virtual void GetName(PMString& name) const = 0;     // operation 4: "pt", "p", "in", "mm", "cm"
  virtual PMReal PointsToUnit(PMReal points) const = 0;  // operation 6
};

class IUnitList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_UnitList;
  // Operation 7: the unit at the index, with a reference; null out of range.
  virtual IMeasurementUnit* QueryUnit(std::int32_t index) const = 0;
  virtual std::int32_t GetUnitCount() const = 0;
};

class IUnitPrefs : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_UnitPrefs;
  virtual std::int16_t GetHorizontalUnitIndex() const = 0;  // operation 7
  virtual std::int16_t GetVerticalUnitIndex() const = 0;    // operation 10
};

// The preferences interface iid of the context (the session's active
// context; null: the current session's), with a reference; null when none.
IPMUnknown* QueryPreferences(PMIID iid, IPMUnknown* activeContext);
