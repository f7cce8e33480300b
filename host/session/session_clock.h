#pragma once
// The session's time. Virtual by default: a sleep advances the clock at
// once, so tests never wait; qdxhost switches to real time.
#include <cstdint>

namespace host {

class SessionClock {
 public:
  std::int64_t NowMilliseconds() const;
  void Sleep(std::int64_t milliseconds);
  void UseRealTime(bool real) { m_Real = real; }
  bool IsRealTime() const { return m_Real; }

 private:
  bool m_Real = false;
  std::int64_t m_Virtual = 0;
};

}  // namespace host
