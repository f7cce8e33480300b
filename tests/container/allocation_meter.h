#pragma once
// Counts what operator new hands out on this thread while a meter lives,
// so a test can bound the memory a piece of code takes without a timer.
// Past the limit operator new throws std::bad_alloc, so code that would
// take far more fails fast instead of exhausting the machine.
#include <cstddef>

namespace qdx_test {

class AllocationMeter {
 public:
  explicit AllocationMeter(std::size_t limit);
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;
  ~AllocationMeter();

  // Bytes allocated since the meter started (frees are not subtracted).
  std::size_t Bytes() const;
  // Whether an allocation was refused for the limit.
  bool Refused() const;
};

}  // namespace qdx_test
