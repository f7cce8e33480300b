#pragma once
// Conditions and conditional text: the utility 0x20703. A condition's state
// is its visibility (0 hidden, anything else visible). Changing a state and
// showing the hidden conditional text are commands (logged, and the fault
// injector can fail them). The condition list keeps its order, so states
// saved by position restore by position.
#include <cstdint>

#include "host/core/interface_ids.h"
#include "host/core/ipm_unknown.h"
#include "host/core/uid_ref.h"
#include "host/text/text_types.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class IDataBase;

constexpr std::int16_t kConditionHidden = 0;
constexpr std::int16_t kConditionVisible = 1;

class IConditionalTextUtils : public IPMUnknown {
 public:
  static constexpr PMIID kDefaultIID = kIID_ConditionalTextUtils;
  // Operation 17: the state of a condition; 0 when ref names no condition.
  virtual std::int16_t GetState(const UIDRef& condition) const = 0;
  // Operation 18: sets it through a command; the command's result.
  virtual ErrorCode SetState(const UIDRef& condition, std::int16_t state) const = 0;
  // Operation 21: the conditions applied anywhere in [start, end) of the
  // text model, each once, in the document's condition order; their number.
  virtual std::int32_t GetAppliedConditions(K2Vector<UID>& out, const UIDRef& textModel, TextIndex start,
                                            TextIndex end, std::int32_t* count = nullptr) const = 0;
  // Operation 26: the document's conditions in order; null for a database
  // without a document object. Valid until the document changes.
  virtual const K2Vector<UID>* GetConditions(IDataBase* db) const = 0;
  // Operation 28: with a non-zero flag, every hidden condition of the
  // document of docObject becomes visible (one command).
  virtual ErrorCode ShowHiddenConditionalText(const IPMUnknown* docObject, std::int32_t flag = 1) const = 0;
  // Slot 17 (operation 18): applies the conditions to [start, start +
  // length) of the story, through a command. With `replace` the range then
  // has exactly these conditions (none for an empty list); without, they are
  // added to what it has. Refused, changing nothing, for a range outside the
  // text or a UID that is no condition of the document.
  virtual ErrorCode ApplyConditions(const UIDRef& story, TextIndex start, std::int32_t length,
                                    const K2Vector<UID>& conditions, bool16 replace) const = 0;
  // The condition's name; empty when ref names no condition.
  virtual WideString GetConditionName(const UIDRef& condition) const = 0;
};
