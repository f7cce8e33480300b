#pragma once
// 0x282: what every object anchored in text answers (destination markers,
// footnote and endnote references, variable instances, table anchors, index
// marks, inline objects). The walk only asks whether it is there.
#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"

class IOwnedItem : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_OwnedItem;
};
