#include "wire/crc32c.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>
#include <vector>

namespace tvlink {
namespace {

std::span<const uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Bit by bit, straight from the polynomial: what both forms must match.
uint32_t BitwiseCrc(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
  }
  return ~crc;
}

using CrcFunction = uint32_t (*)(std::span<const uint8_t>, uint32_t);

// The form the packets use (the library's, or the instruction) and the
// table-driven fallback.
class Crc32cForms : public testing::TestWithParam<CrcFunction> {};

TEST_P(Crc32cForms, KnownCheckValues) {
  const CrcFunction crc = GetParam();
  EXPECT_EQ(crc({}, 0), 0u);
  EXPECT_EQ(crc(TextBytes("a"), 0), 0xC1D04330u);
  EXPECT_EQ(crc(TextBytes("123456789"), 0), 0xE3069283u);
  std::vector<uint8_t> all(256);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(crc(all, 0), 0x9C44184Bu);
}

TEST_P(Crc32cForms, MatchesBitwiseAtEveryLengthAndAlignment) {
  const CrcFunction crc = GetParam();
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; start + length <= data.size(); length += 7) {
      const std::span<const uint8_t> part(data.data() + start, length);
      EXPECT_EQ(crc(part, 0), BitwiseCrc(part)) << start << "+" << length;
    }
  }
}

// Long spans take the folding and interleaved paths that short ones never
// reach; odd lengths and starts leave a tail on either side.
TEST_P(Crc32cForms, LongSpansMatchBitwise) {
  const CrcFunction crc = GetParam();
  std::vector<uint8_t> data(3 * 65536 + 77);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  for (size_t start : {0, 1, 5, 13}) {
    for (size_t length : {63, 64, 255, 256, 1023, 4096, 65535, 65536 + 8 + 16, 3 * 65536 + 64}) {
      const std::span<const uint8_t> part(data.data() + start, length);
      EXPECT_EQ(crc(part, 0), BitwiseCrc(part)) << start << "+" << length;
    }
  }
}

TEST_P(Crc32cForms, ContinuesAcrossPieces) {
  const CrcFunction crc = GetParam();
  const auto whole = TextBytes("123456789");
  EXPECT_EQ(crc(whole.subspan(4), crc(whole.first(4), 0)), 0xE3069283u);
  // In pieces of odd sizes, as a packet's header, segment header and bytes are.
  std::vector<uint8_t> data(70001);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  const std::span<const uint8_t> all(data);
  uint32_t c = crc(all.first(16), 0);
  c = crc(all.subspan(16, 8), c);
  c = crc(all.subspan(24), c);
  EXPECT_EQ(c, BitwiseCrc(all));
}

INSTANTIATE_TEST_SUITE_P(Forms, Crc32cForms, testing::Values(&Crc32c, &Crc32cPortable),
                         [](const auto& param) { return param.index == 0 ? "fast" : "portable"; });

}  // namespace
}  // namespace tvlink
