// The outcome codes an operation leaves in its machine's LastError. They are
// frozen: hosts compare against these numbers.
#pragma once

#include <cstdint>

namespace tolva {

enum LastErrorCode : int32_t {
  kSuccess = 0,
  kSendFailed = 2,            // a command or data phase could not be sent
  kReceiveFailed = 3,         // a reply or data phase did not arrive (failure or time-out)
  kInvalidRequest = 4,        // an argument the operation or the terminal family does not take
  kNotDone = 5,               // preset by every exchange; stays when the terminal refuses
  kNoData = 6,                // nothing (more) of the kind asked for
  kTemplateRefused = 8,       // the terminal refused a fingerprint template with reply value 3
  kGeneralLogNotErased = -5,  // _EmptyGeneralLogData refused or stopped
};

}  // namespace tolva
