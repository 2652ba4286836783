// libFuzzer entry: the packet decoder (see decoder_input.h for the input's
// layout).
#include <cstddef>
#include <cstdint>

#include "decoder_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tvlink::fuzz::RunDecoderInput({data, size});
  return 0;
}
