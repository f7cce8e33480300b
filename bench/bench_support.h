#pragma once
// What every figure program of bench/ measures with: wall time, the median of
// a run's samples, the folder its files go to, the process's peak size.
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qdxbench {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A whole number of at least 1 (a count of paragraphs, rounds), else nothing.
inline std::optional<int> PositiveCount(const char* text) {
  int value = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, value);
  if (error != std::errc() || rest != end || value < 1) return std::nullopt;
  return value;
}

// $QDX_BENCH_DIR, or /tmp.
inline std::string Dir() {
  const char* d = std::getenv("QDX_BENCH_DIR");
  return d && *d ? d : "/tmp";
}

// The largest resident size this process has had, in bytes.
inline double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace qdxbench
