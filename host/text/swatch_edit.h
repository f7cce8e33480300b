#pragma once
// Making colours and swatches, and finding swatches and tints: the
// new-colour command 0x1F03 (data 0x1004: the swatch list, the document
// object; 0x14C: the name; 0x1F01: space and components), the add-swatch
// command 0x1F1A (data 0x1004; item list: the colours) and the swatch
// utility 0x16108. Components are stored in 0..1 for RGB (space 5, three)
// and CMYK (space 6, four); anything else is refused, never scaled. A tint
// look-up finds a tint the document has; it never makes one.
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IDataBase;

constexpr PMIID kIID_SwatchUtils{0x16108};

// 0x1F01 on the new-colour command.
class INewColorCmdData : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = PMIID{0x1F01};
  virtual void SetColor(std::int32_t colorSpace, const K2Vector<PMReal>& components) = 0;
};

class ISwatchUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_SwatchUtils;
  // The first swatch of the document's list with that name (exact); 0 when none.
  virtual UID GetSwatchUID(IDataBase* db, const PMString& name) const = 0;
  // The tint of swatch `base` at `percent` in the swatch list (the document
  // object), as a ref; an empty ref when the document has none.
  virtual UIDRef FindTint(const UIDRef& swatchList, UID base, PMReal percent) const = 0;
};
