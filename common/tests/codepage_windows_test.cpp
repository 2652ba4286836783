// The Windows code-page services, for the code page the system runs with.
#include <gtest/gtest.h>
#include <tolva_common/codepage.h>
#include <windows.h>

#include <string_view>

namespace tolva::common {
namespace {

using namespace std::string_view_literals;

constexpr CodePage kPages[] = {CodePage::ThreadAnsi, CodePage::SystemAnsi};

TEST(AnsiCodePageWindows, AsciiAndEmbeddedNulsRoundTrip) {
  for (const CodePage page : kPages) {
    EXPECT_EQ(WideToMultiByte(u"Tolva\0 42"sv, page), "Tolva\0 42"sv);
    EXPECT_EQ(MultiByteToWide("Tolva\0 42"sv, page), u"Tolva\0 42"sv);
    EXPECT_EQ(WideToMultiByte(u"", page), "");
    EXPECT_EQ(MultiByteToWide("", page), u"");
  }
}

TEST(AnsiCodePageWindows, WesternCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "system code page is " << GetACP();
  for (const CodePage page : kPages) {
    EXPECT_EQ(WideToMultiByte(u"caf\x00E9 \x20AC", page), "caf\xE9 \x80");
    EXPECT_EQ(MultiByteToWide("caf\xE9 \x80", page), u"caf\x00E9 \x20AC");
    EXPECT_EQ(WideToMultiByte(u"a\x4E2D\x6587z", page), "a??z");
  }
}

}  // namespace
}  // namespace tolva::common
