// Test-side view of the fake transport: the recorded calls as readable text,
// and scripting shorthands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_transport/fake_transport.h"

namespace fake {

// One line per call, e.g. "open_tcp(0xc0a801c9, 4370, 0, 1, 0)" or
// "send_command(0x52, 1, 0, 5000)". Buffers show as their length.
std::vector<std::string> Trace();
std::string Join(const std::vector<std::string>& lines);

inline void Reset() { fake_reset(); }
inline void Fail(int32_t op) { fake_script(op, 0, 0, 0, nullptr, 0); }
inline void Reply(uint16_t word, uint32_t value) {
  fake_script(kFakeReceiveReply, 1, word, value, nullptr, 0);
}
inline void Returns(int32_t op, int32_t result, uint32_t value = 0) {
  fake_script(op, result, 0, value, nullptr, 0);
}
inline void Data(int32_t op, const std::vector<uint8_t>& bytes) {
  fake_script(op, 1, 0, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}
std::vector<uint8_t> SentData(uint32_t call_index);

}  // namespace fake
