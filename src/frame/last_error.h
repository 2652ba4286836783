// The outcome codes an operation leaves in its machine's LastError, under
// the library's own names. The numbers and their words live in the public
// <tolva_errors.h>, which hosts use too.
#pragma once

#include <tolva_errors.h>

#include <cstdint>

namespace tolva {

enum LastErrorCode : int32_t {
  kSuccess = TOLVA_OK,
  kSendFailed = TOLVA_SEND_FAILED,
  kReceiveFailed = TOLVA_RECEIVE_FAILED,
  kInvalidRequest = TOLVA_INVALID_REQUEST,
  kNotDone = TOLVA_NOT_DONE,  // preset by every exchange; stays when the terminal refuses
  kNoData = TOLVA_NO_DATA,
  kTemplateRefused = TOLVA_TEMPLATE_REFUSED,  // the terminal refused a template with reply value 3
  kGeneralLogNotErased = TOLVA_GENERAL_LOG_NOT_ERASED,
};

}  // namespace tolva
