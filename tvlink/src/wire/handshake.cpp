#include "handshake.h"

#include <vector>

#include "bytes.h"

namespace tvlink {

bool KeyProof(uint32_t key, const HostNonce& host, const TerminalNonce& terminal, Mac& out) {
  uint8_t key_bytes[4];
  Put32(key_bytes, key);
  static constexpr char kLabel[] = "TVLINK1";
  std::vector<uint8_t> message(kLabel, kLabel + sizeof kLabel - 1);
  message.insert(message.end(), host.begin(), host.end());
  message.insert(message.end(), terminal.begin(), terminal.end());
  return HmacSha256(key_bytes, message, out);
}

bool SameMac(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  uint8_t diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace tvlink
