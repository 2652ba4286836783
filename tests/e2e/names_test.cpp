// User, company and department names end to end: what the library writes,
// the simulator stores and reads back, for the families that take text.
#include <string>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

// Runs each name through a full round trip: a simulated terminal is connected, the export writes
// the name, the matching export reads it back, and the result is compared with the part that the
// family keeps. Some tests also look at the simulator's own state, which shows what was stored
// apart from what the reading call returns. Strings passed in belong to the test's wrappers, while
// strings handed back are freed by the test. The family loops reuse one machine number, so each
// round ends by disconnecting before the next terminal takes it.
class NamesE2e : public AdminE2e {};

using testing_support::Units;

struct TextFamily {
  int family;
  uint32_t version;
  size_t user_units;  // what the family's record keeps of a name
};

const TextFamily kTextFamilies[] = {{8, 0x10, 24}, {3, 0x221, 24}, {5, 0, 12}, {9, 0, 24}};

TEST_F(NamesE2e, UserNamesRoundTripOnTextFamilies) {
  const std::u16string name = u"\x00C9lo\x00EFse \x0416\x4E2D\x6587 Ng\x01B0\x1EDDi";
  for (const TextFamily& f : kTextFamilies) {
    SCOPED_TRACE(f.family);
    Connect(f.family, f.version, 0, {{"users", {{{"enroll_number", 300}}}}});
    Bstr text(name);
    ASSERT_EQ(_SetUserName1(kMachine, 300, text.get()), 1);
    BSTR back = nullptr;
    ASSERT_EQ(_GetUserName1(kMachine, 300, &back), 1);
    EXPECT_EQ(Units(back), name.substr(0, f.user_units));
    SysFreeString(back);

    // The VARIANT forms meet the same store.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(u"Ana"), 3);
    ASSERT_EQ(_SetUserName(0, kMachine, 301, 0, &value), 1);
    VariantClear(&value);
    ASSERT_EQ(_GetUserName(0, kMachine, 301, 0, &value), 1);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(Units(value.bstrVal), u"Ana");
    VariantClear(&value);
    _DisconnectAll();
  }
}

TEST_F(NamesE2e, UnknownUsersAreRefused) {
  Connect(8, 0x10);
  BSTR back = nullptr;
  EXPECT_EQ(_GetUserName1(kMachine, 42, &back), 0);
  EXPECT_EQ(Error(), 5);
}

TEST_F(NamesE2e, CompanyNamesRoundTripOnTextFamilies) {
  const std::u16string forty = u"Northwind Clocks and Badges, Oslo";
  ASSERT_GE(forty.size(), 33u);
  for (const int family : {5, 6, 7, 8}) {
    SCOPED_TRACE(family);
    Connect(family);
    Bstr text(forty);
    ASSERT_EQ(_SetCompanyName1(kMachine, 1, text.get()), 1);
    BSTR back = nullptr;
    ASSERT_EQ(_GetCompanyName1(kMachine, &back), 1);
    EXPECT_EQ(Units(back), forty.substr(0, 16)) << "the reading form holds 16 units";
    SysFreeString(back);
    EXPECT_EQ(State().at("names").at("company").at("text"), "Northwind Clocks and Badges, Osl")
        << "the terminal keeps 32 units";
    _DisconnectAll();
  }
}

TEST_F(NamesE2e, DepartmentsByKindAndIndex) {
  for (const TextFamily& f : {TextFamily{8, 0x10, 12}, TextFamily{3, 0x221, 12}}) {
    SCOPED_TRACE(f.family);
    Connect(f.family, f.version);
    Bstr sales(u"Sales and Marketing");
    Bstr stock(u"Stock");
    ASSERT_EQ(_SetDepartName(kMachine, 20, 0, sales.get()), 1);
    ASSERT_EQ(_SetDepartName(kMachine, 1, 1, stock.get()), 1);
    BSTR back = nullptr;
    ASSERT_EQ(_GetDepartName(kMachine, 20, 0, &back), 1);
    EXPECT_EQ(Units(back), u"Sales and Ma");
    SysFreeString(back);
    ASSERT_EQ(_GetDepartName(kMachine, 1, 1, &back), 1);
    EXPECT_EQ(Units(back), u"Stock");
    SysFreeString(back);
    // Kind 1 index 1 travels as 0; an unnamed department reads as empty.
    const json departments = State().at("names").at("departments");
    ASSERT_EQ(departments.size(), 2u);
    EXPECT_EQ(departments[1].at("kind"), 1);
    EXPECT_EQ(departments[1].at("index"), 0);
    back = nullptr;
    ASSERT_EQ(_GetDepartName(kMachine, 3, 0, &back), 1);
    EXPECT_EQ(Units(back), u"");
    SysFreeString(back);
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(_GetDepartName(kMachine, 21, 0, &back), 0);
    EXPECT_EQ(Error(), 4);
    _DisconnectAll();
  }
}

}  // namespace
}  // namespace e2e
