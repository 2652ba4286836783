// The user-list exports: _ReadAllUserID reads the list, _GetAllUserID hands
// out one entry per call.
#include "enroll/user_id_list.h"
#include "frame/machine_call.h"

using namespace tolva;
using namespace tolva::enroll;

// The machine number travels along with the context because the list remembers which machine it
// was read for, and a get for another number is refused.
int32_t _ReadAllUserID(int32_t machine) {
  return MachineCall(machine, 0,
                     [&](MachineContext& context) { return ReadUserIdList(context, machine); });
}

int32_t _GetAllUserID(int32_t machine, int32_t* enroll_number, int32_t* number,
                      int32_t* first_attribute, int32_t* second_attribute, int32_t* status) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // All five outputs are tested before an entry is taken, so a refused call does not advance the
    // cursor and skip a record.
    if (!enroll_number || !number || !first_attribute || !second_attribute || !status) {
      return InvalidRequest(context);
    }
    UserIdEntry entry{};
    if (!TakeUserIdEntry(context, machine, entry)) return 0;
    *enroll_number = entry.EnrollNumber;
    *number = entry.Number;
    *first_attribute = entry.FirstAttribute;
    *second_attribute = entry.SecondAttribute;
    *status = entry.Status;
    return 1;
  });
}
