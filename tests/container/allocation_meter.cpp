/*
 * Replaces the program's operator new and delete so that, while a meter is on for the calling
 * thread, each request is added to a thread-local tally and refused past the limit. The
 * constructor starts the tally afresh, the destructor only switches counting off, and the
 * accessors read the same thread's state.
 */
#include "container/allocation_meter.h"

#include <cstdlib>
#include <new>

namespace {

struct Meter {
  bool on = false;
  bool refused = false;
  std::size_t bytes = 0;
  std::size_t limit = 0;
};
thread_local Meter t_Meter;

void* Allocate(std::size_t size) {
  Meter& m = t_Meter;
  if (m.on) {
    // bytes never exceeds limit, so this subtraction cannot wrap, while bytes + size could. With a
    // limit of 100 and 60 taken, 40 passes and 41 is refused.
    if (size > m.limit - m.bytes) {
      m.refused = true;
      return nullptr;
    }
    m.bytes += size;
  }
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace qdx_test {

AllocationMeter::AllocationMeter(std::size_t limit) { t_Meter = Meter{true, false, 0, limit}; }
AllocationMeter::~AllocationMeter() { t_Meter.on = false; }
std::size_t AllocationMeter::Bytes() const { return t_Meter.bytes; }
bool AllocationMeter::Refused() const { return t_Meter.refused; }

}  // namespace qdx_test

// The replaceable allocation functions of the whole test program; the
// aligned forms keep the library's own pair.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
