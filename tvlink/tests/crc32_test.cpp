/*
 * Checks Crc32 against fixed check values, against a bit-by-bit reference over many starts and
 * lengths, and across a split input whose second call carries on from the first.
 */
#include "wire/crc32.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>
#include <vector>

namespace tvlink {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Bit by bit, straight from the polynomial: what the sliced tables must match.
uint32_t BitwiseCrc(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32, KnownCheckValues) {
  EXPECT_EQ(Crc32({}), 0u);
  EXPECT_EQ(Crc32(Bytes("a")), 0xE8B7BE43u);
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  std::vector<uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(Crc32(all), 0x29058C73u);
}

TEST(Crc32, SlicedMatchesBitwiseAtEveryLengthAndAlignment) {
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t start = 0; start < 8; ++start) {
    // Lengths 0, 7, 14 up to 98 leave every remainder modulo 8, at each of eight starts.
    for (size_t length = 0; start + length <= data.size(); length += 7) {
      const std::span<const uint8_t> part(data.data() + start, length);
      EXPECT_EQ(Crc32(part), BitwiseCrc(part)) << start << "+" << length;
    }
  }
}

TEST(Crc32, ContinuesAcrossPieces) {
  const auto whole = Bytes("123456789");
  // The finished CRC of "1234" goes in as the second argument; adding "56789" must then give the
  // value of all nine digits.
  EXPECT_EQ(Crc32(whole.subspan(4), Crc32(whole.first(4))), 0xCBF43926u);
}

}  // namespace
}  // namespace tvlink
