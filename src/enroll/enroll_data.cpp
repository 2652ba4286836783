// The credential exports: _GetEnrollData, _SetEnrollData and their raw twins
// _GetEnrollData1 and _SetEnrollData1, and _DeleteEnrollData.
#include "enroll/credential_exchange.h"
#include "enroll/host_data.h"
#include "frame/machine_call.h"

using namespace tolva;
using namespace tolva::enroll;

// The unnamed argument is accepted and dropped; it has no effect on which credential is read.
int32_t _GetEnrollData(int32_t machine, int32_t enroll_number, int32_t /*ignored*/,
                       int32_t backup_number, int32_t* privilege, VARIANT* data, int32_t* value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // VariantData keeps just the pointer, so the caller's own VARIANT is filled in place.
    VariantData host(data);
    return ReadCredential(context, machine, enroll_number, backup_number, privilege, host, value);
  });
}

// No size is passed, so the memory must have room for the whole slot: 1416 bytes for backup
// numbers 0 to 9 and 27668 for 17.
int32_t _GetEnrollData1(int32_t machine, int32_t enroll_number, int32_t backup_number,
                        int32_t* privilege, void* data, int32_t* value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    RawData host(data);
    return ReadCredential(context, machine, enroll_number, backup_number, privilege, host, value);
  });
}

// For the 32-bit slots only value is sent, and data is not looked at and may be null. Templates
// and the large record come from data, and value is ignored.
int32_t _SetEnrollData(int32_t machine, int32_t enroll_number, int32_t /*ignored*/,
                       int32_t backup_number, int32_t privilege, VARIANT* data, int32_t value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    return WriteCredential(context, machine, enroll_number, backup_number, privilege,
                           VariantData(data), value);
  });
}

// The temporary RawData lives until WriteCredential returns, by which time its bytes have been
// copied into the context. The memory must hold the slot's full size, since only null can be
// detected.
int32_t _SetEnrollData1(int32_t machine, int32_t enroll_number, int32_t backup_number,
                        int32_t privilege, void* data, int32_t value) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    return WriteCredential(context, machine, enroll_number, backup_number, privilege, RawData(data),
                           value);
  });
}

// Nothing is exchanged with the host here, so no data adapter is needed.
int32_t _DeleteEnrollData(int32_t machine, int32_t enroll_number, int32_t /*ignored*/,
                          int32_t backup_number) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    return DeleteCredential(context, machine, enroll_number, backup_number);
  });
}
