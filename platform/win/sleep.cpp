/*
 * Forwards each wait through one handler pointer that starts as RealSleep and is never null, since
 * SetSleepHandler turns null back into RealSleep.
 */
#include "platform/win/sleep.h"

#include <chrono>
#include <thread>

namespace win {

namespace {

void RealSleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepHandler g_handler = RealSleep;

}  // namespace

void Sleep(std::uint32_t milliseconds) { g_handler(milliseconds); }

SleepHandler SetSleepHandler(SleepHandler handler) {
  SleepHandler old = g_handler;
  g_handler = handler ? handler : RealSleep;
  return old;
}

}  // namespace win
