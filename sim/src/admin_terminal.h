// How a terminal answers its administration commands: what it counts for
// its status values, its bell variant, and the user address of a command.
#pragma once

#include <tolvasim/state.h>

#include <cstdint>

namespace tolvasim {

// Status kinds 1..13 (docs/simulator.md); 0 for another kind.
uint32_t StatusValue(const TerminalState& state, uint32_t kind);

// The bell table as this terminal's family sends it.
struct BellVariant {
  char name;         // 'A'..'E'
  uint32_t records;  // wire records of four bytes
};
BellVariant BellVariantOf(const TerminalState& state);

// Family 1 takes its own codes for long settings and duress fingerprints.
inline bool TakesLine1Codes(const TerminalState& state) {
  return state.identity.identity.family == 1;
}

// A command parameter naming one credential: enroll number in bits 0-27,
// backup number in bits 28-31.
struct UserAddress {
  uint32_t enroll_number;
  uint32_t backup_number;
};
inline UserAddress AddressOf(uint32_t parameter) {
  return {parameter & 0x0FFFFFFFu, parameter >> 28};
}

// The credential named, or null when the terminal holds no such credential.
Credential* FindCredential(TerminalState& state, const UserAddress& address);

}  // namespace tolvasim
