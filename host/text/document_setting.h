#pragma once
// The document setting 0x244 (a flag of the document object, kept in the
// file), its command 0x23D (data 0x1004: the document object; 0x1003: the
// value), and recomposition (0x253 on the document object). The composer's
// result is derived from the document's data, so recomposing changes nothing
// in the document; it is a command all the same, logged and failable.
#include <cstdint>

#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

constexpr PMIID kIID_DocSetting{0x244};
constexpr PMIID kIID_Recomposer{0x253};

class IDocSetting : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_DocSetting;
  virtual std::uint16_t Get() const = 0;  // operation 4
};

class IRecomposer : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Recomposer;
  // Operation 4: marks every story for recomposition (logged; nothing to keep).
  virtual void InvalidateAll(std::int32_t flags = 0) = 0;
  // Operation 9: recomposes every story, through a command; its result.
  virtual ErrorCode RecomposeAll() = 0;
};
