#pragma once
// The font manager of the session (0x3E01) and the fonts it gives, from the
// session's FontCatalog.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IFontInstance : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Font;
  // Operation 33: fills kFontDescriptorSize bytes; non-zero on success.
  virtual std::int32_t GetDescriptor(std::uint8_t* descriptor) const = 0;
  // Operation 34: the font's metric for a font key.
  virtual void GetMetric(PMReal& metric, std::uint64_t fontKey) const = 0;
};

class IFontMgr : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FontMgr;
  // Operation 14: the font of that family with a reference; null when the
  // session knows no such family. The other arguments choose among the
  // host's font forms; this runtime has one form per family.
  virtual IFontInstance* QueryFont(const PMString& family, std::int32_t a = 0, std::int32_t b = 0x40000000,
                                   std::int32_t c = 2, std::int32_t d = 0) const = 0;
};
