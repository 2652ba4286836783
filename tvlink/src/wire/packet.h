// The packet: the unit every link carries in both directions.
//
//   offset  size  field
//   0       2     start bytes A5 5A (a serial receiver resynchronises on them)
//   2       1     kind (PacketKind)
//   3       1     flags (kFlagLastSegment on the final segment of a block)
//   4       4     sequence number of the exchange (commands count up; the
//                 terminal's replies, data and blocks carry it back)
//   8       4     payload length (at most kMaxPayload)
//   12      2     link counter: serial links number packets for
//                 acknowledgement; 0 on stream links
//   14      2     reserved, 0
//   16      n     payload
//   16+n    4     CRC-32 of bytes 0 .. 16+n-1
// Every integer is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tvlink {

enum class PacketKind : uint8_t {
  // The exchange.
  kCommand = 1,  // code u16, sub-code u16, parameter u32
  kReply = 2,    // result word u16, 0 u16, reply value u32
  kData = 3,     // a small data phase, whole in one packet
  kBlock = 4,    // one segment of a block: total u32, offset u32, bytes
  // Opening a link (see handshake.h).
  kHello = 0x10,
  kChallenge = 0x11,
  kResponse = 0x12,
  kWelcome = 0x13,
  kRefused = 0x14,
  kPowerOn = 0x18,  // host broadcast, no answer
  // Serial acknowledgement (see packet_channel.h).
  kAck = 0x20,
  kNak = 0x21,
  // Relay set-up (see relay_protocol.h).
  kRelayRegister = 0x30,
  kRelayConnect = 0x31,
  kRelayIncoming = 0x32,
  kRelayAccept = 0x33,
  kRelayResult = 0x34,
  kRelayQuery = 0x35,
  kRelayChallenge = 0x36,
  kRelayProof = 0x37,
};

inline constexpr uint8_t kStart0 = 0xA5;
inline constexpr uint8_t kStart1 = 0x5A;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kTrailerSize = 4;
inline constexpr uint8_t kFlagLastSegment = 0x01;
// The packet is sealed (see packet_seal.h): its payload carries a 16-byte tag
// beyond the plain payload's limit.
inline constexpr uint8_t kFlagSealed = 0x02;
inline constexpr uint32_t kSealedExtra = 16;
// Largest payload on a serial line, and of a data packet on any link: 64 KiB
// plus a block segment's 8-byte header.
inline constexpr uint32_t kMaxSegmentBytes = 65536;
inline constexpr uint32_t kBlockSegmentHeader = 8;
inline constexpr uint32_t kMaxPayload = kMaxSegmentBytes + kBlockSegmentHeader;
// Stream links (TCP, relay) carry blocks in segments of 1 MiB: fewer packets
// and system calls, and nothing to resend on a stream.
inline constexpr uint32_t kStreamSegmentBytes = 1 << 20;

bool IsKnownKind(uint8_t kind);
// The exchange kinds (command, reply, data, block); everything else is control.
bool IsExchangeKind(PacketKind kind);

struct PacketHeader {
  PacketKind kind = PacketKind::kCommand;
  uint8_t flags = 0;
  uint32_t sequence = 0;
  uint32_t length = 0;
  uint16_t link_counter = 0;
};

struct Packet {
  PacketHeader header;
  std::vector<uint8_t> payload;
  uint32_t crc = 0;  // as received; with the link counter it tells a copy from a new packet
  // A block segment whose bytes the channel read straight into the block's
  // destination (packet_channel.h, BlockTarget): how many. Its payload then
  // holds only the 8-byte segment header.
  uint32_t placed = 0;
};

// Writes the 16-byte header (start bytes included) at `out`.
void PutHeader(const PacketHeader& header, uint8_t* out);

// Replaces `out` with the encoded packet; the payload is `prefix` followed by
// `body` (a block segment's header and its bytes, without a copy between);
// header.length is taken from them.
void EncodePacket(PacketHeader header, std::span<const uint8_t> prefix,
                  std::span<const uint8_t> body, std::vector<uint8_t>& out);

// Finds packets in a byte stream. Bytes before a start pair are skipped; a
// packet whose kind, length or CRC is wrong is reported damaged and skipped one
// byte at a time, so a packet start hidden inside it is still found.
//
// The buffer starts small, grows to what the packet in front of it needs and
// is never zero-filled; Trim gives a large one back, so an idle link holds a
// few KiB.
class PacketDecoder {
 public:
  enum class Result { kPacket, kNeedMore, kDamaged };

  explicit PacketDecoder(uint32_t max_payload = kMaxPayload) : max_payload_(max_payload) {}

  // Space for at least `wanted` more bytes; Commit says how many were written.
  std::span<uint8_t> WriteArea(size_t wanted);
  void Commit(size_t count) { end_ += count; }
  void Append(std::span<const uint8_t> bytes);
  // How much the next read should offer: the rest of the packet in front, or
  // a small read.
  size_t Wanted() const;
  // Gives back a buffer larger than a small read once nothing is in it.
  void Trim();

  Result Next(Packet& out);

  // A clear block segment in front whose header says it belongs at
  // destination[filled]: takes its 24 header bytes, moves the bytes of it
  // already buffered there and returns how many it moved; the caller reads
  // the rest from the link straight into the destination, then calls
  // TakeTrailer. `header` and `crc` (over what was taken) describe it.
  // Returns false, taking nothing, for any other packet.
  struct Direct {
    PacketHeader header;
    uint32_t bytes = 0;  // the segment's block bytes
    uint32_t moved = 0;  // of them, already in the destination
    uint32_t crc = 0;    // CRC-32 of header, segment header and moved bytes
  };
  bool BeginDirect(uint32_t sequence, std::span<uint8_t> destination, size_t filled, Direct& out);
  // The CRC field that ends a direct segment; false until 4 bytes are here.
  bool TakeTrailer(uint32_t& crc);

  // Stream links: a sealed packet's CRC is neither sent nor checked, its tag
  // covers every byte (and a stream does not damage bytes).
  void SkipSealedCrc(bool skip) { skip_sealed_crc_ = skip; }

  // True when bytes are buffered that do not make a whole packet yet.
  bool HasPartial() const { return end_ > begin_; }
  // Gives up on a partial packet (its sender fell silent): skips its start.
  void DropPartial();
  // Hands over the bytes not yet decoded (used when a relay turns a packet-carrying
  // connection into a raw bridge).
  std::vector<uint8_t> TakeBuffered();
  // Bytes the buffer holds room for (what an idle link keeps).
  size_t Capacity() const { return capacity_; }

 private:
  // Skips to a start pair and checks the header there, taking nothing.
  Result Front(PacketHeader& header);
  void Consumed(size_t count);
  void Compact();

  uint32_t max_payload_;
  bool skip_sealed_crc_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t front_size_ = 0;  // the whole packet in front, once its header was seen
};

}  // namespace tvlink
