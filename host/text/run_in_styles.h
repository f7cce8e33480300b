#pragma once
// Nested (run-in) styles by position: utility 0x240. A paragraph's results
// come from the nested-style rules in force at its start (0x210 operation
// 82): rule i styles nested_style_lengths[i] units (to the paragraph's end
// when it has no length), one after another from the paragraph's start; a
// result's length is the units it styles, with neither terminator nor
// overlap, and the results stop at the paragraph's end.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"

class ITextModel;

struct RunInStyleResult {
  std::int32_t fLength = 0;
  K2Vector<UID> fStyles;
  friend bool operator==(const RunInStyleResult&, const RunInStyleResult&) = default;
};

class IRunInStyleUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_RunInStyleUtils;
  // Operation 4: 1 with the results of the paragraph starting at
  // paragraphStart; 0 (results empty) when no paragraph starts there or a
  // rule's length is negative.
  virtual std::int32_t GetRunInStyleResults(const ITextModel* model, TextIndex paragraphStart, std::int32_t a,
                                            K2Vector<RunInStyleResult>& results, std::int32_t b = 0,
                                            std::int32_t c = 0) const = 0;
};
