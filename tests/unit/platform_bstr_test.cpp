// BstrView, BstrAllocate and BstrFree, on both platforms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/bstr.h"

namespace tolva::platform {
namespace {

using namespace std::string_view_literals;

TEST(PlatformBstr, ViewReadsAHostBuiltStringByItsLengthPrefix) {
  // As a host builds one on its stack: a length prefix, the text with an
  // embedded NUL, a terminator. The string sits 2 bytes past a 4-byte boundary
  // so that the prefix is not naturally aligned.
  alignas(8) unsigned char buffer[32] = {};
  constexpr size_t kStringOffset = 6;
  const char16_t text[] = {u'A', u'\0', u'\x00E9', u'Z'};
  const uint32_t byte_length = sizeof text;
  std::memcpy(buffer + kStringOffset - 4, &byte_length, 4);
  std::memcpy(buffer + kStringOffset, text, sizeof text);
  // A BSTR is OLECHAR*: wchar_t on Windows, char16_t on Linux.
  const auto bstr = reinterpret_cast<BSTR>(buffer + kStringOffset);

  EXPECT_EQ(BstrView(bstr), u"A\0\x00E9Z"sv);
}

TEST(PlatformBstr, NullIsTheEmptyString) {
  EXPECT_TRUE(BstrView(nullptr).empty());
  BstrFree(nullptr);
}

TEST(PlatformBstr, AllocateKeepsEveryUnit) {
  const std::u16string_view cases[] = {
      u""sv, u"plain"sv, u"nul\0inside\0"sv,
      u"\x00E9\x4E2D\xD83D\xDE00"sv,  // Latin, CJK and a surrogate pair
  };
  for (const std::u16string_view text : cases) {
    const BSTR bstr = BstrAllocate(text);
    ASSERT_NE(bstr, nullptr) << "an empty text still gets a string";
    EXPECT_EQ(BstrView(bstr), text);
    EXPECT_EQ(bstr[text.size()], 0) << "terminated for callers that read to the NUL";
    BstrFree(bstr);
  }
}

}  // namespace
}  // namespace tolva::platform
