#pragma once
// The font manager of the session (0x3E01) and the fonts it gives, from the
// session's FontCatalog.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

// In a font's flags: the font is not installed.
constexpr std::uint32_t kFontNotAvailable = 0x10;

class IFontInstance : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Font;
  // kFontNotAvailable for a family the session knows but has not installed.
  virtual std::uint32_t GetFontFlags() const = 0;
  // Operation 24: 0 when the font has no glyphs of its own (U+FFFD is written instead of U+001A).
  virtual bool16 HasGlyphs() const = 0;
  // Operation 33: fills kFontDescriptorSize bytes; non-zero on success.
  virtual std::int32_t GetDescriptor(std::uint8_t* descriptor) const = 0;
  // Operation 34: the font's metric for a font key.
  virtual void GetMetric(PMReal& metric, std::uint64_t fontKey) const = 0;
};

class IFontMgr : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_FontMgr;
  // Operation 12: the family of that name, as its one font (this runtime has
  // one form per family), with a reference; null when the session knows none.
  virtual IFontInstance* QueryFamily(const PMString& family, std::int32_t a = 0, std::int32_t b = 0x40000000,
                                     PMReal c = 0.7, std::int32_t d = 0) const = 0;
  // Operation 14: the font of that family with a reference; null when the
  // session knows no such family. The other arguments choose among the
  // host's font forms; this runtime has one form per family.
  virtual IFontInstance* QueryFont(const PMString& family, std::int32_t a = 0, std::int32_t b = 0x40000000,
                                   std::int32_t c = 2, std::int32_t d = 0) const = 0;
};
