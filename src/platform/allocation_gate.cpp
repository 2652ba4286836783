#include "platform/allocation_gate.h"

#include <atomic>

namespace tolva::platform {
namespace {

std::atomic<AllocationGate> installed_gate{nullptr};

}  // namespace

void SetAllocationGate(AllocationGate gate) { installed_gate.store(gate); }

bool AllocationAllowed() {
  const AllocationGate gate = installed_gate.load(std::memory_order_relaxed);
  return gate == nullptr || gate();
}

}  // namespace tolva::platform
