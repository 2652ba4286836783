// The terminal host name and the address text, built without any lookup.
#include "events/host_name.h"

#include <gtest/gtest.h>

namespace {

using tolva::events::PaddedAddressText;
using tolva::events::TerminalHostName;

// The number is zero-padded to eight characters, sign included, so -5 becomes -0000005, while a
// longer number such as 123456789 is kept whole. A prefix ends at its first zero byte: the five
// bytes AB\0CD with machine 7 give AB_00000007.
TEST(TerminalHostName, Formats) {
  const struct {
    std::string prefix;
    int32_t machine;
    // Empty when the name would pass 23 characters: 15 prefix bytes, the underscore and 8 digits
    // make 24.
    std::optional<std::string> name;
  } cases[] = {
      {"AB", 5, "AB_00000005"},
      {"TERM", 12, "TERM_00000012"},
      {"AB", 123456789, "AB_123456789"},
      {"AB", -5, "AB_-0000005"},
      {"", 1, "_00000001"},
      {"AB", INT32_MIN, "AB_-2147483648"},
      // The field holds 23 characters: 14 bytes of prefix with 8 digits.
      {"ABCDEFGHIJKLMN", 1, "ABCDEFGHIJKLMN_00000001"},
      {"ABCDEFGHIJKLMNO", 1, std::nullopt},
      {"ABCDEFGHIJKLM", 123456789, "ABCDEFGHIJKLM_123456789"},
      {"ABCDEFGHIJKLMN", 123456789, std::nullopt},
      {std::string(1000, 'x'), 1, std::nullopt},
      {std::string("AB\0CD", 5), 7, "AB_00000007"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalHostName(c.prefix, c.machine), c.name) << c.prefix << " " << c.machine;
  }
}

TEST(PaddedAddressText, ThreeDigitsAnOctet) {
  // The top byte is the first octet: 0x0A000007 is 10.0.0.7.
  EXPECT_EQ(PaddedAddressText(0x0A000007), u"010.000.000.007");
  EXPECT_EQ(PaddedAddressText(0xC0A80114), u"192.168.001.020");
  EXPECT_EQ(PaddedAddressText(0xFFFFFFFF), u"255.255.255.255");
}

}  // namespace
