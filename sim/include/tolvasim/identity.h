// Which family a simulated terminal belongs to and the code it answers to
// the identify command (0x52). The simulator keeps this table itself so that
// the library's identification is tested against an independent peer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvasim {

inline constexpr int kFamilyCount = 12;  // families 0..11

struct Identity {
  int family = 0;
  uint32_t version = 0;
  uint32_t code = 0;  // what 0x52 answers
};

// The identity a terminal of this family and version answers with, or an
// error text when the family cannot carry that version (families 5 and 6
// carry none, family 7 eight bits, the others sixteen).
std::optional<Identity> IdentityOf(int family, uint32_t version, std::string* error);

// What a host makes of a code: the family and version it reads from it.
// Codes that name no family come back as family 0, version 0.
Identity IdentityFromCode(uint32_t code);

// The code answered by families 0 and 1: no family claims it.
inline constexpr uint32_t kUnclaimedCode = 0x0000FFFFu;

}  // namespace tolvasim
