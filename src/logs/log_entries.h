// One decoded log record, as the get exports hand it to the host, and the
// shape of a record decoder.
#pragma once

#include <cstdint>

#include "frame/machine_context.h"
#include "terminal/packed_device_time.h"

namespace tolva::logs {

// What a decoder may consult besides the record: the machine number the
// host asked with and the machine's context (device line, extended verify
// flag, manipulation code map).
struct DecodeInput {
  const MachineContext& context;
  int32_t machine;
};

struct GeneralLogEntry {
  int32_t Terminal = 0;        // p1
  int32_t EnrollNumber = 0;    // p2
  int32_t EnrollTerminal = 0;  // p3
  int32_t VerifyMode = 0;      // p4, meaningful when HasVerifyMode
  // False on the families whose verify mode follows the device line when the
  // line is neither 0 nor 1: the host's p4 is then left as it was.
  bool HasVerifyMode = true;
  PackedDeviceTime Time = 0;  // p5..p10
};

struct SuperLogEntry {
  int32_t Terminal = 0;         // p1
  int32_t Manager = 0;          // p2
  int32_t ManagerTerminal = 0;  // p3
  int32_t Target = 0;           // p4
  int32_t TargetTerminal = 0;   // p5
  int32_t Manipulation = 0;     // p6
  int32_t BackupNumber = 0;     // p7
  PackedDeviceTime Time = 0;    // p8..p13
};

// A decoder reads exactly one record (its format's record size) and nothing
// else; it never talks to the terminal.
using GeneralDecoder = GeneralLogEntry (*)(const uint8_t* record, const DecodeInput& input);
using SuperDecoder = SuperLogEntry (*)(const uint8_t* record, const DecodeInput& input);

}  // namespace tolva::logs
