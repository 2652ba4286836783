// Without the glyph library: names that need it fail cleanly, everything
// else works. This program runs where no glyph library can be found.
#include <tolva.h>

#include "names/name_fixture.h"

namespace tolva::testing_names {
namespace {

using testing_support::Bstr;

class NoGlyphLibraryTest : public NameTest {};

// Each setter gets as far as selecting the machine and then gives up with error 5, before a
// command goes out.
TEST_F(NoGlyphLibraryTest, GlyphFormsFailWithNothingSent) {
  Bstr name(u"Ana");
  const struct {
    int32_t type;
    int32_t version;
  } glyph_families[] = {{0, 0}, {3, 0x112}, {3, 0}, {10, 0}, {6, 0}, {9, 1}};
  for (const auto& family : glyph_families) {
    SCOPED_TRACE(family.type);
    SetFamily(family.type, family.version);
    // Clears the trace, so that the two selections expected below belong to this family's two
    // calls.
    fake::Reset();
    EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 0);
    EXPECT_EQ(Error(), 5);
    EXPECT_EQ(_SetDepartName(kMachine, 1, 0, name.get()), 0);
    EXPECT_EQ(Error(), 5);
    EXPECT_EQ(Calls(), Lines({"select(3)", "select(3)"}));
  }
  // For the company name family 2 is tried, and it stops at the same point.
  SetFamily(2);
  fake::Reset();
  EXPECT_EQ(_SetCompanyName1(kMachine, 1, name.get()), 0);
  EXPECT_EQ(Error(), 5);
  EXPECT_EQ(Calls(), Lines({"select(3)"}));
}

TEST_F(NoGlyphLibraryTest, TextFormsReadingAndBlankNamesStillWork) {
  Bstr name(u"Ana");
  Bstr blank(u"");
  SetFamily(8);
  EXPECT_EQ(_SetUserName1(kMachine, 1, name.get()), 1);
  SetFamily(0);
  EXPECT_EQ(_SetUserName1(kMachine, 1, blank.get()), 1);  // nothing to render
  EXPECT_EQ(_SetCompanyName1(kMachine, 0, name.get()), 1);
  ScriptNameBytes(Ansi("Ana", 10));
  BSTR read = nullptr;
  EXPECT_EQ(_GetUserName1(kMachine, 1, &read), 1);
  EXPECT_EQ(Units(read), u"Ana");
  SysFreeString(read);
  fake::Reply(1, 3);
  int32_t state = 0;
  EXPECT_EQ(_GetDoorStatus(kMachine, &state), 1);
}

}  // namespace
}  // namespace tolva::testing_names
