#pragma once
// Short waits of the OS stand-in (the host's Sleep). Waits go through a
// replaceable handler so that a session clock or a test can take them over
// instead of really waiting.
#include <cstdint>

namespace win {

using SleepHandler = void (*)(std::uint32_t milliseconds);

void Sleep(std::uint32_t milliseconds);

// Installs handler (null restores the real wait); returns the one it replaced.
SleepHandler SetSleepHandler(SleepHandler handler);

}  // namespace win
