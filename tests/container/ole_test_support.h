#pragma once
// Helpers of the structured-storage wrapper tests: the message of the
// FilterException a call throws, and a recorder for the waits of the retry.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container/filter_exception.h"
#include "platform/win/sleep.h"

namespace oletest {

template <class Fn>
std::string ThrownMessage(Fn&& fn) {
  try {
    fn();
  } catch (const FilterException& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no FilterException";
  return {};
}

// Records waits instead of waiting; `on_wait` (if set) runs at each one.
struct SleepRecorder {
  static std::vector<std::uint32_t>& Waits() {
    static std::vector<std::uint32_t> waits;
    return waits;
  }
  static void (*&OnWait())() {
    static void (*hook)() = nullptr;
    return hook;
  }
  static void Record(std::uint32_t ms) {
    Waits().push_back(ms);
    if (OnWait()) OnWait()();
  }

  SleepRecorder() : previous_(win::SetSleepHandler(&Record)) {
    Waits().clear();
    OnWait() = nullptr;
  }
  ~SleepRecorder() {
    win::SetSleepHandler(previous_);
    OnWait() = nullptr;
  }
  SleepRecorder(const SleepRecorder&) = delete;
  SleepRecorder& operator=(const SleepRecorder&) = delete;

 private:
  win::SleepHandler previous_;
};

}  // namespace oletest
