// Credential bytes to and from a host's VARIANT, which holds them as an
// array of 32-bit integers (a write also takes an array of bytes).
#pragma once

#include <tolva_com.h>

#include <cstdint>

namespace tolva::enroll {

// True when a read can deliver into the VARIANT: it exists and, when it is a
// reference to the caller's first element, the reference is not null.
bool CanReceiveInto(const VARIANT* value);

// Copies size bytes to the caller. A reference to an element (VT_BYREF |
// VT_I4) receives them where it points. Otherwise the VARIANT ends up holding
// a one-dimensional VT_I4 array of size / 4 elements: its own when it held
// one of that count, re-dimensioned (keeping the lower bound) when it held
// one of another count, else a new one with lower bound 0 in place of what
// it held. False when a safe-array service fails.
bool CopyToVariant(VARIANT& value, const uint8_t* bytes, uint32_t size);

// True when the VARIANT holds a one-dimensional VT_I4 or VT_UI1 array of at
// least size bytes, the forms a write takes.
bool HoldsBytesToWrite(const VARIANT* value, uint32_t size);

// Copies the array's first size bytes out; false when its lock fails.
bool CopyFromVariant(const VARIANT& value, uint8_t* bytes, uint32_t size);

}  // namespace tolva::enroll
