#include "src/admin_terminal.h"

#include <algorithm>
#include <array>

namespace tolvasim {
namespace {

// What a terminal has room for; the free-place status values count down
// from these.
constexpr uint32_t kGeneralLogCapacity = 100000;

// Disabled and duress cut across the kinds: a disabled card adds to both cards and disabled. A
// user who is disabled as a whole is not counted there.
struct Counts {
  uint32_t users = 0, administrators = 0, fingerprints = 0, passwords = 0, cards = 0, others = 0,
           disabled = 0, duress = 0;
};

Counts CountCredentials(const TerminalState& state) {
  Counts c;
  for (const auto& [enroll_number, user] : state.users.users) {
    ++c.users;
    if (user.privilege != 0) ++c.administrators;
    for (const auto& [backup_number, credential] : user.credentials) {
      if (backup_number <= kLastFingerprint) {
        ++c.fingerprints;
      } else if (backup_number == kPasswordSlot) {
        ++c.passwords;
      } else if (backup_number == kCardSlot) {
        ++c.cards;
      } else {
        ++c.others;
      }
      if (!credential.enabled) ++c.disabled;
      if (credential.duress) ++c.duress;
    }
  }
  return c;
}

// Stops at 0, as the unsigned difference would wrap: capacity 3000 with 3005 used gives 0, with
// 2990 used 10.
uint32_t Free(uint32_t capacity, size_t used) {
  return used >= capacity ? 0 : capacity - static_cast<uint32_t>(used);
}

}  // namespace

uint32_t StatusValue(const TerminalState& state, uint32_t kind) {
  const Counts c = CountCredentials(state);
  const uint32_t general = logs::HeldRecords(state.general_log, state.identity.identity);
  const uint32_t super = logs::HeldRecords(state.super_log, state.identity.identity);
  const std::array<uint32_t, kStatusCount> values{
      c.administrators,                                         // 1
      c.users,                                                  // 2
      c.fingerprints,                                           // 3
      c.passwords,                                              // 4
      super,                                                    // 5
      general,                                                  // 6
      c.cards,                                                  // 7
      c.others,                                                 // 8
      Free(state.device.user_capacity, c.users),                // 9
      Free(state.device.fingerprint_capacity, c.fingerprints),  // 10
      Free(kGeneralLogCapacity, general),                       // 11
      c.disabled,                                               // 12
      c.duress,                                                 // 13
  };
  // The range test keeps kind 0 from indexing before the array.
  return kind >= 1 && kind <= kStatusCount ? values[kind - 1] : 0;
}

BellVariant BellVariantOf(const TerminalState& state) {
  const int family = state.identity.identity.family;
  const uint32_t version = state.identity.identity.version;
  switch (family) {
    case 1:
      return {'B', 8};
    case 4:
    case 5:
    case 6:
      return {state.device.line == 0 ? 'C' : 'D', 10};
    case 3:
      // Version 0x105 still gets 12 records, 0x106 gets 24.
      return {'E', version > 0x105 ? 24u : 12u};
    case 8:
    case 10:
    case 11:
      return {'E', 24};
    default:
      return {'A', 12};
  }
}

// Parameter 0xA0000005, split by AddressOf, names enroll number 5 and backup number 10, the
// password of that user.
Credential* FindCredential(TerminalState& state, const UserAddress& address) {
  return FindCredential(state.users, address.enroll_number, address.backup_number);
}

}  // namespace tolvasim
