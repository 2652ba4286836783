// What every exported entry point is built from.
#pragma once

#include <tolva.h>

#include <new>

namespace tolva {

// Runs an export's body so that nothing C++ leaves the library: a host built
// with another compiler, or .NET, cannot catch our exceptions, so any failure
// inside (an allocation, say) becomes the export's failure value.
template <typename Result, typename Body>
Result Firewall(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void Firewall(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace tolva
