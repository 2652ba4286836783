// libFuzzer entry: the relay's registration and bridging protocol (see
// relay_input.h for the input's layout).
#include <cstddef>
#include <cstdint>

#include "relay_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tvlink::fuzz::RunRelayInput({data, size});
  return 0;
}
