#pragma once
// A point in time as the host keeps it: whole seconds since
// 1970-01-01T00:00:00 UTC (0 is "not set").
#include <cstdint>

class GlobalTime {
 public:
  GlobalTime() = default;
  static GlobalTime FromSeconds(std::int64_t seconds) {
    GlobalTime t;
    t.m_Seconds = seconds;
    return t;
  }
  // The time of that date and clock time (UTC, proleptic Gregorian); false,
  // leaving the time as it was, for a field out of its range (a day past
  // its month's end included).
  bool SetTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
               std::int32_t second);
  std::int64_t Seconds() const { return m_Seconds; }
  friend bool operator==(const GlobalTime&, const GlobalTime&) = default;

 private:
  std::int64_t m_Seconds = 0;
};
