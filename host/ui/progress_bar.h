#pragma once
// The host's progress bars. Each step goes to the event log (and, when the
// session shows progress on a terminal, to that line); whether the user
// cancelled is the answer provider's.
#include <cstdint>
#include <iosfwd>

#include "host/session/answer_provider.h"
#include "host/session/session.h"
#include "host/values/base_types.h"
#include "host/values/pm_string.h"

class BaseProgressBar {
 public:
  virtual ~BaseProgressBar();
  BaseProgressBar(const BaseProgressBar&) = delete;
  BaseProgressBar& operator=(const BaseProgressBar&) = delete;

  void SetTaskText(const PMString& text, bool16 translate = kTrue);
  void SetPosition(std::int32_t position);
  // Asks the answer provider; once cancelled, stays cancelled.
  bool16 WasCancelled(bool16 resetTaskText = kTrue);
  void Abort();

 protected:
  BaseProgressBar(const PMString& title, std::int32_t minimum, std::int32_t maximum);

 private:
  host::ProgressState m_State;
  bool m_Cancelled = false;
  bool m_Aborted = false;
};

class RangeProgressBar : public BaseProgressBar {
 public:
  RangeProgressBar(const PMString& title, std::int32_t minimum, std::int32_t maximum, bool16 showCancel = kTrue,
                   bool16 delay = kTrue, void* controlData = nullptr, std::int32_t reserved = 0);
};

namespace host {
// Where a session shows its progress bars as one updated line ("3/10 a.indd"); null: nowhere.
class ProgressDisplay : public SessionPart {
 public:
  explicit ProgressDisplay(Session&) {}
  std::ostream* terminal = nullptr;
};
}  // namespace host
