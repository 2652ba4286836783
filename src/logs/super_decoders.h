// The super-log record layouts of every family, one decoder each. Which
// family uses which decoder is the log dispatch table.
#pragma once

#include "logs/log_entries.h"

namespace tolva::logs {

// 12 bytes with 16-bit enroll numbers; manipulation through T16.
SuperLogEntry DecodeS12(const uint8_t* record, const DecodeInput& input);

// 12 bytes with 27-bit enroll numbers; manipulation through the named table,
// or (S12-27M) through the machine's ManipulationCodeMap.
SuperLogEntry DecodeS1227WithT16(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeS1227WithT20(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeS1227WithT24(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeS1227M(const uint8_t* record, const DecodeInput& input);

// 16 and 12 bytes with 16-bit enroll numbers through the ManipulationCodeMap.
SuperLogEntry DecodeS16M(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeS12M(const uint8_t* record, const DecodeInput& input);

// 20 bytes with 32-bit enroll numbers and 27-bit terminal numbers.
SuperLogEntry DecodeS20WWithT16(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeS20WWithT20(const uint8_t* record, const DecodeInput& input);

// 12 bytes with 20-bit enroll numbers and untranslated 12-bit values.
SuperLogEntry DecodeS1220(const uint8_t* record, const DecodeInput& input);

// Family 7: 16 bytes below version 0x10, 20 bytes from it.
SuperLogEntry DecodeSF7Short(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeSF7Long(const uint8_t* record, const DecodeInput& input);
// Family 8: 24 bytes for version 1, 16 bytes for every other version.
SuperLogEntry DecodeSF8Version1(const uint8_t* record, const DecodeInput& input);
SuperLogEntry DecodeSF8(const uint8_t* record, const DecodeInput& input);

}  // namespace tolva::logs
