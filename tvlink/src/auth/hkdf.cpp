/*
 * Derives key material in two steps over HmacSha256: extract condenses the input into one 32-byte
 * key, and expand stretches that key to the length asked for.
 */
#include "auth/hkdf.h"

#include <algorithm>
#include <vector>

namespace tvlink {

bool HkdfExtract(std::span<const uint8_t> salt, std::span<const uint8_t> input, Mac& prk) {
  return HmacSha256(salt, input, prk);
}

bool HkdfExpand(const Mac& prk, std::span<const uint8_t> info, std::span<uint8_t> out) {
  // The block number is a single byte starting at 1, which allows 255 blocks of 32 bytes, 8160 in
  // all.
  if (out.size() > 255 * sizeof(Mac)) return false;
  // T(i) = HMAC(PRK, T(i-1) | info | i), the output their concatenation.
  std::vector<uint8_t> message;
  Mac block{};
  size_t done = 0;
  for (uint8_t counter = 1; done < out.size(); ++counter) {
    message.clear();
    if (counter > 1) message.insert(message.end(), block.begin(), block.end());
    message.insert(message.end(), info.begin(), info.end());
    message.push_back(counter);
    if (!HmacSha256(prk, message, block)) return false;
    // The last block may be cut: for 40 bytes the passes copy 32, then 8.
    const size_t n = std::min(block.size(), out.size() - done);
    std::copy_n(block.begin(), n, out.begin() + static_cast<ptrdiff_t>(done));
    done += n;
  }
  return true;
}

}  // namespace tvlink
