#pragma once
// Inline objects (on U+FFFC): their extent (0x23B) and the utility that
// tells whether the extent counts (0x28B).
#include <cstdint>
#include <utility>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/values/base_types.h"

// 0x23B, on an inline object
class IInlineGeometry : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_InlineGeometry;
  virtual void GetExtentPair(std::pair<PMReal, PMReal>& pair) const = 0;  // operation 22
  virtual void GetExtentValue(PMReal& value) const = 0;                   // operation 24
};

// Utility 0x28B
class IInlineUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_InlineUtils;
  // Operation 15: non-zero for an inline object whose extent counts; 0 for
  // anything else (another kind of object, a UID naming nothing).
  virtual std::int32_t CountsInlineExtent(const UIDRef& item, std::int32_t a = 0, std::int32_t b = 0,
                                          std::int32_t c = 0) const = 0;
};
