/*
 * Computes the proof a terminal sends to answer the relay's challenge.
 */
#include "wire/relay_protocol.h"

#include <vector>

#include "wire/bytes.h"

namespace tvlink {

bool RelayRegistrationProof(std::string_view secret, uint32_t device_id,
                            std::span<const uint8_t> relay_nonce, Mac& out) {
  static constexpr std::string_view kLabel = "TVLINK2 relay register";
  // The label goes in without a terminating zero, since a string_view's length does not count one.
  std::vector<uint8_t> message(kLabel.begin(), kLabel.end());
  Append32(message, device_id);
  message.insert(message.end(), relay_nonce.begin(), relay_nonce.end());
  return HmacSha256({reinterpret_cast<const uint8_t*>(secret.data()), secret.size()}, message, out);
}

}  // namespace tvlink
