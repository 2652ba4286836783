/*
 * Forwards to the Windows function; the leading :: keeps the call from recursing.
 */
#include <windows.h>

#include "platform/mul_div.h"

namespace tolva::platform {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) { return ::MulDiv(a, b, c); }

}  // namespace tolva::platform
