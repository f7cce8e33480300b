#pragma once
// 0x191: the parcels of a frame list or of a table cell's content, the
// rectangles its text is laid out in.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/geometry.h"

class IParcelList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ParcelList;
  virtual std::int32_t GetParcelCount() const = 0;
  // The n-th parcel's bounds; kFalse (bounds untouched) when there is no such parcel.
  virtual bool16 GetNthParcelBounds(std::int32_t n, PMRect* bounds) const = 0;
};
