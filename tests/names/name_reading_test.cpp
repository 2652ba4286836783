// Reading forms from hand-built bytes: ANSI forms stop at the first zero
// byte and drop trailing white space, UTF-16 forms stop at the first zero
// unit and keep everything else.
#include <tolva.h>

#include <cstdlib>

#include "names/name_fixture.h"

namespace tolva::testing_names {
namespace {

class NameReadingTest : public NameTest {};

// The family in type and version selects the form; the bytes are what the machine answers with.
struct ReadCase {
  const char* form;
  int32_t type;
  int32_t version;
  std::vector<uint8_t> bytes;
  std::u16string name;
};

TEST_F(NameReadingTest, EachFormDecodesItsBytes) {
  const ReadCase cases[] = {
      {"ANSI-10 trailing spaces", 0, 0, Ansi("Jo   ", 10), u"Jo"},
      {"ANSI-10 full, no zero", 0, 0, Ansi("ABCDEFGHIJ", 10), u"ABCDEFGHIJ"},
      {"ANSI-10 stops at zero", 2, 0, Ansi(std::string_view("Jo\0XYZ", 6), 10), u"Jo"},
      {"ANSI-26 white space", 3, 0, Ansi("A B\t\r\n ", 26), u"A B"},
      {"ANSI-26 all spaces", 11, 0, Ansi("    ", 26), u""},
      {"ANSI-26 full", 4, 0x112, Ansi("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26),
       u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"UTF16-12 not trimmed", 5, 0, Bytes(24).Units(0, u"Ab  "), u"Ab  "},
      {"UTF16-12 full", 5, 0, Bytes(24).Units(0, u"ABCDEFGHIJKL"), u"ABCDEFGHIJKL"},
      {"UTF16-24 stops at zero", 8, 0, Bytes(48).Units(0, std::u16string_view(u"Ab\0Cd", 5)),
       u"Ab"},
      {"UTF16-24 other scripts", 9, 0, Bytes(48).Units(0, u"\x5F20\x4F1F \x0645\x062D"),
       u"\x5F20\x4F1F \x0645\x062D"},
      // 25 units fill all 50 bytes; no terminator follows.
      {"UTF16-25 full", 6, 0, Bytes(50).Units(0, u"ABCDEFGHIJKLMNOPQRSTUVWXY"),
       u"ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"UTF16-25 family 9", 9, 1, Bytes(50).Units(0, u"\xD83D\xDE00 x"), u"\xD83D\xDE00 x"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.form);
    SetFamily(c.type, c.version);
    ScriptNameBytes(c.bytes);
    BSTR name = nullptr;
    ASSERT_EQ(_GetUserName1(kMachine, 1, &name), 1);
    EXPECT_EQ(Units(name), c.name);
    EXPECT_EQ(Error(), 0);
    SysFreeString(name);
  }
}

#ifndef _WIN32
// A Western terminal's bytes read as written under a UTF-8 locale.
TEST_F(NameReadingTest, AnsiFormsUseTheWindowsCodePageOfTheLocale) {
  const char* saved_setting = std::getenv("TOLVA_ANSI_CODEPAGE");
  const char* saved_all = std::getenv("LC_ALL");
  const std::string setting = saved_setting ? saved_setting : "";
  const std::string all = saved_all ? saved_all : "";
  unsetenv("TOLVA_ANSI_CODEPAGE");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  SetFamily(0);
  ScriptNameBytes({0xE9, 0x74, 0xE9, 0x20, 0, 0, 0, 0, 0, 0});
  BSTR name = nullptr;
  ASSERT_EQ(_GetUserName1(kMachine, 1, &name), 1);
  EXPECT_EQ(Units(name), u"\x00E9t\x00E9");
  SysFreeString(name);
  saved_setting ? setenv("TOLVA_ANSI_CODEPAGE", setting.c_str(), 1)
                : unsetenv("TOLVA_ANSI_CODEPAGE");
  saved_all ? setenv("LC_ALL", all.c_str(), 1) : unsetenv("LC_ALL");
}
#endif

}  // namespace
}  // namespace tolva::testing_names
