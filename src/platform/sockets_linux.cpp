// Linux: sockets need no start-up.
#include "platform/sockets.h"

namespace tolva::platform {

void StartSockets() {}

}  // namespace tolva::platform
