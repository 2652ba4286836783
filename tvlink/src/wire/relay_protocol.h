// The relay's set-up packets (sequence 0, before any exchange). After a
// successful connect the relay copies bytes both ways and adds no packets.
//
//   terminal -> REGISTER  device id u32           relay -> RESULT status u32
//     the connection stays open as the terminal's control connection.
//     A relay with a registration secret first asks for proof of it:
//     relay -> CHALLENGE relay nonce (16); terminal -> PROOF
//     HMAC-SHA256(secret, "TVLINK2 relay register" | device id u32 | nonce)
//   host     -> CONNECT   device id u32
//     relay -> INCOMING token u32 on the terminal's control connection
//     terminal opens a new connection -> ACCEPT device id u32, token u32
//     relay -> RESULT status u32 to the host, then bridges host and ACCEPT
//   host     -> QUERY     device id u32           relay -> RESULT status u32,
//                                                   registered devices u32
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "auth/crypto.h"

namespace tvlink {

inline constexpr size_t kRelayNonceBytes = 16;

// The terminal's proof that it holds the relay's registration secret.
bool RelayRegistrationProof(std::string_view secret, uint32_t device_id,
                            std::span<const uint8_t> relay_nonce, Mac& out);

// Also the out value of tvlink_open_p2p (see tvlink.h).
enum class OpenStatus : int32_t {
  kOk = 0,
  kRelayUnreachable = 1,
  kNotRegistered = 2,
  kKeyRefused = 3,
  kNoAnswer = 4,
  kBadArgument = 5,
  kProtocol = 6,
  kDeviceIdInUse = 7,
  kRegistrationRefused = 8,  // the relay's secret was not proven
};

}  // namespace tvlink
