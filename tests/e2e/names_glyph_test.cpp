// Names on the families that take bitmaps, end to end with the real glyph
// library: what the library renders, the simulator keeps as a bitmap and
// reads back from the code region as text.
#include <string>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

class GlyphNamesE2e : public AdminE2e {};

using testing_support::Units;

// Whether a stored glyph record's bitmap (hexadecimal text) holds any ink.
bool Inked(const json& name) {
  const std::string bitmap = name.at("glyph").at("bitmap").get<std::string>();
  return bitmap.find_first_not_of('0') != std::string::npos;
}

struct GlyphFamily {
  int family;
  uint32_t version;
  int renderer;  // the glyph library ordinal the record shows
};

const GlyphFamily kGlyphFamilies[] = {
    {0, 0, 3},      {2, 0, 3},      {3, 0x100, 4}, {3, 0x312, 5}, {4, 0x112, 5},
    {10, 0x100, 3}, {10, 0x800, 5}, {11, 0, 5},    {6, 0, 6},     {9, 1, 6},
};

TEST_F(GlyphNamesE2e, UserNamesReadBackAsWritten) {
  for (const GlyphFamily& f : kGlyphFamilies) {
    SCOPED_TRACE(std::to_string(f.family) + "/" + std::to_string(f.version));
    Connect(f.family, f.version, 0, {{"users", {{{"enroll_number", 42}}}}});
    Bstr name("Ana Lima");
    ASSERT_EQ(_SetUserName1(kMachine, 42, name.get()), 1) << Error();
    BSTR back = nullptr;
    ASSERT_EQ(_GetUserName1(kMachine, 42, &back), 1);
    EXPECT_EQ(Units(back), u"Ana Lima");
    SysFreeString(back);
    // The text is the user's name in the user store; the bitmap is kept beside.
    const json state = State();
    EXPECT_EQ(User(state, 42).at("name"), "Ana Lima");
    const json glyphs = state.at("names").at("user_glyphs");
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].at("enroll_number"), 42);
    EXPECT_EQ(glyphs[0].at("glyph").at("renderer"), f.renderer);
    EXPECT_TRUE(Inked(glyphs[0]));
    _DisconnectAll();
  }
}

TEST_F(GlyphNamesE2e, CompanyAndDepartmentNames) {
  for (const GlyphFamily& f : {GlyphFamily{3, 0x312, 5}, GlyphFamily{2, 0x100, 4}}) {
    SCOPED_TRACE(f.family);
    Connect(f.family, f.version);
    Bstr acme("Acme Clocks");
    ASSERT_EQ(_SetCompanyName1(kMachine, 1, acme.get()), 1);
    BSTR back = nullptr;
    ASSERT_EQ(_GetCompanyName1(kMachine, &back), 1);
    EXPECT_EQ(Units(back), u"Acme Clocks");
    SysFreeString(back);
    EXPECT_TRUE(Inked(State().at("names").at("company")));

    Bstr sales("Sales");
    ASSERT_EQ(_SetDepartName(kMachine, 7, 1, sales.get()), 1);
    ASSERT_EQ(_GetDepartName(kMachine, 7, 1, &back), 1);
    EXPECT_EQ(Units(back), u"Sales");
    SysFreeString(back);
    const json departments = State().at("names").at("departments");
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(departments[0].at("glyph").at("renderer"), f.renderer);

    // Mode 0 clears the company name.
    ASSERT_EQ(_SetCompanyName1(kMachine, 0, acme.get()), 1);
    ASSERT_EQ(_GetCompanyName1(kMachine, &back), 1);
    EXPECT_EQ(Units(back), u"");
    SysFreeString(back);
    _DisconnectAll();
  }
}

}  // namespace
}  // namespace e2e
