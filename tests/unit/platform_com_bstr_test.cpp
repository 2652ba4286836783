// The Linux BSTR services: the exact block layout a .NET host allocates and
// frees, and the exported Sys* functions.
#include <gtest/gtest.h>
#include <malloc.h>
#include <tolva_com.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Checks the exported string functions against raw memory as well as against each other, since a
// .NET host allocates and frees the same strings with plain malloc and free. The text starts 8
// bytes into its block, the 32-bit byte length fills the 4 bytes before it, and a zero unit
// follows it. One test frees a library string as the host would, another hands a host-built one to
// the library, and the rest cover lengths, null and refusals.
std::vector<unsigned char> BytesAt(const void* address, size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(address);
  return {bytes, bytes + count};
}

// Steps back from the text to the address malloc returned, the only one free accepts. The argument
// must not be null.
unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - 8; }

TEST(PlatformComBstr, LayoutIsOneMallocBlockWithThePrefixAndTerminator) {
  const BSTR text = SysAllocStringLen(u"Hi\x00E9", 3);
  ASSERT_NE(text, nullptr);
  unsigned char* block = BlockOf(text);
  // The block starts where malloc's did (ASan rejects any other address).
  EXPECT_GE(malloc_usable_size(block), 8u + 6u + 2u);
  // The prefix counts bytes without the terminator: 3 units of 2 bytes make 6, stored low byte
  // first.
  EXPECT_EQ(BytesAt(block + 4, 4), (std::vector<unsigned char>{6, 0, 0, 0}));
  EXPECT_EQ(BytesAt(text, 8), (std::vector<unsigned char>{'H', 0, 'i', 0, 0xE9, 0, 0, 0}));
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(SysStringByteLen(text), 6u);
  std::free(block);  // as a .NET host releases it
}

TEST(PlatformComBstr, FreesAStringAHostAllocated) {
  // A .NET host's allocation: malloc, text at + 8, byte length at + 4.
  auto* block = static_cast<unsigned char*>(std::malloc(8 + 4 + 2));
  ASSERT_NE(block, nullptr);
  const uint32_t byte_length = 4;
  std::memcpy(block + 4, &byte_length, 4);
  // Copies 6 bytes, the two units and their terminator, although the length stored above is 4.
  std::memcpy(block + 8, u"ok", 6);
  const auto text = reinterpret_cast<BSTR>(block + 8);
  EXPECT_EQ(SysStringLen(text), 2u);
  SysFreeString(text);
}

TEST(PlatformComBstr, AllocStringMeasuresToTheTerminator) {
  const BSTR text = SysAllocString(u"abc");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string_view(text, SysStringLen(text)), u"abc"sv);
  SysFreeString(text);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(PlatformComBstr, AllocWithoutTextGivesZeroedUnits) {
  const BSTR text = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(text, nullptr);
  // Four units are viewed for a string of three, so the terminator is checked as well.
  EXPECT_EQ(std::u16string_view(text, 4), u"\0\0\0\0"sv);
  SysFreeString(text);
}

TEST(PlatformComBstr, ByteLenKeepsOddLengthsAndTerminatesAfterThem) {
  const char source[] = "\x01\x02\x03\x04\x05";
  for (const uint32_t length : {0u, 1u, 3u, 5u}) {
    SCOPED_TRACE(length);
    const BSTR text = SysAllocStringByteLen(source, length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringByteLen(text), length);
    // A trailing odd byte is not counted as a unit: 5 bytes read as length 2.
    EXPECT_EQ(SysStringLen(text), length / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    EXPECT_EQ(BytesAt(bytes, length), BytesAt(source, length));
    EXPECT_EQ(BytesAt(bytes + length, 2), (std::vector<unsigned char>{0, 0}));
    SysFreeString(text);
  }
}

TEST(PlatformComBstr, LengthsBeyondA32BitByteCountAreRefused) {
  const char16_t unit = u'x';
  // Twice 0x80000000 is 2^32, which would wrap to 0 in a 32-bit byte count. Refusal has to come
  // before the text is read, as only one unit exists behind the pointer.
  EXPECT_EQ(SysAllocStringLen(&unit, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringLen(&unit, UINT32_MAX), nullptr);
}

TEST(PlatformComBstr, NullIsEmpty) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

}  // namespace
