// A terminal is an outside peer: whatever it answers, every export that talks
// to it must return, with a result and a last-error code from the documented
// sets, and the log gets must never hand out more records than a read was
// told of. The recording fake plays a terminal answering at random (seeded):
// result words, reply values at the edges, data bytes, failures at any step.
// The sanitizer builds catch reads and writes out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"
#include "support/bstr.h"
#include "support/bytes.h"
#include "support/rng.h"

namespace {

// Prepare connects this number and the export tables below call with it, so a round's script, log
// lists and last error belong to one machine.
constexpr int32_t kMachine = 5;
// Fixed seeds make a run repeat its sequence. One Rng carries on through all rounds of a seed, so
// replaying a reported round means starting that seed again at round 0.
constexpr uint32_t kSeeds[] = {1, 2, 77, 2024, 0xBADC0DE};
// Five seeds of 60 rounds make 300 calls for each administration export; the connect test runs
// three times as many rounds per seed.
constexpr int kRoundsPerExport = 60;
constexpr int kRoundsPerRead = 150;
// Bytes in a record area. At the smallest record of 8 bytes it holds 1,000,000 records, the same
// limit the _ReadAllUserID entry checks.
constexpr uint32_t kBulkArea = 8'000'000;
// Gets beyond this many are not followed up: the bound is checked for reads
// that announced fewer.
constexpr uint32_t kMaxGets = 3000;

using testing_support::Le32;
using testing_support::Rng;

// Counts and values a terminal may announce: the edges, what just does not
// fit in the record area for each record size, products that wrap.
uint32_t TerminalValue(Rng& rng) {
  static constexpr uint32_t kEdges[] = {
      0,          1,          2,          3,          4,         10,        0x7FFFFFFF,
      0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFF,     0x10000,   1'000'000, 1'000'001,
      888'889,    666'667,    615'385,    500'001,    400'001,   333'334,   0x20000000,
      0x20000001, 0x15555556, 0x10000001, 0x0CCCCCCD, 0x40000000};
  switch (rng.Below(4)) {
    case 0:
      return rng.Word();
    case 1:
      return rng.Below(64);
    default:
      return rng.Pick(kEdges);
  }
}

// What the fake will answer, kept so that the check can tell which reply
// values were delivered.
struct Script {
  // A failing reply has an entry here too. Entry i of reply_arrives tells whether entry i counts,
  // so the two vectors must grow together.
  std::vector<uint32_t> reply_values;  // of the replies that arrive
  std::vector<bool> reply_arrives;
};

Script ScriptTerminal(Rng& rng) {
  Script script;
  // Failures are rare enough that exchanges often get far.
  const uint32_t fail_one_in = 4 + rng.Below(30);
  // A terminal that keeps to one record count gets reads far enough to
  // store and hand out records.
  const bool coherent = rng.OneIn(2);
  const uint32_t count = rng.OneIn(4) ? TerminalValue(rng) : rng.Below(40);
  for (const int32_t op : {kFakeSelectMachine, kFakeSendCommand, kFakeSendData, kFakeSendBlock}) {
    for (int i = 0; i < 12; ++i) fake::Returns(op, rng.OneIn(fail_one_in) ? 0 : 1);
  }
  for (int i = 0; i < 16; ++i) {
    const bool arrives = !rng.OneIn(fail_one_in);
    static constexpr uint16_t kWords[] = {0, 1, 1, 1, 1, 2, 3, 0xFFFF};
    const uint16_t word = rng.OneIn(8) ? static_cast<uint16_t>(rng.Word()) : rng.Pick(kWords);
    const uint32_t value = coherent && !rng.OneIn(6) ? count : TerminalValue(rng);
    fake_script(kFakeReceiveReply, arrives ? 1 : 0, word, value, nullptr, 0);
    script.reply_values.push_back(value);
    script.reply_arrives.push_back(arrives);
  }
  for (int i = 0; i < 8; ++i) {
    const bool arrives = !rng.OneIn(fail_one_in);
    std::vector<uint8_t> bytes =
        rng.OneIn(4) ? rng.Bytes(rng.Below(4200)) : Le32(TerminalValue(rng));
    if (coherent) {
      // Two block sizes that add up to the count, or wrap around to it.
      const uint32_t first = rng.OneIn(3) ? TerminalValue(rng) : rng.Below(count + 1);
      bytes = Le32(first);
      const std::vector<uint8_t> second = Le32(count - first);
      bytes.insert(bytes.end(), second.begin(), second.end());
    }
    fake_script(kFakeReceiveData, arrives ? 1 : 0, 0, 0, bytes.data(),
                static_cast<uint32_t>(bytes.size()));
  }
  for (int i = 0; i < 8; ++i) {
    const bool arrives = !rng.OneIn(fail_one_in);
    const std::vector<uint8_t> bytes = rng.Bytes(rng.OneIn(8) ? rng.Below(70000) : rng.Below(600));
    fake_script(kFakeReceiveBlock, arrives ? 1 : 0, 0, 0, bytes.data(),
                static_cast<uint32_t>(bytes.size()));
  }
  return script;
}

// From the recorded calls: the largest value among the replies that were
// taken, and the bytes the receives of blocks asked for.
struct Delivered {
  // The check does not know which reply of a read carried the record count. The largest one taken
  // is an upper bound whichever it was.
  uint32_t largest_reply_value = 0;
  // Kept in 64 bits so that several requests near the 32-bit limit add up without wrapping to a
  // small bound.
  uint64_t block_bytes = 0;
};

// Walks the fake's record and matches the nth receive of a reply with the nth scripted one. It has
// to run before the next fake::Reset.
Delivered WhatArrived(const Script& script) {
  Delivered d;
  size_t replies = 0;
  const uint32_t calls = fake_call_count();
  for (uint32_t i = 0; i < calls; ++i) {
    FakeCall call{};
    fake_get_call(i, &call);
    if (call.op == kFakeReceiveReply) {
      // An export may ask for more replies than were scripted; those have no known value and are
      // passed over.
      if (replies < script.reply_values.size() && script.reply_arrives[replies]) {
        d.largest_reply_value = std::max(d.largest_reply_value, script.reply_values[replies]);
      }
      // Failed receives are counted as well, since they use up a script entry; skipping them would
      // pair later replies with the wrong values.
      ++replies;
    } else if (call.op == kFakeReceiveBlock) {
      // A negative size counts as nothing. Cast directly to uint64_t it would become enormous and
      // leave the bound without effect.
      d.block_bytes += static_cast<uint64_t>(std::max<int64_t>(call.args[1], 0));
    }
  }
  return d;
}

// Only kZeroOrOne makes the administration test check the returned number; for the other kinds it
// checks the last error alone.
enum class Results { kZeroOrOne, kAny, kBackupNumber };

// The call receives the round's family, version and line so that it can size its buffers to match
// what Prepare wrote into the context.
struct Export {
  const char* name;
  Results results;
  std::function<int32_t(Rng&, int32_t type, int32_t version, int32_t line)> call;
};

// Bytes of the bell table for a family, as the header lays it out.
size_t BellTableBytes(int32_t type, int32_t version, int32_t line) {
  // The tests must keep this order, with 12 * 3 as the rest. A type 3 terminal shows the version
  // edge: 0x105 gives 36 bytes and 0x106 gives 72.
  if (type == 1) return 8 * 4;
  if (type == 8 || type == 10 || type == 11 || (type == 3 && version > 0x105)) return 24 * 3;
  if ((type == 4 || type == 5 || type == 6) && line == 1) return 8 * 3;
  return 12 * 3;
}

// 32-bit integers of a long setting of this kind.
size_t LongInfoIntegers(int32_t kind, int32_t type, int32_t version) {
  // The count has to be exact: too small, and a correct write is reported as an overrun; too
  // large, and a real overrun lands in spare room unseen.
  switch (kind) {
    case 1:
    case 2:
      return 4;
    case 3:
      // The version edge here is 0x104, one lower than for bells: type 3 at 0x105 has 2000
      // integers but still the 36-byte bell table.
      return (type == 8 || ((type == 3 || type == 4) && version > 0x104)) ? 2000 : 1600;
    case 6:
      return 768;
    default:
      return 50;
  }
}

// Half of the calls use number 1, the rest 1 to 65535; 0 is never drawn, as it would be refused
// before the terminal is asked.
int32_t EnrollNumber(Rng& rng) {
  return rng.OneIn(2) ? 1 : static_cast<int32_t>(1 + rng.Below(65535));
}

// A host's BSTR out variable; frees what the export stored.
struct BstrOut {
  // Starts null so that the destructor frees only what an export stored, also in rounds where it
  // fails and stores nothing.
  BSTR value = nullptr;
  ~BstrOut() {
    if (value != nullptr) SysFreeString(value);
  }
};

const std::vector<Export>& AdministrationExports() {
  static const std::vector<Export> exports = {
      {"_GetDeviceStatus", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         int32_t v = 0;
         return _GetDeviceStatus(kMachine, static_cast<int32_t>(1 + r.Below(13)), &v);
       }},
      {"_GetDeviceInfo", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         int32_t v = 0;
         return _GetDeviceInfo(kMachine, static_cast<int32_t>(1 + r.Below(24)), &v);
       }},
      {"_SetDeviceInfo", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _SetDeviceInfo(kMachine, static_cast<int32_t>(1 + r.Below(24)),
                               static_cast<int32_t>(r.Below(4)));
       }},
      {"_EnableDevice", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _EnableDevice(kMachine, static_cast<int32_t>(r.Below(2)));
       }},
      {"_EnableUser", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _EnableUser(kMachine, EnrollNumber(r), 0, static_cast<int32_t>(r.Below(18)),
                            static_cast<int32_t>(r.Below(2)));
       }},
      {"_ModifyPrivilege", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _ModifyPrivilege(kMachine, EnrollNumber(r), 0, static_cast<int32_t>(r.Below(18)),
                                 static_cast<int32_t>(r.Below(5)));
       }},
      {"_PowerOffDevice", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _PowerOffDevice(kMachine); }},
      {"_GetSerialNumber", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) {
         BstrOut out;
         return _GetSerialNumber(kMachine, &out.value);
       }},
      {"_GetProductCode", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) {
         BstrOut out;
         return _GetProductCode(kMachine, &out.value);
       }},
      {"_GetBackupNumber", Results::kBackupNumber,
       [](Rng&, int32_t, int32_t, int32_t) { return _GetBackupNumber(kMachine); }},
      {"_ClearKeeperData", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _ClearKeeperData(kMachine); }},
      {"_EmptyEnrollData", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _EmptyEnrollData(kMachine); }},
      {"_EmptyGeneralLogData", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _EmptyGeneralLogData(kMachine); }},
      {"_EmptySuperLogData", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _EmptySuperLogData(kMachine); }},
      {"_GetDeviceTime", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) {
         int32_t f[7] = {};
         return _GetDeviceTime(kMachine, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
       }},
      {"_SetDeviceTime", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _SetDeviceTime(kMachine); }},
      {"_SetDeviceTime1", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _SetDeviceTime1(
             kMachine, static_cast<int32_t>(2000 + r.Below(100)),
             static_cast<int32_t>(1 + r.Below(12)), static_cast<int32_t>(1 + r.Below(28)),
             static_cast<int32_t>(r.Below(24)), static_cast<int32_t>(r.Below(60)),
             static_cast<int32_t>(r.Below(60)));
       }},
      {"_GetDoorStatus", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) {
         int32_t state = 0;
         return _GetDoorStatus(kMachine, &state);
       }},
      {"_SetDoorStatus", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _SetDoorStatus(kMachine, static_cast<int32_t>(r.Below(8)));
       }},
      {"_GetBellTime", Results::kZeroOrOne,
       [](Rng&, int32_t type, int32_t version, int32_t line) {
         int32_t parameter = 0;
         // Exactly the documented size, on the heap, so that a write past it
         // is caught.
         std::vector<uint8_t> table(BellTableBytes(type, version, line));
         return _GetBellTime(kMachine, &parameter, table.data());
       }},
      {"_SetBellTime", Results::kZeroOrOne,
       [](Rng& r, int32_t type, int32_t version, int32_t line) {
         std::vector<uint8_t> table(BellTableBytes(type, version, line));
         return _SetBellTime(kMachine, static_cast<int32_t>(r.Below(8)), table.data());
       }},
      {"_GetDeviceLongInfo", Results::kZeroOrOne,
       [](Rng& r, int32_t type, int32_t version, int32_t) {
         const auto kind = static_cast<int32_t>(1 + r.Below(7));
         std::vector<int32_t> data(LongInfoIntegers(kind, type, version));
         return _GetDeviceLongInfo(kMachine, kind, data.data());
       }},
      {"_SetDeviceLongInfo", Results::kZeroOrOne,
       [](Rng& r, int32_t type, int32_t version, int32_t) {
         const auto kind = static_cast<int32_t>(1 + r.Below(7));
         std::vector<int32_t> data(LongInfoIntegers(kind, type, version));
         return _SetDeviceLongInfo(kMachine, kind, data.data());
       }},
      {"_ModifyDuressFP", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _ModifyDuressFP(kMachine, EnrollNumber(r), static_cast<int32_t>(r.Below(10)),
                                static_cast<int32_t>(r.Below(2)));
       }},
      {"_PowerOnAllDevice", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) { return _PowerOnAllDevice(kMachine); }},
      {"_GetEnrollData1", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         std::vector<uint8_t> data(27668);
         int32_t privilege = 0, value = 0;
         return _GetEnrollData1(kMachine, EnrollNumber(r), static_cast<int32_t>(r.Below(18)),
                                &privilege, data.data(), &value);
       }},
      {"_GetEnrollData", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         VARIANT data;
         VariantInit(&data);
         int32_t privilege = 0, value = 0;
         const int32_t result =
             _GetEnrollData(kMachine, EnrollNumber(r), 0, static_cast<int32_t>(r.Below(18)),
                            &privilege, &data, &value);
         VariantClear(&data);
         return result;
       }},
      {"_SetEnrollData1", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         std::vector<uint8_t> data(27668, 0x5A);
         return _SetEnrollData1(kMachine, EnrollNumber(r), static_cast<int32_t>(r.Below(38)),
                                static_cast<int32_t>(r.Below(5)), data.data(),
                                static_cast<int32_t>(TerminalValue(r)));
       }},
      {"_DeleteEnrollData", Results::kZeroOrOne,
       [](Rng& r, int32_t, int32_t, int32_t) {
         return _DeleteEnrollData(kMachine, EnrollNumber(r), 0, static_cast<int32_t>(r.Below(18)));
       }},
      {"_ReadAllUserID", Results::kZeroOrOne,
       [](Rng&, int32_t, int32_t, int32_t) {
         const int32_t result = _ReadAllUserID(kMachine);
         // Never more entries than the area holds.
         int32_t p[5];
         uint32_t entries = 0;
         while (_GetAllUserID(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4]) == 1) ++entries;
         return entries <= 1000000 ? result : -1;
       }},
  };
  return exports;
}

enum class Log { kGeneral, kSuper };

// The log member names the list the read fills. The test drains that one first and then the other.
struct LogRead {
  const char* name;
  Log log;
  std::function<int32_t(Rng&)> call;
};

const std::vector<LogRead>& LogReads() {
  static const std::vector<LogRead> reads = {
      {"_ReadGeneralLogData", Log::kGeneral,
       [](Rng& r) { return _ReadGeneralLogData(kMachine, static_cast<int32_t>(r.Below(2))); }},
      {"_ReadAllGLogData", Log::kGeneral, [](Rng&) { return _ReadAllGLogData(kMachine); }},
      {"_ReadGLogWithPos", Log::kGeneral,
       [](Rng& r) {
         return _ReadGLogWithPos(kMachine, static_cast<int32_t>(TerminalValue(r)),
                                 static_cast<int32_t>(TerminalValue(r)));
       }},
      {"_ReadSuperLogData", Log::kSuper,
       [](Rng& r) { return _ReadSuperLogData(kMachine, static_cast<int32_t>(r.Below(2))); }},
      {"_ReadAllSLogData", Log::kSuper, [](Rng&) { return _ReadAllSLogData(kMachine); }},
      {"_ReadSLogWithPos", Log::kSuper,
       [](Rng& r) {
         return _ReadSLogWithPos(kMachine, static_cast<int32_t>(TerminalValue(r)),
                                 static_cast<int32_t>(TerminalValue(r)));
       }},
  };
  return reads;
}

// Takes the next record and drops its fields; 1 means one was handed out. The array fits the
// longer super log record of 13 fields, while the general one uses 10.
int32_t GetOne(Log log) {
  int32_t p[13] = {};
  if (log == Log::kGeneral) {
    return _GetGeneralLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                              &p[8], &p[9]);
  }
  return _GetSuperLogData(kMachine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                          &p[9], &p[10], &p[11], &p[12]);
}

// A round is Prepare, the export call, then the checks. Prepare discards the fake's record and the
// log lists of the round before, so whatever a check needs must be read before the next Prepare.
class HostileTerminalTest : public FakeTransportTest {
 protected:
  // The connected terminal becomes one of a random family with empty log
  // lists, and the fake a random terminal. The connection is kept between
  // rounds (a new one costs a record area); one that ended is made again.
  Script Prepare(Rng& rng, int32_t& type, int32_t& version, int32_t& line) {
    fake::Reset();
    // An earlier round may have ended the connection, for instance through _PowerOffDevice, and
    // then the lookup finds nothing.
    tolva::ContextPtr context = tolva::Registry().Lookup(kMachine);
    if (!context) {
      // Connecting comes before ScriptTerminal, since its own exchanges would otherwise use up
      // answers meant for the export.
      ConnectIdentified(kMachine, 0);
      context = tolva::Registry().Lookup(kMachine);
    }
    EXPECT_TRUE(context);
    if (context) {
      // Records left from the previous round would be handed out in this one and break the check
      // that a failed read yields none.
      context->GeneralLog.Count = context->GeneralLog.Cursor = 0;
      context->SuperLog.Count = context->SuperLog.Cursor = 0;
      context->UserIds.Count = context->UserIds.Cursor = 0;
    }
    static constexpr int32_t kVersions[] = {0, 1, 0x12, 0x104, 0x105, 0x106, 0x200, 0x221, 0x312};
    type = static_cast<int32_t>(rng.Below(13));
    // The fixed versions sit on both sides of the comparisons with 0x104 and 0x105 in the size
    // functions above; random ones alone would rarely hit those edges.
    version = rng.OneIn(5) ? static_cast<int32_t>(rng.Below(0x400)) : rng.Pick(kVersions);
    line = static_cast<int32_t>(rng.Below(3));
    if (context) {
      // Written into the context directly, and the same values go back to the caller. If the two
      // differed, buffers would be sized for another terminal than the export sees.
      context->DeviceType = type;
      context->DeviceVersion = version;
      context->DeviceLine = line;
    }
    return ScriptTerminal(rng);
  }

  static std::string Where(const char* name, uint32_t seed, int round, int32_t type,
                           int32_t version, int32_t line) {
    return std::string(name) + " seed " + std::to_string(seed) + " round " + std::to_string(round) +
           " family " + std::to_string(type) + " version " + std::to_string(version) + " line " +
           std::to_string(line);
  }
};

TEST_F(HostileTerminalTest, AdministrationExportsReturnDocumentedOutcomes) {
  for (const Export& e : AdministrationExports()) {
    for (const uint32_t seed : kSeeds) {
      Rng rng(seed);
      for (int round = 0; round < kRoundsPerExport; ++round) {
        int32_t type = 0, version = 0, line = 0;
        Prepare(rng, type, version, line);
        const int32_t result = e.call(rng, type, version, line);
        const std::string where = Where(e.name, seed, round, type, version, line);
        if (e.results == Results::kZeroOrOne) {
          EXPECT_TRUE(result == 0 || result == 1) << where;
        }
        // After a power-off the link may be gone; a machine still known
        // reports a frozen code.
        const int32_t code = LastError(kMachine);
        EXPECT_NE(TolvaLastErrorWords(code), nullptr) << where << " last error " << code;
        // Stops at the first bad round, because later ones would mostly repeat the message.
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(HostileTerminalTest, LogReadsNeverHandOutMoreThanAnnounced) {
  for (const LogRead& read : LogReads()) {
    for (const uint32_t seed : kSeeds) {
      Rng rng(seed);
      for (int round = 0; round < kRoundsPerRead; ++round) {
        int32_t type = 0, version = 0, line = 0;
        const Script script = Prepare(rng, type, version, line);
        const int32_t result = read.call(rng);
        const std::string where = Where(read.name, seed, round, type, version, line);
        // Read before the gets below, which set the last error themselves.
        const int32_t code = LastError(kMachine);
        EXPECT_TRUE(result == 0 || result == 1) << where;
        EXPECT_NE(TolvaLastErrorWords(code), nullptr) << where << " last error " << code;
        // A successful read may leave 6 as well as 0; 6 is also one of the codes accepted after a
        // get that found nothing.
        if (result == 1) {
          EXPECT_TRUE(code == 0 || code == 6) << where << " last error " << code;
        }

        // For example, a largest reply value of 100 and 400 bytes asked for give a bound of
        // min(100, 50, 1,000,000) = 50 records.
        const Delivered delivered = WhatArrived(script);
        // No record is smaller than 8 bytes, and none is stored beyond the
        // area, whatever count came.
        const uint64_t bound = std::min<uint64_t>(
            {delivered.largest_reply_value, delivered.block_bytes / 8, kBulkArea / 8});
        uint64_t handed_out = 0;
        // One get more than the bound is tried, so a surplus record shows up without draining a
        // list of unknown length. With a bound of 0 a single get is still made.
        const uint64_t limit = std::min<uint64_t>(bound + 1, kMaxGets);
        // Both lists are drained and added up, so records that a read put into the wrong list
        // count against the bound too.
        for (const Log log : {read.log, read.log == Log::kGeneral ? Log::kSuper : Log::kGeneral}) {
          uint64_t n = 0;
          while (n < limit && GetOne(log) == 1) ++n;
          // At kMaxGets the loop stopped after a successful get, so there is no end-of-list code
          // to check.
          if (n < kMaxGets) {
            // 4: the list holds records read for no machine yet.
            const int32_t after = LastError(kMachine);
            EXPECT_TRUE(after == 6 || after == 4) << where << " after " << n << " gets: " << after;
          }
          handed_out += n;
        }
        // A read that fails partway must hand out nothing, even if some blocks had already
        // arrived.
        if (result == 0) {
          EXPECT_EQ(handed_out, 0u) << where;
        }
        EXPECT_LE(handed_out, bound) << where;
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(HostileTerminalTest, ConnectsReturnDocumentedOutcomes) {
  using testing_support::Bstr;
  for (const uint32_t seed : kSeeds) {
    Rng rng(seed);
    for (int round = 0; round < kRoundsPerExport * 3; ++round) {
      _DisconnectAll();
      fake::Reset();
      for (const int32_t op : {kFakeOpenSerial, kFakeOpenDefaultLink, kFakeOpenTcp}) {
        fake::Returns(op, rng.OneIn(4) ? 0 : static_cast<int32_t>(1 + rng.Below(3)));
      }
      fake::Returns(kFakeOpenP2p, rng.OneIn(4) ? 0 : kMachine, TerminalValue(rng));
      ScriptTerminal(rng);
      int32_t machine = kMachine;
      int32_t result = 0;
      const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);
      switch (rng.Below(3)) {
        case 0:
          result = _ConnectSerial(kMachine, static_cast<int32_t>(rng.Below(4)),
                                  static_cast<int32_t>(TerminalValue(rng)));
          EXPECT_TRUE(result == 0 || result == 1) << where;
          break;
        case 1: {
          Bstr address(u"127.0.0.1");
          result = _ConnectTcpip(kMachine, address.get(), 5005,
                                 static_cast<int32_t>(TerminalValue(rng)));
          break;
        }
        default: {
          Bstr device(u"1A2B3C4D");
          Bstr relay(u"127.0.0.1");
          int32_t info = 0;
          result = _ConnectP2p(device.get(), relay.get(), 5005,
                               static_cast<int32_t>(TerminalValue(rng)), &info);
          if (result != 0) machine = result;
          break;
        }
      }
      const int32_t code = LastError(machine);
      EXPECT_NE(TolvaLastErrorWords(code), nullptr) << where << " last error " << code;
      // A connection that failed leaves none behind.
      if (result == 0) {
        int32_t ignored = 0;
        EXPECT_EQ(_GetLastError(machine, &ignored), 0) << where;
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
