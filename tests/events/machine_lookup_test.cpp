// _GetMachineIP resolved through the system's resolver. Run by
// with_test_hosts.sh in a private mount namespace whose /etc/hosts names the
// test terminals and whose resolver asks no name server; elsewhere skipped,
// so that no lookup ever leaves the machine.
#include <gtest/gtest.h>
#include <tolva.h>

#include <cstdlib>

#include "support/bstr.h"

namespace {

using testing_support::Bstr;

using testing_support::Units;

class MachineLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* hosts = std::getenv("TOLVA_TEST_HOSTS");
    if (hosts == nullptr || std::string(hosts) != "1") {
      GTEST_SKIP() << "needs the private hosts file of with_test_hosts.sh";
    }
  }
};

TEST_F(MachineLookup, FindsTheTestTerminals) {
  const struct {
    std::u16string prefix;
    int32_t machine;
    std::u16string address;
  } cases[] = {
      {u"AB", 5, u"010.000.000.007"},
      {u"AB", 123456789, u"127.000.000.021"},
      {u"AB", -5, u"127.000.000.022"},
      {u"TERM", 12, u"192.168.001.020"},
  };
  for (const auto& c : cases) {
    Bstr prefix(c.prefix);
    BSTR address = nullptr;
    ASSERT_EQ(_GetMachineIP(*prefix.get(), c.machine, &address), 1) << c.machine;
    EXPECT_EQ(Units(address), c.address);
    SysFreeString(address);
  }
}

TEST_F(MachineLookup, LeavesTheOutStringAloneWhenItFindsNothing) {
  Bstr untouched(u"before");
  BSTR address = *untouched.get();
  const struct {
    std::u16string prefix;
    int32_t machine;
  } misses[] = {
      {u"NOSUCH", 9},           // not in the hosts file
      {u"ZERO", 1},             // resolves to 0.0.0.0
      {u"ABCDEFGHIJKLMNO", 5},  // a name longer than 23 characters
  };
  for (const auto& miss : misses) {
    Bstr prefix(miss.prefix);
    EXPECT_EQ(_GetMachineIP(*prefix.get(), miss.machine, &address), 0) << miss.machine;
    EXPECT_EQ(address, *untouched.get());
  }
  Bstr prefix(u"AB");
  EXPECT_EQ(_GetMachineIP(*prefix.get(), 5, nullptr), 0);
}

}  // namespace
