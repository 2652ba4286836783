// The screen's pixels per inch, with which points become pixels. Windows
// reads them from a device context of the desktop window; Linux has no
// such thing and takes the TOLVA_SCREEN_PPI setting (default 96).
#pragma once

#include <cstdint>

namespace tolva::platform {

struct ScreenDensity {
  int32_t X;
  int32_t Y;
};

ScreenDensity ReadScreenDensity();

}  // namespace tolva::platform
