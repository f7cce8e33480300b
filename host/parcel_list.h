#pragma once
// 0x191: the parcels of a frame list or of a table cell's content, the
// rectangles its text is laid out in.
#include <cstdint>

#include "host/base_types.h"
#include "host/geometry.h"
#include "host/interface_ids.h"
#include "host/ipm_unknown.h"

class IParcelList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ParcelList;
  virtual std::int32_t GetParcelCount() const = 0;
  // The n-th parcel's bounds; kFalse (bounds untouched) when there is no such parcel.
  virtual bool16 GetNthParcelBounds(std::int32_t n, PMRect* bounds) const = 0;
};
