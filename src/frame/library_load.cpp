// What happens when the library is loaded and unloaded. The registry and the
// locks are objects of library_state.cpp, built and destroyed with the
// library's static storage; this adds the socket start-up.
#include "platform/sockets.h"

#ifdef _WIN32
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) tolva::platform::StartSockets();
  return TRUE;
}
#else
namespace {
__attribute__((constructor)) void LoadLibrary() { tolva::platform::StartSockets(); }
}  // namespace
#endif
