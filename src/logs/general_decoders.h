// The general-log record layouts of every family, one decoder each. Which
// family uses which decoder is the log dispatch table.
#pragma once

#include "logs/log_entries.h"

namespace tolva::logs {

// 8 bytes: time, 16-bit enroll number, verify byte, extension byte.
GeneralLogEntry DecodeG8(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG8F1(const uint8_t* record, const DecodeInput& input);
// 8 bytes: time, 16-bit enroll number, status byte, verify byte.
GeneralLogEntry DecodeG8L(const uint8_t* record, const DecodeInput& input);

// 9 bytes: time, word of 27-bit enroll number and extension bits, verify byte.
GeneralLogEntry DecodeG9T(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG9TType10(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG9L(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG9X(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG9N(const uint8_t* record, const DecodeInput& input);

// 13 bytes, enroll number first.
GeneralLogEntry DecodeG13EWithVG16(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG13EWithVG19(const uint8_t* record, const DecodeInput& input);
// 13 bytes, time first; forms N and X place the extension bits differently.
GeneralLogEntry DecodeG13TFormN(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeG13TFormX(const uint8_t* record, const DecodeInput& input);

// 12 bytes with a mark byte.
GeneralLogEntry DecodeG12M(const uint8_t* record, const DecodeInput& input);
// 12 bytes with 20-bit enroll numbers.
GeneralLogEntry DecodeG12B(const uint8_t* record, const DecodeInput& input);

// Family 7: 12 bytes below version 0x10, 16 bytes from it.
GeneralLogEntry DecodeGF7Short(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeGF7Long(const uint8_t* record, const DecodeInput& input);
// Family 8: 16 bytes for version 1, 12 bytes for every other version.
GeneralLogEntry DecodeGF8Version1(const uint8_t* record, const DecodeInput& input);
GeneralLogEntry DecodeGF8(const uint8_t* record, const DecodeInput& input);

}  // namespace tolva::logs
