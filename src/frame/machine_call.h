// What every export on a connected machine is built from: the machine lookup
// inside the exception firewall, the refusal of a bad request and the
// raw-memory argument convention. Only the connects (which create the
// machine) and _GetLastError (which answers for unknown machines too) are
// built otherwise.
#pragma once

#include <cstdint>

#include "frame/export.h"
#include "frame/last_error.h"
#include "frame/library_state.h"
#include "frame/machine_registry.h"

namespace tolva {

// Runs body(context) for a connected machine. An unknown machine number gives
// `unknown` without writing anything, not even LastError. A body that throws
// (out of memory) gives `unknown` too, with LastError 5: the operation was
// not done, whatever step it had reached.
template <typename Body>
int32_t MachineCall(int32_t machine, int32_t unknown, Body&& body) noexcept {
  return Firewall(unknown, [&]() -> int32_t {
    const ContextPtr context = Registry().Lookup(machine);
    if (!context) return unknown;
    try {
      return body(*context);
    } catch (...) {
      context->LastError = kNotDone;
      return unknown;
    }
  });
}

// The same for the exports that return nothing: an unknown machine does
// nothing.
template <typename Body>
void MachineCall(int32_t machine, Body&& body) noexcept {
  Firewall([&] {
    const ContextPtr context = Registry().Lookup(machine);
    if (context) body(*context);
  });
}

// Refuses a request before anything is sent.
inline int32_t InvalidRequest(MachineContext& context, int32_t result = 0) {
  context.LastError = kInvalidRequest;
  return result;
}

// True when low <= value <= high, comparing as the terminals do: unsigned, so
// a negative argument is out of every range.
constexpr bool InRange(int32_t value, uint32_t low, uint32_t high) {
  const auto v = static_cast<uint32_t>(value);
  return v >= low && v <= high;
}

// The memory a raw-memory array argument names. Under DotNetMode the
// argument is the address of a pointer to the memory. Null when either is.
inline void* RawMemory(void* argument) {
  if (argument == nullptr || !DotNetMode()) return argument;
  return *static_cast<void**>(argument);
}

}  // namespace tolva
