/*
 * Turns fuzz input into the byte stream a peer sends: NextItem decodes one item and moves the
 * caller's position past it, and EncodeItems repeats that until the input is used up.
 */
#include "packet_items.h"

#include <algorithm>

#include "wire/bytes.h"

namespace tvlink::fuzz {

bool NextItem(std::span<const uint8_t> input, size_t& at, std::vector<uint8_t>& out,
              const PacketPatch& patch) {
  if (at >= input.size()) return false;
  const uint8_t tag = input[at];
  const bool raw = (tag & 1) != 0;
  const size_t header = raw ? 3 : 6;
  if (at + header > input.size()) {
    at = input.size();
    return false;
  }
  // The length is the header's last two bytes in both forms, at offset 1 for raw and 4 for
  // packets; a length of 500 with 20 bytes left is cut to 20.
  const size_t length = std::min<size_t>(Get16(input, at + header - 2), input.size() - at - header);
  const auto bytes = input.subspan(at + header, length);
  if (raw) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  } else {
    PacketHeader h{.kind = static_cast<PacketKind>(input[at + 1]),
                   .flags = input[at + 2],
                   .sequence = input[at + 3],
                   .length = 0,
                   .link_counter = static_cast<uint16_t>(tag >> 1)};
    std::vector<uint8_t> payload(bytes.begin(), bytes.end());
    // Patched before encoding, so the CRC covers the changes.
    if (patch) patch(h, payload);
    std::vector<uint8_t> encoded;
    EncodePacket(h, {}, payload, encoded);
    out.insert(out.end(), encoded.begin(), encoded.end());
  }
  // Moves on by at least 3 bytes even for an empty item, so the loop in EncodeItems ends.
  at += header + length;
  return true;
}

std::vector<uint8_t> EncodeItems(std::span<const uint8_t> input, const PacketPatch& patch) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (NextItem(input, at, out, patch)) {
  }
  return out;
}

}  // namespace tvlink::fuzz
