#include <dlfcn.h>

#include "platform/peer_library.h"

namespace tolva::platform {

// dlopen from this library searches LD_LIBRARY_PATH and then this library's
// run path ($ORIGIN), as the loader does for the transport.
PeerLibrary* OpenPeerLibrary(const char* file_name) {
  return static_cast<PeerLibrary*>(dlopen(file_name, RTLD_NOW | RTLD_LOCAL));
}

void* PeerOperation(PeerLibrary* library, uint16_t, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace tolva::platform
