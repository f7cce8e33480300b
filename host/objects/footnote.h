#pragma once
// 0x271, on a footnote (the owned item of class 0x24F at its reference). The
// footnote's thread starts with two units, the footnote number marker
// (U+0004) and a separator (a tab unless the text holds another); its text
// starts after them.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/values/base_types.h"

class ITextModel;

class IFootnote : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_Footnote;
  // The thread's range in its text model: first index and length; 0 and -1
  // when the footnote has no thread.
  virtual void GetTextRange(TextIndex* start, std::int32_t* length) const = 0;
  // The text model holding the thread, with a reference; null when there is none.
  virtual ITextModel* QueryTextModel() const = 0;
  // Operation 7: where the footnote's text begins, after the number marker
  // and the separator (the thread's end when it is shorter); -1 without a thread.
  virtual TextIndex GetTextStart(std::int32_t which = 0) const = 0;
};
