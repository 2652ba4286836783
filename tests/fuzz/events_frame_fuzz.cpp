// libFuzzer target: the event frame check and the serial frame assembler,
// fed what a network or a serial line may carry. The first byte picks the
// part; for the assembler, the bytes are fed in pieces whose sizes the input
// also chooses, as reads of a line return them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "events/event_frame.h"
#include "events/serial_frame_assembler.h"

namespace {

void CheckDatagram(const uint8_t* data, size_t size) {
  // A copy of exactly the datagram's size, so any read past it is caught.
  std::vector<uint8_t> datagram(data, data + size);
  (void)tolva::events::EventFrameValid(datagram.data(), datagram.size());
}

void FeedLine(const uint8_t* data, size_t size) {
  tolva::events::SerialFrameAssembler assembler;
  size_t at = 0;
  uint64_t delivered = 0;
  while (at < size) {
    const size_t piece = 1 + data[at] % 64;
    ++at;
    if (data[at - 1] == 0xFF) {
      assembler.Discard();  // a silence on the line
      continue;
    }
    const auto space = assembler.Space();
    const size_t n = std::min({piece, space.size(), size - at});
    std::memcpy(space.data(), data + at, n);
    at += n;
    assembler.Commit(n, [&](const uint8_t* payload) {
      if (payload[tolva::events::kSerialPayloadBytes] != 0) std::abort();
      ++delivered;
    });
    if (assembler.Filled() >= tolva::events::kSerialFrameBytes) std::abort();
  }
  if (assembler.Counts().frames_good != delivered) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    CheckDatagram(data + 1, size - 1);
  } else {
    FeedLine(data + 1, size - 1);
  }
  return 0;
}
