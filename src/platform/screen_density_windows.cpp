/*
 * Asks the desktop window's device context for both densities, or answers 96 when there is no
 * context.
 */
#include <windows.h>

#include "platform/screen_density.h"

namespace tolva::platform {

ScreenDensity ReadScreenDensity() {
  const HWND desktop = GetDesktopWindow();
  const HDC context = GetDC(desktop);
  if (context == nullptr) return {96, 96};
  const ScreenDensity density{GetDeviceCaps(context, LOGPIXELSX),
                              GetDeviceCaps(context, LOGPIXELSY)};
  // A context from GetDC has to be given back, after the last read from it.
  ReleaseDC(desktop, context);
  return density;
}

}  // namespace tolva::platform
