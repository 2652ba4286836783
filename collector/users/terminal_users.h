// A connected terminal's users through the library's exports: the user
// list, every synced credential's bytes, the privilege and the name; and
// the one change a plan's action makes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "users/user_plan.h"
#include "users/user_record.h"

namespace tolva_collect {

// Every user the list names, with the synced slots' bytes (slots 12 and 13
// are listed without bytes). Throws CollectError when the terminal does not
// answer.
std::map<int64_t, UserRecord> ReadTerminalUsers(int32_t machine);

// The highest enroll number the connected terminal's family takes.
int64_t EnrollLimit(int32_t machine);

struct ActionOutcome {
  std::string outcome;     // "ok", "failed" or "not held" (a name read back otherwise)
  std::string cause;       // the library's words, or the name as stored
  std::string stored;      // SetName: the name the terminal read back
  bool link_lost = false;  // nothing more can be sent on this link
};

ActionOutcome ApplyAction(int32_t machine, const UserAction& action);

}  // namespace tolva_collect
