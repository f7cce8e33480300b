#pragma once
// A story's kind: its interface 0x8C23 answers the kind-ID interface 0x16C.
// The export skips stories of kind kStoryKind_Skipped.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"

inline constexpr std::uint32_t kStoryKind_Skipped = 0x1302C;

class IStoryKind : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_StoryKind;
};

class IKindID : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_KindID;
  virtual void GetKindID(std::uint32_t& id) const = 0;  // operation 5
};
