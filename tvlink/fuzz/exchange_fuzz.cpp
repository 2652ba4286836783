// libFuzzer entry: the exchange after the link opened, to the host side and
// to the terminal side (see exchange_input.h for the input's layout).
#include <cstddef>
#include <cstdint>

#include "exchange_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tvlink::fuzz::RunExchangeInput({data, size});
  return 0;
}
