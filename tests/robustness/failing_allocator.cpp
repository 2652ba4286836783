#include "robustness/failing_allocator.h"

#include <cstdlib>
#include <new>

#include "fake_transport/fake_transport.h"
#include "platform/allocation_gate.h"

namespace torture {
namespace {

// Plain integers: operator new may run while the thread is being set up or
// torn down, where nothing here may need construction.
thread_local bool armed = false;
thread_local int64_t counted = 0;
thread_local int64_t failing = -1;

bool Allowed() {
  if (!armed || fake_in_transport() != 0) return true;
  return counted++ != failing;
}

void* Allocate(std::size_t size) {
  if (!Allowed()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void Arm(int64_t fail_at) {
  counted = 0;
  failing = fail_at;
  armed = true;
  tolva::platform::SetAllocationGate(&Allowed);
}

int64_t Disarm() {
  armed = false;
  tolva::platform::SetAllocationGate(nullptr);
  return counted;
}

}  // namespace torture

// The replaceable forms the library's code reaches; the over-aligned ones
// are left to the runtime (nothing in the library asks for them).
void* operator new(std::size_t size) {
  void* block = torture::Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return torture::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return torture::Allocate(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
