// Code-page conversion through iconv, with the code page taken from
// TOLVA_ANSI_CODEPAGE or the locale variables.
#include <gtest/gtest.h>
#include <iconv.h>
#include <tolva_common/codepage.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "locale_code_page.h"

namespace tolva::common {
namespace {

using namespace std::string_view_literals;

constexpr CodePage kPages[] = {CodePage::ThreadAnsi, CodePage::SystemAnsi};

bool IconvKnows(const char* code_page) {
  const iconv_t descriptor = iconv_open("UTF-16LE", code_page);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(descriptor);
  return true;
}

// Sets the variables that choose the code page, restoring them afterwards.
class AnsiCodePage : public ::testing::Test {
 protected:
  static constexpr std::array<const char*, 4> kVariables = {"TOLVA_ANSI_CODEPAGE", "LC_ALL",
                                                            "LC_CTYPE", "LANG"};

  void SetUp() override {
    for (size_t i = 0; i < kVariables.size(); ++i) {
      if (const char* value = std::getenv(kVariables[i])) saved_[i] = value;
      unsetenv(kVariables[i]);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < kVariables.size(); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
  }
  static void Set(const char* name, const char* value) { setenv(name, value, 1); }

 private:
  std::array<std::optional<std::string>, 4> saved_;
};

struct RoundTrip {
  const char* code_page;
  std::u16string_view wide;
  std::string_view multi_byte;
};

TEST_F(AnsiCodePage, RoundTripsThroughTheSetCodePage) {
  const RoundTrip cases[] = {
      {"UTF-8", u"a\x00E9\x4E2D\xD83D\xDE00", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"sv},
      {"CP1252", u"caf\x00E9 \x20AC", "caf\xE9 \x80"sv},
      {"GBK", u"\x4E2D\x6587 ok", "\xD6\xD0\xCE\xC4 ok"sv},
      {"CP1252", u"nul\0inside"sv, "nul\0inside"sv},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.code_page);
    if (!IconvKnows(c.code_page)) continue;
    Set("TOLVA_ANSI_CODEPAGE", c.code_page);
    for (const CodePage page : kPages) {
      EXPECT_EQ(WideToMultiByte(c.wide, page), c.multi_byte);
      EXPECT_EQ(MultiByteToWide(c.multi_byte, page), c.wide);
    }
  }
  EXPECT_EQ(WideToMultiByte(u"", CodePage::ThreadAnsi), "");
  EXPECT_EQ(MultiByteToWide("", CodePage::ThreadAnsi), u"");
}

TEST_F(AnsiCodePage, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
  const RoundTrip cases[] = {
      {"CP1252", u"a\x4E2D\x6587z", "a??z"},
      {"CP1252", u"a\xD83D\xDE00z", "a?z"},  // one character, one mark
      {"UTF-8", u"a\xD800z", "a?z"},         // a lone surrogate
      {"UTF-8", u"a\xDC00", "a?"},
      {"UTF-8", u"a\xD800", "a?"},                             // cut short at the end
      {"GBK", u"\x00E9\x20AC\x4E2D", "\xA8\xA6\x80\xD6\xD0"},  // GBK holds all three
      {"ISO-8859-1", u"\x20AC\x00E9", "?\xE9"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.code_page);
    if (!IconvKnows(c.code_page)) continue;
    Set("TOLVA_ANSI_CODEPAGE", c.code_page);
    EXPECT_EQ(WideToMultiByte(c.wide, CodePage::ThreadAnsi), c.multi_byte);
  }
}

TEST_F(AnsiCodePage, InvalidMultiByteInputBecomesQuestionMarks) {
  const RoundTrip cases[] = {
      {"UTF-8", u"a?(b", "a\xC3(b"}, {"UTF-8", u"??", "\xFF\xFE"},
      {"UTF-8", u"a?", "a\xE4\xB8"},                            // cut short at the end
      {"GBK", u"x?", "x\xD6"},       {"CP1252", u"?", "\x81"},  // a byte CP1252 leaves undefined
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.multi_byte);
    if (!IconvKnows(c.code_page)) continue;
    Set("TOLVA_ANSI_CODEPAGE", c.code_page);
    EXPECT_EQ(MultiByteToWide(c.multi_byte, CodePage::ThreadAnsi), c.wide);
  }
}

TEST_F(AnsiCodePage, EveryByteValueIsConvertedOnce) {
  std::string all_bytes;
  for (int byte = 0; byte < 256; ++byte) all_bytes.push_back(static_cast<char>(byte));
  std::u16string expected;
  for (int byte = 0; byte < 256; ++byte) expected.push_back(byte < 0x80 ? char16_t(byte) : u'?');
  Set("TOLVA_ANSI_CODEPAGE", "UTF-8");
  EXPECT_EQ(MultiByteToWide(all_bytes, CodePage::ThreadAnsi), expected);
}

TEST(LocaleCodePage, FollowsTheLanguageAsWindowsDoes) {
  const std::pair<const char*, int> cases[] = {
      {"en_US.UTF-8", 1252},
      {"fr_FR.UTF-8", 1252},
      {"de_DE.UTF-8@euro", 1252},
      {"es_ES", 1252},
      {"cs_CZ.UTF-8", 1250},
      {"pl_PL", 1250},
      {"hu_HU.ISO-8859-2", 1250},
      {"ru_RU.UTF-8", 1251},
      {"uk_UA.KOI8-U", 1251},
      {"bg_BG", 1251},
      {"sr_RS.UTF-8", 1251},
      {"sr_RS@latin", 1250},
      {"el_GR.UTF-8", 1253},
      {"tr_TR.UTF-8", 1254},
      {"he_IL.UTF-8", 1255},
      {"ar_EG.UTF-8", 1256},
      {"lt_LT", 1257},
      {"lv_LV", 1257},
      {"et_EE.UTF-8", 1257},
      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874},
      {"ja_JP.UTF-8", 932},
      {"ja_JP.eucJP", 932},
      {"zh_CN.UTF-8", 936},
      {"zh_SG", 936},
      {"ko_KR.UTF-8", 949},
      {"zh_TW.UTF-8", 950},
      {"zh_HK.Big5-HKSCS", 950},
      {"C", 1252},
      {"POSIX", 1252},
      {"C.UTF-8", 1252},
      {"", 1252},
      {"hi_IN.UTF-8", 1252},
  };
  for (const auto& [locale, code_page] : cases) {
    EXPECT_EQ(WindowsCodePageOfLocale(locale), code_page) << locale;
  }
}

TEST(LocaleCodePage, SettingTakesWindowsNumbersAndIconvNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"1252", "CP1252"},   {"932", "CP932"}, {"874", "CP874"}, {"65001", "UTF-8"},
      {"CP1252", "CP1252"}, {"gbk", "gbk"},   {"12x", "12x"},
  };
  for (const auto& [setting, name] : cases) EXPECT_EQ(IconvCodePageName(setting), name) << setting;
}

TEST_F(AnsiCodePage, DefaultComesFromTheLocaleLanguage) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string_view e_acute;  // U+00E9 in the chosen code page
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "de_DE.UTF-8", nullptr, "?"},     // LC_ALL first: CP1251 has no é
      {nullptr, "fr_FR.UTF-8", "ru_RU.UTF-8", "\xE9"},  // then LC_CTYPE; UTF-8 is not taken
      {"", "", "zh_CN.UTF-8", "\xA8\xA6"},              // empty ones do not count: CP936
      {nullptr, nullptr, "C.UTF-8", "\xE9"},
      {nullptr, nullptr, nullptr, "\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "no LANG");
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}}) {
      if (value) {
        Set(name, value);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(WideToMultiByte(u"\x00E9", CodePage::SystemAnsi), c.e_acute);
  }
  // A name stored by a Western terminal reads as written in a UTF-8 locale.
  Set("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(MultiByteToWide("\xE9t\xE9", CodePage::SystemAnsi), u"\x00E9t\x00E9");
  Set("TOLVA_ANSI_CODEPAGE", "1251");
  EXPECT_EQ(WideToMultiByte(u"\x0416", CodePage::ThreadAnsi), "\xC6") << "the setting wins";
  Set("TOLVA_ANSI_CODEPAGE", "UTF-8");
  EXPECT_EQ(WideToMultiByte(u"\x00E9", CodePage::ThreadAnsi), "\xC3\xA9");
}

TEST_F(AnsiCodePage, UnknownCodePageKeepsTheAsciiSubset) {
  Set("TOLVA_ANSI_CODEPAGE", "NO-SUCH-CODEPAGE");
  EXPECT_EQ(WideToMultiByte(u"ab\x00E9\0c"sv, CodePage::ThreadAnsi), "ab?\0c"sv);
  EXPECT_EQ(MultiByteToWide("ab\xE9\0c"sv, CodePage::ThreadAnsi), u"ab?\0c"sv);
}

TEST_F(AnsiCodePage, ThreadsConvertIndependently) {
  if (!IconvKnows("GBK")) GTEST_SKIP() << "iconv has no GBK";
  Set("TOLVA_ANSI_CODEPAGE", "GBK");
  constexpr int kThreads = 4;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 200; ++i) {
        if (WideToMultiByte(u"\x4E2D\x6587", CodePage::ThreadAnsi) != "\xD6\xD0\xCE\xC4" ||
            MultiByteToWide("\xD6\xD0\xCE\xC4", CodePage::ThreadAnsi) != u"\x4E2D\x6587") {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace tolva::common
