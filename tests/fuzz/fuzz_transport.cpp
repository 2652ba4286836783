#include "fuzz/fuzz_transport.h"

#include <tvlink.h>

#include <cstring>

namespace fuzz_transport {
namespace {

const uint8_t* input = nullptr;
size_t remaining = 0;

// One answer in eight fails: enough failures at every step without drowning
// the successes.
bool Succeeds() { return !Exhausted() && TakeByte() % 8 != 0; }

uint32_t TakeWord(size_t bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value |= uint32_t{TakeByte()} << (8 * i);
  return value;
}

// The bytes of a data phase or block: a count byte says how many come from
// the input (scaled so that a small input can fill a header), the rest are
// zero. Exactly `length` bytes are written, as the transport promises.
int32_t Fill(void* buffer, int32_t length) {
  if (!Succeeds()) return 0;
  if (buffer == nullptr || length < 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  std::memset(bytes, 0, static_cast<size_t>(length));
  size_t wanted = size_t{TakeByte()} * 4;
  if (wanted > static_cast<size_t>(length)) wanted = static_cast<size_t>(length);
  if (wanted > remaining) wanted = remaining;
  std::memcpy(bytes, input, wanted);
  input += wanted;
  remaining -= wanted;
  return 1;
}

}  // namespace

void Answer(const uint8_t* data, size_t size) {
  input = data;
  remaining = size;
}

uint8_t TakeByte() {
  if (remaining == 0) return 0;
  --remaining;
  return *input++;
}

bool Exhausted() { return remaining == 0; }

}  // namespace fuzz_transport

using fuzz_transport::Succeeds;

extern "C" {

int32_t tvlink_open_serial(int32_t, int32_t) { return 1; }
int32_t tvlink_open_default_link(int32_t, int32_t, int32_t, int32_t, void*, int32_t) { return 1; }
int32_t tvlink_open_tcp(uint32_t, uint16_t, int32_t, int32_t, int32_t) { return 1; }
int32_t tvlink_open_p2p(uint32_t, uint16_t, int32_t, uint32_t, int32_t* out) {
  if (out != nullptr) *out = 0;
  return 0;
}
int32_t tvlink_select_machine(int32_t) { return 1; }
int32_t tvlink_send_command(uint16_t, uint16_t, uint32_t, int32_t) { return Succeeds(); }
int32_t tvlink_receive_reply(uint16_t* word, uint32_t* value, int32_t) {
  if (!Succeeds()) return 0;
  *word = static_cast<uint16_t>(fuzz_transport::TakeWord(2));
  *value = fuzz_transport::TakeWord(4);
  return 1;
}
int32_t tvlink_send_data(const void*, int32_t) { return Succeeds(); }
int32_t tvlink_receive_data(void* buffer, int32_t length, int32_t) {
  return fuzz_transport::Fill(buffer, length);
}
int32_t tvlink_send_block(const void*, int32_t) { return Succeeds(); }
int32_t tvlink_receive_block(void* buffer, int32_t length, int32_t) {
  return fuzz_transport::Fill(buffer, length);
}
int32_t tvlink_power_on_all(void) { return 1; }
int32_t tvlink_close(void) { return 1; }
int32_t tvlink_prepare_p2p(uint32_t, uint16_t, uint32_t, int64_t, intptr_t, intptr_t, intptr_t,
                           intptr_t, intptr_t, intptr_t) {
  return 0;
}
int32_t tvlink_set_callback(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

}  // extern "C"
