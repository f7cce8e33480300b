#pragma once
// Swatches and colours: the document's swatch list (0x1F02) and a swatch's
// colour (0x1F01).
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

constexpr std::int32_t kColorSpaceRGB = 5;
constexpr std::int32_t kColorSpaceCMYK = 6;

// 0x1F02, on the document object
class ISwatchList : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SwatchList;
  // Operation 8: the first swatch of that name (exact), or an empty ref.
  virtual bool16 FindByName(UIDRef& swatch, const PMString& name) const = 0;
};

// 0x1F01, on a swatch
class IColorData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Color;
  virtual std::int32_t GetColorSpace() const = 0;        // operation 4: 5 RGB, 6 CMYK, other
  virtual K2Vector<PMReal> GetComponents() const = 0;    // operation 5: each 0..1
};
