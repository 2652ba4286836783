// 0x10D enable a credential, 0x111 a user's privilege, 0x124 (0x203 on
// family 1) duress fingerprints.
#include <tolvasim/handlers.h>

#include "src/admin_terminal.h"

namespace tolvasim {
namespace {

void EnableCredential(TerminalState& state, tvlink::TerminalLink& link,
                      const tvlink::Command& command) {
  Credential* credential = FindCredential(state, AddressOf(command.parameter));
  if (credential == nullptr) {
    Refuse(link);
    return;
  }
  // Any non-zero sub-code enables and 0 disables, whereas MarkDuress below refuses values above 1.
  credential->enabled = command.sub_code != 0;
  link.SendReply(1, 0);
}

void ModifyPrivilege(TerminalState& state, tvlink::TerminalLink& link,
                     const tvlink::Command& command) {
  // Privilege belongs to the user, so only the enroll number of the address counts; the backup
  // number is ignored and no credential needs to exist. The end() test must precede the use of
  // user->second, and kMaxPrivilege itself is still accepted.
  const auto user = state.users.users.find(AddressOf(command.parameter).enroll_number);
  if (user == state.users.users.end() || command.sub_code > kMaxPrivilege) {
    Refuse(link);
    return;
  }
  user->second.privilege = command.sub_code;
  link.SendReply(1, 0);
}

// Answers only the code of its own family.
void MarkDuress(bool line1_code, TerminalState& state, tvlink::TerminalLink& link,
                const tvlink::Command& command) {
  const UserAddress address = AddressOf(command.parameter);
  Credential* credential = FindCredential(state, address);
  if (line1_code != TakesLine1Codes(state) || credential == nullptr ||
      address.backup_number > kLastFingerprint || command.sub_code > 1) {
    Refuse(link);
    return;
  }
  credential->duress = command.sub_code == 1;
  link.SendReply(1, 0);
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(admin_users) {
  using namespace std::placeholders;
  registry.Add(0x10D, tolvasim::EnableCredential);
  registry.Add(0x111, tolvasim::ModifyPrivilege);
  registry.Add(0x124, std::bind(tolvasim::MarkDuress, false, _1, _2, _3));
  registry.Add(0x203, std::bind(tolvasim::MarkDuress, true, _1, _2, _3));
}
