// A transport whose every answer comes from the fuzz input: the terminal a
// fuzzer plays. Results, reply words and values and the bytes of each data
// phase and block are taken from the input in the order the library asks
// for them; once the input is used up, every operation fails, so that every
// exchange ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_transport {

// The input the next operations answer from (not copied: it must outlive
// them).
void Answer(const uint8_t* data, size_t size);
// One byte of the input, 0 once it is used up.
uint8_t TakeByte();
bool Exhausted();

}  // namespace fuzz_transport
