/*
 * Gives and passes the session's time, from a counter that Sleep moves or from the steady clock,
 * which suits differences rather than dates.
 */
#include "host/session/session_clock.h"

#include <chrono>
#include <thread>

namespace host {

std::int64_t SessionClock::NowMilliseconds() const {
  if (!m_Real) return m_Virtual;
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SessionClock::Sleep(std::int64_t milliseconds) {
  if (milliseconds <= 0) return;
  if (m_Real) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  } else {
    // Sleep(250) at 1000 makes the next reading 1250.
    m_Virtual += milliseconds;
  }
}

}  // namespace host
