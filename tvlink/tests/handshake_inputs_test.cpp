// The fuzz target's runner over hand-made opening messages and inputs
// derived from them: every build runs what the fuzzer runs, so a crasher
// found once stays found. Nothing here may crash, hang or leak.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "handshake_input.h"

namespace tvlink {
namespace {

using Bytes = std::vector<uint8_t>;

// Side byte, key, then packets: kind, flags (0x80: the host's tag), length u16, payload.
Bytes Input(uint8_t side, uint32_t key, std::initializer_list<Bytes> packets) {
  Bytes out = {side, uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
  for (const Bytes& f : packets) out.insert(out.end(), f.begin(), f.end());
  return out;
}
Bytes Packet(uint8_t kind, uint8_t flags, const Bytes& payload) {
  Bytes out;
  out.reserve(4 + payload.size());
  for (uint8_t b : {kind, flags, uint8_t(payload.size()), uint8_t(payload.size() >> 8)}) {
    out.push_back(b);
  }
  for (uint8_t b : payload) out.push_back(b);
  return out;
}
Bytes Filled(size_t size, uint8_t value) { return Bytes(size, value); }

std::vector<Bytes> Seeds() {
  Bytes hello = Filled(52, 0x41);  // version 2, then nonce and public key
  hello[0] = 2;
  hello[1] = hello[2] = hello[3] = 0;
  Bytes old_hello = Filled(12, 3);  // version 1 and an 8-byte nonce
  old_hello[0] = 1;
  old_hello[1] = old_hello[2] = old_hello[3] = 0;
  return {
      // To the host: a keyless welcome, a challenge, a low-order key, a
      // welcome with a proof, a refusal, sealed packets after a welcome.
      Input(0, 0, {Packet(0x13, 0x80, {})}),
      Input(0, 5, {Packet(0x13, 0x80, {})}),
      Input(0, 5, {Packet(0x11, 0x80, Filled(48, 0x42)), Packet(0x13, 0x80, Filled(32, 7))}),
      Input(0, 5, {Packet(0x11, 0x80, Filled(48, 0x00))}),
      Input(0, 5, {Packet(0x11, 0x80, Filled(47, 0x42))}),
      Input(0, 5, {Packet(0x14, 0x80, {1, 0, 0, 0})}),
      Input(0, 0, {Packet(0x13, 0x80, {}), Packet(0x02, 0x82, Filled(24, 9))}),
      Input(2, 5, {Packet(0x11, 0x80, Filled(48, 0x42)), Packet(0x13, 0x80, Filled(32, 7))}),
      // To the terminal: hellos of both versions and sizes, a response with
      // and without a hello, a sealed packet, a second hello.
      Input(1, 5, {Packet(0x10, 0, hello), Packet(0x12, 0, Filled(32, 1))}),
      Input(1, 5, {Packet(0x12, 0, Filled(32, 1))}),
      Input(1, 0, {Packet(0x10, 0, old_hello)}),
      Input(1, 0, {Packet(0x10, 0, hello), Packet(0x01, 0x02, Filled(24, 1))}),
      Input(1, 5, {Packet(0x10, 0, Bytes(hello.begin(), hello.begin() + 20))}),
      Input(3, 5, {Packet(0x10, 0, hello), Packet(0x12, 0, Filled(31, 1)), Packet(0x10, 0, hello)}),
  };
}

TEST(HandshakeInputs, SeedsAndTheirMutationsEndCleanly) {
  const auto seeds = Seeds();
  for (const Bytes& seed : seeds) fuzz::RunHandshakeInput(seed);
  std::mt19937 random(1234);
  for (int i = 0; i < 120; ++i) {
    Bytes input = seeds[random() % seeds.size()];
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = 5 + random() % (input.size() - 5 + 1);
      switch (random() % 3) {
        case 0:
          if (at < input.size()) input[at] = uint8_t(random());
          break;
        case 1:
          input.insert(input.begin() + ptrdiff_t(std::min(at, input.size())), uint8_t(random()));
          break;
        default:
          if (at < input.size()) input.erase(input.begin() + ptrdiff_t(at));
          break;
      }
    }
    fuzz::RunHandshakeInput(input);
  }
}

}  // namespace
}  // namespace tvlink
