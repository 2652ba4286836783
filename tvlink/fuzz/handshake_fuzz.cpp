// libFuzzer entry: the link-opening messages to the host side and to the
// terminal side (see handshake_input.h for the input's layout).
#include <cstddef>
#include <cstdint>

#include "handshake_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tvlink::fuzz::RunHandshakeInput({data, size});
  return 0;
}
