/*
 * Keeps one failure plan and one edit limit per command class. TakeFailure and TakeEditLimit use
 * these up as they answer, so call each once per command or edit.
 */
#include "host/core/fault_injector.h"

namespace host {

void FaultInjector::FailCommand(ClassID cls, std::int32_t count, std::int32_t skip, ErrorCode code) {
  // Replaces the class's earlier plan, including whatever was left of it.
  m_Plans[cls] = Plan{skip < 0 ? 0 : skip, count < 0 ? 0 : count, code};
}

bool FaultInjector::TakeFailure(ClassID cls, ErrorCode* code) {
  const auto it = m_Plans.find(cls);
  if (it == m_Plans.end()) return false;
  Plan& plan = it->second;
  // With skip 1 and count 2, four calls give false, true, true, false.
  if (plan.skip > 0) {
    --plan.skip;
    return false;
  }
  if (plan.count <= 0) return false;
  --plan.count;
  if (code) *code = plan.code;
  return true;
}

void FaultInjector::LimitEdit(ClassID cls, std::int32_t maxUnits, std::int32_t count) {
  m_Limits[cls] = Limit{maxUnits < 0 ? 0 : maxUnits, count < 0 ? 0 : count};
}

std::int32_t FaultInjector::TakeEditLimit(ClassID cls, std::int32_t asked) {
  const auto it = m_Limits.find(cls);
  if (it == m_Limits.end() || it->second.count <= 0) return asked;
  // Counts down even when the edit asked for less than the limit.
  --it->second.count;
  return asked < it->second.maxUnits ? asked : it->second.maxUnits;
}

}  // namespace host
