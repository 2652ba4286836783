// Windows: what happens when the DLL is loaded. The registry and the locks
// are objects of library_state.cpp, built and destroyed with the library's
// static storage; this adds the socket start-up.
#include <windows.h>

#include "platform/sockets.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) tolva::platform::StartSockets();
  return TRUE;
}
