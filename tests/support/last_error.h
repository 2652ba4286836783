// What the library says of a machine's last failure, as tests read it.
#pragma once

#include <tolva.h>

#include <cstdint>

namespace testing_support {

// Never a code of the library's: a test that reads it got no answer.
inline constexpr int32_t kNoLastError = -1000;

// The machine's last-error code, kNoLastError when the library gave none.
inline int32_t LastError(int32_t machine) {
  int32_t code = kNoLastError;
  _GetLastError(machine, &code);
  return code;
}

// Whether the library holds a context for the machine number.
inline bool Known(int32_t machine) {
  int32_t code = 0;
  return _GetLastError(machine, &code) == 1;
}

}  // namespace testing_support
