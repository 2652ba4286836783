/*
 * Turns clear packets into sealed ones and back, with a separate key, IV and packet counter for
 * each direction. Seal writes header, ciphertext, tag and trailer into the caller's buffer, and
 * Open shrinks a received packet to its plain payload. Both take the nonce from their own counter,
 * so packets must be opened in the order they were sealed.
 */
#include "wire/packet_seal.h"

#include <cstring>

#include "wire/bytes.h"
#include "wire/crc32c.h"

namespace tvlink {

std::unique_ptr<PacketSealer> PacketSealer::Create(const TrafficKey& send,
                                                   const TrafficKey& receive) {
  auto send_key = AeadKey::Create(send.key);
  auto receive_key = AeadKey::Create(receive.key);
  if (!send_key || !receive_key) return nullptr;
  return std::unique_ptr<PacketSealer>(
      new PacketSealer(std::move(send_key), send.iv, std::move(receive_key), receive.iv));
}

PacketSealer::PacketSealer(std::unique_ptr<AeadKey> send, const AeadNonce& send_iv,
                           std::unique_ptr<AeadKey> receive, const AeadNonce& receive_iv)
    : send_(std::move(send)),
      receive_(std::move(receive)),
      send_iv_(send_iv),
      receive_iv_(receive_iv) {}

AeadNonce PacketSealer::NonceFor(const AeadNonce& iv, uint64_t number) {
  AeadNonce nonce = iv;
  // The low byte goes first: number 258 (0x0102) XORs 0x02 into nonce[4] and 0x01 into nonce[5],
  // and the first four bytes stay those of the IV.
  for (int i = 0; i < 8; ++i) nonce[4 + i] ^= static_cast<uint8_t>(number >> (8 * i));
  return nonce;
}

bool PacketSealer::Seal(PacketHeader header, std::span<const uint8_t> prefix,
                        std::span<const uint8_t> body, bool crc, std::vector<uint8_t>& out) {
  const size_t plain = prefix.size() + body.size();
  header.flags |= kFlagSealed;
  // The length counts the tag and is set before PutHeader, because the header bytes are
  // authenticated as written.
  header.length = static_cast<uint32_t>(plain + kAeadTagBytes);
  out.resize(kHeaderSize + header.length + kTrailerSize);
  uint8_t* p = out.data();
  PutHeader(header, p);
  AeadTag tag;
  if (!send_->Seal(NonceFor(send_iv_, sent_), {p, kHeaderSize}, prefix, body, p + kHeaderSize,
                   tag)) {
    return false;
  }
  ++sent_;
  std::memcpy(p + kHeaderSize + plain, tag.data(), tag.size());
  const size_t covered = kHeaderSize + header.length;
  Put32(p + covered, crc ? Crc32c({p, covered}) : 0);
  return true;
}

bool PacketSealer::Open(Packet& packet) {
  // The size check also keeps the subtraction below from wrapping.
  if (!(packet.header.flags & kFlagSealed) || packet.payload.size() < kAeadTagBytes) return false;
  const size_t plain = packet.payload.size() - kAeadTagBytes;
  uint8_t aad[kHeaderSize];
  // The tag covers the header with the sealed length, so that header is rebuilt before opening.
  PacketHeader as_sent = packet.header;
  as_sent.length = static_cast<uint32_t>(packet.payload.size());
  PutHeader(as_sent, aad);
  AeadTag tag;
  std::memcpy(tag.data(), packet.payload.data() + plain, tag.size());
  if (!receive_->Open(NonceFor(receive_iv_, received_), aad, {packet.payload.data(), plain}, tag)) {
    return false;
  }
  ++received_;
  packet.payload.resize(plain);
  packet.header.length = static_cast<uint32_t>(plain);
  return true;
}

}  // namespace tvlink
