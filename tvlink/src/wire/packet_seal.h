// Sealing the packets of a keyed link (AES-256-GCM). A sealed packet carries
// kFlagSealed; its payload is the ciphertext followed by the tag, and its
// 16-byte header, as sent, is the associated data. Each direction numbers the
// packets it seals from 0; the number is XORed into the last 8 bytes of the
// direction's IV to make the nonce and never travels, so a replayed,
// reordered, dropped or altered packet fails to open.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "auth/aead.h"
#include "wire/handshake.h"
#include "wire/packet.h"

namespace tvlink {

static_assert(kSealedExtra == kAeadTagBytes);

class PacketSealer {
 public:
  // Null when the crypto library refused a key.
  static std::unique_ptr<PacketSealer> Create(const TrafficKey& send, const TrafficKey& receive);

  // Replaces `out` with the sealed packet of prefix | body (see EncodePacket).
  // Without `crc` (stream links) the CRC field is 0: the tag covers the packet.
  bool Seal(PacketHeader header, std::span<const uint8_t> prefix, std::span<const uint8_t> body,
            bool crc, std::vector<uint8_t>& out);
  // Opens a received sealed packet in place: its payload becomes the plain
  // one and header.length its size. False when it does not open.
  bool Open(Packet& packet);

 private:
  PacketSealer(std::unique_ptr<AeadKey> send, const AeadNonce& send_iv,
               std::unique_ptr<AeadKey> receive, const AeadNonce& receive_iv);
  static AeadNonce NonceFor(const AeadNonce& iv, uint64_t number);

  std::unique_ptr<AeadKey> send_;
  std::unique_ptr<AeadKey> receive_;
  AeadNonce send_iv_;
  AeadNonce receive_iv_;
  uint64_t sent_ = 0;
  uint64_t received_ = 0;
};

}  // namespace tvlink
