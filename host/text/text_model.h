#pragma once
// 0x202: a story's text model. The story's own text comes first, then the
// texts of its threads (footnotes, table cells) in the same index space.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

class IFrameList;  // composition_interfaces.h

class ITextModel : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_TextModel;
  // Operation 5: the story's frame list with a reference; null when there is none.
  virtual IFrameList* QueryFrameList() const = 0;
  // Operation 7: the strand of class cls (0x236 paragraph attributes, 0x235
  // character attributes, 0x215 owned items, 0xA465 tracked changes) as
  // interface iid, with a reference; null when there is none.
  virtual IPMUnknown* QueryStrand(ClassID cls, PMIID iid) const = 0;
  // Operation 12: length of the whole text, threads included.
  virtual std::int32_t GetTotalLength() const = 0;
  // Operation 13: length of the story's own text; its threads start there.
  virtual std::int32_t GetStoryLength() const = 0;
};
