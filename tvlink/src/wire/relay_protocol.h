// The relay's set-up frames (sequence 0, before any exchange). After a
// successful connect the relay copies bytes both ways and frames nothing.
//
//   terminal -> REGISTER  device id u32           relay -> RESULT status u32
//     the connection stays open as the terminal's control connection
//   host     -> CONNECT   device id u32
//     relay -> INCOMING token u32 on the terminal's control connection
//     terminal opens a new connection -> ACCEPT device id u32, token u32
//     relay -> RESULT status u32 to the host, then bridges host and ACCEPT
//   host     -> QUERY     device id u32           relay -> RESULT status u32,
//                                                   registered devices u32
#pragma once

#include <cstdint>

namespace tvlink {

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
};

}  // namespace tvlink
