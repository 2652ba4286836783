// Long settings and duress fingerprints end to end, on the families that
// differ: family 1's own codes, four- and five-field period tables.
#include <vector>

#include "e2e/admin_fixture.h"

namespace e2e {
namespace {

// Writes long settings from host arrays of int32_t, reads them back and compares, then checks the
// stored form of some of them. Sample builds a valid array for a kind; only the period table of
// kind 3 changes its length with the family, holding 400 periods of four or five values. The
// duress test sets and clears the mark on one fingerprint and follows it both in the terminal's
// state and through a status count.
class AdminLong : public AdminE2e {};

struct PeriodFamily {
  int family;
  uint32_t version;
  size_t period_fields;
};

// Host arrays with some of every field set, valid on every family.
std::vector<int32_t> Sample(int32_t kind, size_t period_fields) {
  switch (kind) {
    case 1:
    case 2:
      return {3, 15, 10, 20};
    case 3: {
      std::vector<int32_t> host(400 * period_fields, 0);
      for (size_t i = 0; i < 400; ++i) {
        int32_t* e = host.data() + i * period_fields;
        // The start hour stays below 12 and the end hour is at least 12, so each period ends after
        // it starts, as the terminal demands. Entry 59, for example, is 11:59 to 23:00.
        e[0] = static_cast<int32_t>(i % 12);
        e[1] = static_cast<int32_t>(i % 60);
        e[2] = static_cast<int32_t>(12 + i % 12);
        e[3] = static_cast<int32_t>(i % 59);
        if (period_fields == 5 && i < 80) e[4] = static_cast<int32_t>(i % 16);
      }
      return host;
    }
    case 4:
    case 5: {
      std::vector<int32_t> host(50, 0);
      for (size_t i = 0; i < 10; ++i) {
        // Ten entries of five values: a first value from 0 to 4, then 07:30 to 17:45.
        const int32_t entry[5] = {static_cast<int32_t>(i % 5), 7, 30, 17, 45};
        std::copy(entry, entry + 5, host.begin() + 5 * i);
      }
      return host;
    }
    case 6: {
      std::vector<int32_t> host(768, 0);
      for (size_t i = 0; i < 256; ++i) {
        host[3 * i] = static_cast<int32_t>(1 + i % 12);
        // Days stop at 28, so that each is valid in any month, February included.
        host[3 * i + 1] = static_cast<int32_t>(1 + i % 28);
        host[3 * i + 2] = static_cast<int32_t>(i % 8);
      }
      return host;
    }
    default: {
      std::vector<int32_t> host(50, 0);
      for (size_t i = 0; i < 50; ++i) host[i] = i % 3 == 0 ? 1 : 0;
      return host;
    }
  }
}

TEST_F(AdminLong, EveryKindRoundTripsOnEveryKindOfFamily) {
  for (const PeriodFamily f :
       {PeriodFamily{0, 0, 4}, PeriodFamily{1, 0, 4}, PeriodFamily{3, 0x104, 4},
        PeriodFamily{3, 0x105, 5}, PeriodFamily{8, 0, 5}}) {
    Connect(f.family, f.version, f.family == 1 ? 1 : 0);
    for (int32_t kind = 1; kind <= 7; ++kind) {
      std::vector<int32_t> host = Sample(kind, f.period_fields);
      ASSERT_EQ(_SetDeviceLongInfo(kMachine, kind, host.data()), 1)
          << "family " << f.family << " kind " << kind << " error " << Error();
      std::vector<int32_t> back(host.size() + 4, -7);
      ASSERT_EQ(_GetDeviceLongInfo(kMachine, kind, back.data()), 1)
          << "family " << f.family << " kind " << kind;
      EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + host.size()), host)
          << "family " << f.family << " kind " << kind;
      EXPECT_EQ(back[host.size()], -7);
    }
    _DisconnectAll();
  }
}

TEST_F(AdminLong, WhatTheTerminalStores) {
  Connect(3, 0x312);
  std::vector<int32_t> flags(50, 0);
  flags[0] = flags[2] = flags[4] = 1;
  ASSERT_EQ(_SetDeviceLongInfo(kMachine, 7, flags.data()), 1);
  // Flag i is bit i, lowest bit first: flags 0, 2 and 4 give 1 + 4 + 16 = 0x15 in the first of ten
  // bytes.
  EXPECT_EQ(State()["device"]["long_settings"]["7"], "15000000000000000000");
  std::vector<int32_t> date{3, 1, 0, 0};
  ASSERT_EQ(_SetDeviceLongInfo(kMachine, 1, date.data()), 1);
  EXPECT_EQ(State()["device"]["long_settings"]["1"], "001A4F00");
  std::vector<int32_t> periods(2000, 0);
  periods[0] = 9;  // 09:00-08:00 does not end after it starts
  periods[2] = 8;
  // One bad period is enough to refuse the table of 400.
  EXPECT_EQ(_SetDeviceLongInfo(kMachine, 3, periods.data()), 0);
  EXPECT_EQ(Error(), 4);
}

TEST_F(AdminLong, DuressFingerprints) {
  const json users = json::parse(R"({"users": [
    {"enroll_number": 5, "credentials": [{"backup_number": 3}]}]})");
  // Takes a new snapshot on each call, so it sees the change made just before.
  const auto duress = [&] { return Credential(User(State(), 5), 3)["duress"]; };
  for (const int family : {3, 1}) {
    Connect(family, family == 3 ? 0x312 : 0, family == 1 ? 1 : 0, users);
    EXPECT_EQ(_ModifyDuressFP(kMachine, 5, 3, 1), 1) << family;
    EXPECT_EQ(duress(), true);
    int32_t count = -1;
    EXPECT_EQ(_GetDeviceStatus(kMachine, 13, &count), 1);
    EXPECT_EQ(count, 1);  // duress fingerprints
    EXPECT_EQ(_ModifyDuressFP(kMachine, 5, 3, 0), 1);
    EXPECT_EQ(duress(), false);
    // User 5 has no credential 10, yet the code is 4: the number is refused as an argument, not
    // reported as missing.
    EXPECT_EQ(_ModifyDuressFP(kMachine, 5, 10, 1), 0);
    EXPECT_EQ(Error(), 4);
    _DisconnectAll();
  }
}

}  // namespace
}  // namespace e2e
