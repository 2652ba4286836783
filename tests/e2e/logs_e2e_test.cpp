// Reading both logs of every family from tolva-sim: what the library hands
// out equals what the simulator's logical records say a host reads, for
// every record layout, encoding and read form.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>

#include "e2e/fixture.h"
#include "handlers/logs/calendar.h"
#include "handlers/logs/generate.h"
#include "handlers/logs/wire.h"

namespace e2e {
namespace {

using tolvasim::logs::GeneralRecord;
using tolvasim::logs::HostGeneral;
using tolvasim::logs::HostSuper;
using tolvasim::logs::SuperRecord;

constexpr int32_t kUntouched = -424242;

struct LogDevice {
  int family;
  uint32_t version;
};

// One of every record layout.
constexpr LogDevice kLogDevices[] = {
    {0, 0},     {1, 0},    {2, 0x12},   {2, 0x11},   {3, 0x312}, {3, 0x221}, {3, 0x200},
    {3, 0x150}, {4, 0x10}, {5, 0},      {6, 0},      {7, 0x0F},  {7, 0x10},  {8, 1},
    {8, 2},     {9, 0x10}, {10, 0x800}, {10, 0x700}, {11, 0x21},
};

std::array<int32_t, 6> TimeFields(uint32_t time) {
  const auto t = tolvasim::logs::FromDeviceSeconds(time);
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// The next general record as the library hands it out.
struct GeneralGet {
  int32_t result;
  std::array<int32_t, 10> p;
};
GeneralGet GetGeneral() {
  GeneralGet got{};
  got.p.fill(kUntouched);
  auto& p = got.p;
  got.result = _GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                                  &p[8], &p[9]);
  return got;
}

struct SuperGet {
  int32_t result;
  std::array<int32_t, 13> p;
};
SuperGet GetSuper() {
  SuperGet got{};
  auto& p = got.p;
  got.result = _GetSuperLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                                &p[8], &p[9], &p[10], &p[11], &p[12]);
  return got;
}

std::array<int32_t, 10> Expected(const HostGeneral& host) {
  const auto t = TimeFields(host.time);
  return {host.terminal,
          host.enroll,
          host.enroll_terminal,
          host.verify_mode.value_or(kUntouched),
          t[0],
          t[1],
          t[2],
          t[3],
          t[4],
          t[5]};
}

std::array<int32_t, 13> Expected(const HostSuper& host) {
  const auto t = TimeFields(host.time);
  return {host.terminal,
          host.manager,
          host.manager_terminal,
          host.target,
          host.target_terminal,
          host.manipulation,
          host.backup,
          t[0],
          t[1],
          t[2],
          t[3],
          t[4],
          t[5]};
}

// Records as the simulator's state file holds them: every field may be left
// out (0, the verify method 1), times are text or a raw count.
uint32_t Number(const json& record, const char* key, uint32_t fallback = 0) {
  return record.contains(key) ? record.at(key).get<uint32_t>() : fallback;
}
std::optional<uint32_t> MaybeNumber(const json& record, const char* key) {
  if (!record.contains(key)) return std::nullopt;
  return record.at(key).get<uint32_t>();
}
uint32_t Time(const json& record) {
  if (!record.contains("time")) return 0;
  const json& time = record.at("time");
  if (time.is_string()) return tolvasim::logs::ParseTimeText(time.get<std::string>()).value();
  return time.get<uint32_t>();
}

GeneralRecord ToGeneral(const json& r) {
  return {Time(r),
          Number(r, "enroll"),
          Number(r, "verify", 1),
          Number(r, "status"),
          Number(r, "high"),
          Number(r, "extension"),
          Number(r, "extension2"),
          MaybeNumber(r, "terminal"),
          MaybeNumber(r, "enroll_terminal")};
}

SuperRecord ToSuper(const json& r) {
  return {Time(r),
          Number(r, "manager"),
          Number(r, "target"),
          Number(r, "manipulation"),
          Number(r, "backup"),
          MaybeNumber(r, "manager_terminal"),
          MaybeNumber(r, "target_terminal")};
}

// Gets until the list is handed out; how many there were.
size_t DrainGeneral() {
  size_t count = 0;
  while (GetGeneral().result == 1) ++count;
  return count;
}

class LogsE2e : public ::testing::Test {
 protected:
  void TearDown() override { _DisconnectAll(); }

  // A terminal of the device from the state (state file format), connected
  // as kMachine; line 1 is chosen as a host does, by its word.
  void Connect(const LogDevice& device, const json& state, int32_t line = 0) {
    terminal_ = StartTerminal(Family(device.family, device.version), state);
    identity_ = tolvasim::IdentityOf(device.family, device.version, nullptr).value();
    ASSERT_NE(ConnectTcp(kMachine, *terminal_), 0);
    // The line word makes an unidentified terminal family 1, as its host would.
    if (device.family == 1 || line == 1) {
      ASSERT_EQ(_SetMachineType(kMachine, Wide("Quirten").c_str()), 1);
    }
    line_ = line == 1 || device.family == 1 ? 1 : 0;
  }

  tolvasim::logs::LogFormats Formats() const { return tolvasim::logs::FormatsOf(identity_); }

  // Gets every general record and holds each against the simulator's.
  void ExpectGeneral(const std::vector<GeneralRecord>& records, bool extended) {
    const auto layout = Formats().general;
    for (size_t i = 0; i < records.size(); ++i) {
      const GeneralGet got = GetGeneral();
      ASSERT_EQ(got.result, 1) << "record " << i;
      ASSERT_EQ(got.p,
                Expected(tolvasim::logs::HostViewOf(records[i], layout, extended, kMachine, line_)))
          << "record " << i;
    }
    EXPECT_EQ(GetGeneral().result, 0);
    EXPECT_EQ(LastError(kMachine), 6);
  }

  void ExpectSuper(const std::vector<SuperRecord>& records) {
    const auto layout = Formats().super;
    for (size_t i = 0; i < records.size(); ++i) {
      const SuperGet got = GetSuper();
      ASSERT_EQ(got.result, 1) << "record " << i;
      ASSERT_EQ(got.p, Expected(tolvasim::logs::HostViewOf(records[i], layout, kMachine)))
          << "record " << i;
    }
    EXPECT_EQ(GetSuper().result, 0);
    EXPECT_EQ(LastError(kMachine), 6);
  }

  std::vector<GeneralRecord> GeneralRecords() {
    const json state = terminal_->State();
    std::vector<GeneralRecord> records;
    for (const json& r : state.at("general_log").at("records")) records.push_back(ToGeneral(r));
    return records;
  }
  std::vector<SuperRecord> SuperRecords() {
    const json state = terminal_->State();
    std::vector<SuperRecord> records;
    for (const json& r : state.at("super_log").at("records")) records.push_back(ToSuper(r));
    return records;
  }
  json ReadPosition(const char* log) { return terminal_->State().at(log).at("read_position"); }

  std::unique_ptr<Terminal> terminal_;
  tolvasim::Identity identity_;
  int32_t line_ = 0;
};

// Logs of these many records made up from the seed when first used.
json Generated(uint32_t general, uint32_t super, uint32_t seed, bool extended) {
  return {{"general_log",
           {{"generate", {{"count", general}, {"seed", seed}}}, {"extended_verify", extended}}},
          {"super_log", {{"generate", {{"count", super}, {"seed", seed + 1}}}}}};
}

TEST_F(LogsE2e, EveryFamilyReadsWhatTheTerminalHolds) {
  uint32_t seed = 1;
  for (const LogDevice& device : kLogDevices) {
    for (const bool extended : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "family " << device.family << " version " << std::hex
                                        << device.version << (extended ? " extended" : " plain"));
      Connect(device, Generated(150, 40, ++seed, extended));
      ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
      ASSERT_EQ(LastError(kMachine), 0);
      ASSERT_EQ(GeneralRecords().size(), 150u);
      ExpectGeneral(GeneralRecords(), extended);
      ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
      ASSERT_EQ(SuperRecords().size(), 40u);
      ExpectSuper(SuperRecords());
      _DisconnectAll();
    }
  }
}

TEST_F(LogsE2e, LineCodedFamiliesOnTheSecondLine) {
  for (const LogDevice device : {LogDevice{4, 0x10}, LogDevice{5, 0}, LogDevice{6, 0},
                                 LogDevice{7, 0x0F}, LogDevice{7, 0x10}}) {
    SCOPED_TRACE(::testing::Message() << "family " << device.family);
    Connect(device, Generated(60, 0, 7, false), 1);
    ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
    ExpectGeneral(GeneralRecords(), false);
    _DisconnectAll();
  }
}

TEST_F(LogsE2e, NewOnlyReadsTakeEachRecordOnce) {
  for (const LogDevice device : {LogDevice{3, 0x312}, LogDevice{8, 2}, LogDevice{1, 0}}) {
    SCOPED_TRACE(::testing::Message() << "family " << device.family);
    Connect(device, Generated(25, 12, 3, false));
    ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
    ASSERT_EQ(LastError(kMachine), 0);
    const auto general = GeneralRecords();
    ExpectGeneral(general, false);
    EXPECT_EQ(ReadPosition("general_log"), 25);
    // Nothing new: the count and the reason.
    ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
    EXPECT_EQ(LastError(kMachine), 6);

    // Three more records while the host stays connected.
    const std::vector<GeneralRecord> more(general.begin(), general.begin() + 3);
    json state = terminal_->State();
    json& records = state["general_log"]["records"];
    for (size_t i = 0; i < more.size(); ++i) records.push_back(json(records[i]));
    terminal_->SetState(state);
    ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
    ExpectGeneral(more, false);
    EXPECT_EQ(ReadPosition("general_log"), 28);

    // A read of everything leaves the position where it is.
    ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
    EXPECT_EQ(ReadPosition("general_log"), 28);
    ASSERT_EQ(_ReadGeneralLogData(kMachine, 0), 1);
    EXPECT_EQ(DrainGeneral(), 28u);

    ASSERT_EQ(_ReadSuperLogData(kMachine, 1), 1);
    ExpectSuper(SuperRecords());
    ASSERT_EQ(_ReadSuperLogData(kMachine, 1), 1);
    EXPECT_EQ(LastError(kMachine), 6);
    EXPECT_EQ(ReadPosition("super_log"), 12);
    _DisconnectAll();
  }
}

TEST_F(LogsE2e, PositionReadsSelectARangeOfRecords) {
  for (const LogDevice device :
       {LogDevice{8, 1}, LogDevice{7, 0x10}, LogDevice{2, 0x11}, LogDevice{5, 0}}) {
    SCOPED_TRACE(::testing::Message() << "family " << device.family);
    Connect(device, Generated(20, 20, 11, true));
    // Records 3 to 5, counted from 1.
    ASSERT_EQ(_ReadGLogWithPos(kMachine, 3, 5), 1);
    ASSERT_EQ(LastError(kMachine), 0);
    const auto general = GeneralRecords();  // made up by the first read
    ASSERT_EQ(general.size(), 20u);
    ExpectGeneral({general.begin() + 2, general.begin() + 5}, true);
    // From record 18 to the end.
    ASSERT_EQ(_ReadSLogWithPos(kMachine, 18, 0), 1);
    const auto super = SuperRecords();
    ExpectSuper({super.begin() + 17, super.end()});
    // Just behind the last record: nothing, and that is a success.
    ASSERT_EQ(_ReadGLogWithPos(kMachine, 21, 0), 1);
    EXPECT_EQ(LastError(kMachine), 0);
    EXPECT_EQ(GetGeneral().result, 0);
    // A range that starts nowhere in the log is refused.
    EXPECT_EQ(_ReadGLogWithPos(kMachine, 0, 0), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    EXPECT_EQ(_ReadSLogWithPos(kMachine, 5, 4), 0);
    EXPECT_EQ(LastError(kMachine), 4);
    EXPECT_EQ(ReadPosition("general_log"), 0);
    _DisconnectAll();
  }
}

TEST_F(LogsE2e, EmptyLogsReportNoData) {
  Connect(LogDevice{8, 2}, json::object());
  EXPECT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(_ReadAllSLogData(kMachine), 1);
  EXPECT_EQ(LastError(kMachine), 6);
  EXPECT_EQ(GetGeneral().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
}

// A raw file served as the log hands the library exact bytes: family 8's
// 12-byte records, one naming no terminal.
TEST_F(LogsE2e, ARawFileIsServedVerbatim) {
  const std::vector<uint8_t> bytes = {
      0xFA, 0x46, 0x73, 0x2D, 0xD2, 0x04, 0x00, 0x00, 0x1D, 0xEB, 0xFF, 0xFF,  // no terminal
      0xFA, 0x46, 0x73, 0x2D, 0x39, 0x30, 0x00, 0x00, 0x10, 0x80, 0x02, 0x00,  // terminal 5
  };
  const SimFile file("general.raw", std::string(bytes.begin(), bytes.end()));
  Connect(LogDevice{8, 2}, {{"general_log", {{"raw_file", file.Path()}}}});
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  // 0x2D7346FA is 2024-02-29 13:45:30.
  const GeneralGet first = GetGeneral();
  ASSERT_EQ(first.result, 1);
  EXPECT_EQ(first.p, (std::array<int32_t, 10>{-1, 1234, kMachine,
                                              4 + 150 + 5 * 256 + 2 * 65536 + 21 * 262144, 2024, 2,
                                              29, 13, 45, 30}));
  const GeneralGet second = GetGeneral();
  ASSERT_EQ(second.result, 1);
  EXPECT_EQ(second.p, (std::array<int32_t, 10>{5, 12345, kMachine, 1, 2024, 2, 29, 13, 45, 30}));
  EXPECT_EQ(GetGeneral().result, 0);
}

TEST_F(LogsE2e, ALargeLogArrivesInTwoBlocks) {
  Connect(LogDevice{8, 2}, Generated(600'000, 0, 5, false));
  ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  ASSERT_EQ(LastError(kMachine), 0);
  // The records the simulator made up for its empty log, made up again here:
  // reading them back through State() would cost far more than the read.
  ExpectGeneral(tolvasim::logs::GenerateGeneral(600'000, 5, Formats().general, false, 0), false);
}

TEST_F(LogsE2e, PunchesRecordedWhileRunningAreNew) {
  Connect(LogDevice{3, 0x312}, {{"general_log", {{"punch_every_ms", 5}}}});
  // Poll with new-only reads until punches appear, within a bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  size_t taken = 0;
  while (taken < 3 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
    taken += DrainGeneral();
  }
  EXPECT_GE(taken, 3u);
  EXPECT_EQ(ReadPosition("general_log"), taken);
}

// Family 8, other than version 1: 12-byte general records, 16-byte super
// records, both logs in two blocks; what the library hands out worked out
// by hand from the layouts.
TEST_F(LogsE2e, FamilyEightNewOnlyCycleByHand) {
  Connect(LogDevice{8, 2}, json::parse(R"({
    "general_log": {"records": [
      {"time": "2024-02-29 13:45:30", "enroll": 1234, "verify": 1, "status": 5,
       "extension": 2, "extension2": 21},
      {"time": "2024-02-29 13:46:00", "enroll": 99, "verify": 30, "terminal": 7}]},
    "super_log": {"records": [
      {"time": "2024-03-01 08:00:00", "manager": 1, "target": 2, "manipulation": 14,
       "backup": 14}]}})"));
  ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  ASSERT_EQ(LastError(kMachine), 0);
  // T15[2] + status 5 (150 + 5 x 256) + 2 x 65536 + 21 x 262144; no terminal: -1.
  GeneralGet got = GetGeneral();
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.p, (std::array<int32_t, 10>{-1, 1234, kMachine, 5637527, 2024, 2, 29, 13, 45, 30}));
  got = GetGeneral();
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.p, (std::array<int32_t, 10>{7, 99, kMachine, 30, 2024, 2, 29, 13, 46, 0}));
  EXPECT_EQ(GetGeneral().result, 0);
  EXPECT_EQ(LastError(kMachine), 6);
  // The terminal moved its read position: nothing is new now.
  ASSERT_EQ(_ReadGeneralLogData(kMachine, 1), 1);
  EXPECT_EQ(LastError(kMachine), 6);

  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  const SuperGet super = GetSuper();
  ASSERT_EQ(super.result, 1);
  EXPECT_EQ(super.p, (std::array<int32_t, 13>{kMachine, 1, kMachine, 2, kMachine, 14, 14, 2024, 3,
                                              1, 8, 0, 0}));
}

// Family 3 version 0x312: 13-byte general records in the extended verify
// encoding, which the terminal announces by closing with 1000.
TEST_F(LogsE2e, ExtendedVerifyEncodingByHand) {
  Connect(LogDevice{3, 0x312}, json::parse(R"({"general_log": {"extended_verify": true, "records": [
      {"time": "2024-02-29 13:45:30", "enroll": 99999999, "verify": 22, "high": 3,
       "extension": 2, "enroll_terminal": 77}]}})"));
  ASSERT_EQ(_ReadAllGLogData(kMachine), 1);
  // VG19[15] = 22, + 3 x 256 + 2 x 65536; this layout names no terminal.
  const GeneralGet got = GetGeneral();
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.p, (std::array<int32_t, 10>{-1, 99999999, 77, 131862, 2024, 2, 29, 13, 45, 30}));
}

// The host learns what the terminal announced: the count and record size of
// a read that arrived, and of one refused because it would not fit the
// 8,000,000-byte area (family 8 version 2: 12-byte records, 666,666 fit).
TEST_F(LogsE2e, TheAnnouncedCountIsToldAlsoWhenTheAreaCannotTakeIt) {
  Connect(LogDevice{8, 2}, Generated(700'000, 40, 3, false));
  uint32_t records = 1, size = 1;
  ASSERT_EQ(TolvaGetLogAnnouncement(kMachine, &records, &size), 1);
  EXPECT_EQ(records, 0u) << "nothing announced before a read";

  ASSERT_EQ(_ReadAllSLogData(kMachine), 1);
  ASSERT_EQ(TolvaGetLogAnnouncement(kMachine, &records, &size), 1);
  EXPECT_EQ(records, 40u);
  EXPECT_EQ(size, 16u);

  EXPECT_EQ(_ReadAllGLogData(kMachine), 0);
  EXPECT_EQ(LastError(kMachine), 3);
  ASSERT_EQ(TolvaGetLogAnnouncement(kMachine, &records, &size), 1);
  EXPECT_EQ(records, 700'000u);
  EXPECT_EQ(size, 12u);
  EXPECT_GT(uint64_t{records} * size, uint64_t{TOLVA_BULK_AREA_BYTES});

  EXPECT_EQ(TolvaGetLogAnnouncement(kMachine, nullptr, &size), 0);
  EXPECT_EQ(TolvaGetLogAnnouncement(kMachine + 1, &records, &size), 0);
}

}  // namespace
}  // namespace e2e
