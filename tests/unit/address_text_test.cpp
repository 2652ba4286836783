#include "connection/address_text.h"

#include <gtest/gtest.h>

namespace tolva {
namespace {

struct Ipv4Case {
  const char* text;
  std::optional<uint32_t> expected;
};

TEST(ParseIpv4, ReadsDigitGroupsFirstOctetHighest) {
  const Ipv4Case cases[] = {
      {"192.168.1.201", 0xC0A801C9},
      {"10.0.0", 0x0A000000},  // missing groups count 0
      {"127.0.0.1", 0x7F000001},
      {"", 0},
      {"1", 0x01000000},
      {"1-2/3 4", 0x01020304},    // any non-digit ends a group
      {"1.2.3.4.5", 0x01020304},  // parsing stops after the fourth group
      {"255.255.255.255", 0xFFFFFFFF},
      {"1..2", 0x01000200},  // an empty group counts 0
      {"007.000.001.010", 0x0700010A},
  };
  for (const Ipv4Case& c : cases) {
    EXPECT_EQ(ParseIpv4(c.text), c.expected) << c.text;
  }
}

TEST(ParseIpv4, RefusesAGroupAbove255InsteadOfCarrying) {
  // Carrying 256 into the next octet would name 192.169.0.1, a terminal the
  // host never asked for.
  for (const char* text : {"192.168.256.1", "256.0.0.0", "1.2.3.300", "0.0.0.99999999999"}) {
    EXPECT_EQ(ParseIpv4(text), std::nullopt) << text;
  }
}

TEST(ParseIpv4, StopsAtAnEmbeddedNul) {
  EXPECT_EQ(ParseIpv4(std::string_view("10.1\0.7.7", 9)), 0x0A010000u);
}

TEST(ParseDeviceId, ReadsHexDigitsUpToTheFirstOther) {
  EXPECT_EQ(ParseDeviceId(u"1a2B"), 0x1A2Bu);
  EXPECT_EQ(ParseDeviceId(u"FFFFFFFF"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseDeviceId(u"12g34"), 0x12u);
  EXPECT_EQ(ParseDeviceId(u""), 0u);
  EXPECT_EQ(ParseDeviceId(u"x1"), 0u);
  EXPECT_EQ(ParseDeviceId(u"00000000ABCDEF01"), 0xABCDEF01u);  // leading zeros name no other
}

TEST(ParseDeviceId, RefusesMoreThan32BitsInsteadOfWrapping) {
  // Keeping the low digits would name another terminal: 123456789 is not
  // 0x23456789.
  for (const char16_t* text :
       {u"123456789", u"100000000", u"FFFFFFFF0", u"fffffffffffffffffffff"}) {
    EXPECT_EQ(ParseDeviceId(text), std::nullopt);
  }
}

}  // namespace
}  // namespace tolva
