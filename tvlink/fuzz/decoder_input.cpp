#include "decoder_input.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "packet_items.h"
#include "wire/packet.h"

namespace tvlink::fuzz {
namespace {

constexpr uint32_t kLimits[] = {16, 700, 4096 + kBlockSegmentHeader, kMaxPayload};
constexpr uint32_t kSequence = 1;

void TakePackets(PacketDecoder& decoder) {
  Packet packet;
  while (decoder.Next(packet) != PacketDecoder::Result::kNeedMore) {
  }
}

}  // namespace

void RunDecoderInput(std::span<const uint8_t> input) {
  if (input.empty()) return;
  PacketDecoder decoder(kLimits[input[0] & 3]);
  decoder.SkipSealedCrc((input[0] & 4) != 0);
  size_t at = 1;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> destination;
  while (at < input.size()) {
    const uint8_t control = input[at++];
    bytes.clear();
    switch (control & 7) {
      case 0:
        NextItem(input, at, bytes);
        decoder.Append(bytes);
        break;
      case 1: {
        NextItem(input, at, bytes);
        // Ask for more than is written, as a read does.
        const auto area = decoder.WriteArea(std::max(bytes.size(), decoder.Wanted()));
        // An empty item has no bytes to copy (and may have no storage).
        if (!bytes.empty()) std::memcpy(area.data(), bytes.data(), bytes.size());
        decoder.Commit(bytes.size());
        break;
      }
      case 2:
        TakePackets(decoder);
        break;
      case 3: {
        destination.assign(static_cast<size_t>((control >> 3) & 15) * 97 + 1, 0);
        const size_t filled = (control & 0x80) ? destination.size() / 2 : 0;
        PacketDecoder::Direct segment;
        if (!decoder.BeginDirect(kSequence, destination, filled, segment)) break;
        // The rest of the segment comes from the link, as the channel reads
        // it; then its CRC, once four bytes are there.
        NextItem(input, at, bytes);
        decoder.Append(bytes);
        uint32_t crc = 0;
        if (!decoder.TakeTrailer(crc)) return;
        break;
      }
      case 4:
        decoder.DropPartial();
        break;
      case 5:
        decoder.Trim();
        break;
      default:
        decoder.Wanted();
        decoder.HasPartial();
        break;
    }
  }
  TakePackets(decoder);
  decoder.TakeBuffered();
}

}  // namespace tvlink::fuzz
