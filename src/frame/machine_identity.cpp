// TolvaGetMachineIdentity: our extension export that tells a host which
// family and version identification found, without a debug line to parse.
#include "frame/machine_call.h"

using namespace tolva;

int32_t TolvaGetMachineIdentity(int32_t machine, int32_t* family, int32_t* version) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    if (family == nullptr || version == nullptr) return 0;
    *family = context.DeviceType;
    *version = context.DeviceVersion;
    return 1;
  });
}
