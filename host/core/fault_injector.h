#pragma once
// Makes chosen commands fail, to reach the failure paths of their callers.
#include <cstdint>
#include <map>

#include "host/core/id_types.h"
#include "host/values/base_types.h"

namespace host {

class FaultInjector {
 public:
  // After `skip` commands of class cls have run, the next `count` fail with `code`.
  void FailCommand(ClassID cls, std::int32_t count = 1, std::int32_t skip = 0, ErrorCode code = kFailure);
  // Called for every command about to run; true (with the code) when it must fail.
  bool TakeFailure(ClassID cls, ErrorCode* code);
  // The next `count` edits of command class cls change at most `maxUnits`
  // units (a partial edit: the host doing less than asked, which it reports).
  void LimitEdit(ClassID cls, std::int32_t maxUnits, std::int32_t count = 1);
  // Called by an edit about to change `asked` units; the units it may change.
  std::int32_t TakeEditLimit(ClassID cls, std::int32_t asked);
  void Clear() {
    m_Plans.clear();
    m_Limits.clear();
  }

 private:
  struct Plan {
    std::int32_t skip = 0;
    std::int32_t count = 0;
    ErrorCode code = kFailure;
  };
  std::map<ClassID, Plan> m_Plans;
  struct Limit {
    std::int32_t maxUnits = 0;
    std::int32_t count = 0;
  };
  std::map<ClassID, Limit> m_Limits;
};

}  // namespace host
