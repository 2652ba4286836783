// Libraries of ours that the library loads while it runs rather than at its
// own load, so that a missing one fails only the operations that need it.
// They are looked for where the transport is: on Windows beside this
// library's own file first, then in the program's folder and the system
// folders (never the current folder); on Linux along LD_LIBRARY_PATH and then
// beside this library.
#pragma once

#include <cstdint>

namespace tolva::platform {

struct PeerLibrary;

// The library with this file name ("GLYPHLIB64.dll", "libglyphlib64.so.0"),
// or null when it cannot be found or loaded. It stays loaded until the
// process ends.
PeerLibrary* OpenPeerLibrary(const char* file_name);

// One operation of it: by ordinal on Windows, by name on Linux, as the
// libraries export them. Null when it offers no such operation.
void* PeerOperation(PeerLibrary* library, uint16_t ordinal, const char* name);

}  // namespace tolva::platform
