// Linux: what happens when the shared library is loaded. The registry and
// the locks are objects of library_state.cpp, built and destroyed with the
// library's static storage; this adds the socket start-up.
#include "platform/sockets.h"

namespace {
__attribute__((constructor)) void LoadLibrary() { tolva::platform::StartSockets(); }
}  // namespace
