#pragma once

namespace tolva::platform {

// Starts the system's socket support for the library's own sockets (event
// capture, address lookup): Windows Sockets 2.2; nothing on Linux.
void StartSockets();

}  // namespace tolva::platform
