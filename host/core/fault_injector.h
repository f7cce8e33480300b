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
  void Clear() { m_Plans.clear(); }

 private:
  struct Plan {
    std::int32_t skip = 0;
    std::int32_t count = 0;
    ErrorCode code = kFailure;
  };
  std::map<ClassID, Plan> m_Plans;
};

}  // namespace host
