// Base64 against texts written out by hand, not made by the encoder itself.
#include <gtest/gtest.h>
#include <tolva_common/base64.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolva::common {
namespace {

struct Pair {
  std::vector<uint8_t> bytes;
  std::string text;
};

const Pair kPairs[] = {
    {{}, ""},
    {{'f'}, "Zg=="},
    {{'f', 'o'}, "Zm8="},
    {{'f', 'o', 'o'}, "Zm9v"},
    {{'f', 'o', 'o', 'b'}, "Zm9vYg=="},
    {{'f', 'o', 'o', 'b', 'a'}, "Zm9vYmE="},
    {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
    {{0x00, 0x00, 0x00}, "AAAA"},
    {{0xFF, 0xFF, 0xFF}, "////"},
    {{0xFB, 0xFF}, "+/8="},
    {{0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B}, "ABCDEFGHIJKL"},
};

TEST(Base64, EncodesAsWrittenOut) {
  for (const Pair& pair : kPairs) EXPECT_EQ(Base64Encode(pair.bytes), pair.text);
}

TEST(Base64, DecodesAsWrittenOut) {
  for (const Pair& pair : kPairs) EXPECT_EQ(Base64Decode(pair.text), pair.bytes) << pair.text;
}

TEST(Base64, LongTextIsOneLine) {
  const std::vector<uint8_t> bytes(120, 0x00);
  EXPECT_EQ(Base64Encode(bytes), std::string(160, 'A'));
}

TEST(Base64, RefusesWhatIsNotGroupsOfFourDigits) {
  for (const char* text : {"Zg=", "Zg", "Z===", "Zm=v", "=Zm9", "Zg==Zg==", "Zm9v\n", "Zm9v ",
                           "Zm-v", "Zm_v", "Zm9v===="}) {
    EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tolva::common
