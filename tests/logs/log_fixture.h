// What the exchange tests of the log exports share: a connected machine
// whose family a test chooses, byte shorthands and the get exports with
// their outputs gathered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_transport/machine_fixture.h"
#include "support/bytes.h"

namespace logs_test {

inline constexpr int32_t kMachine = 3;
inline constexpr uint32_t kTime = 762529530;  // 2024-02-29 13:45:30

using testing_support::Le32;
using testing_support::Record;
using testing_support::RecordBuilder;

inline std::vector<uint8_t> Counts(uint32_t first, uint32_t second) {
  return Record().U32(first).U32(second);
}
inline std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Baseline general records (8 bytes) with the given enroll numbers.
inline std::vector<uint8_t> G8Records(std::initializer_list<uint32_t> enroll_numbers,
                                      uint32_t verify = 5, uint32_t extension = 2) {
  RecordBuilder records;
  for (const uint32_t enroll : enroll_numbers)
    records.U32(kTime).U16(enroll).U8(verify).U8(extension);
  return records;
}

// Family-8 general records of other versions (12 bytes).
inline std::vector<uint8_t> GF8Records(std::initializer_list<uint32_t> enroll_numbers) {
  RecordBuilder records;
  for (const uint32_t enroll : enroll_numbers) records.U32(kTime).U32(enroll).U32(0x00008000);
  return records;
}

// Baseline super records (12 bytes) with the given manager numbers.
inline std::vector<uint8_t> S12Records(std::initializer_list<uint32_t> managers) {
  RecordBuilder records;
  for (const uint32_t manager : managers)
    records.U32(kTime).U16(manager).U16(9).U8(2).U8(4).Unused(2);
  return records;
}

struct GeneralOut {
  std::array<int32_t, 10> p{};
  int32_t& terminal() { return p[0]; }
  int32_t& enroll() { return p[1]; }
  int32_t& verify_mode() { return p[3]; }
};

struct SuperOut {
  std::array<int32_t, 13> p{};
  int32_t& manager() { return p[1]; }
};

class LogTest : public ConnectedMachineTest {
 protected:
  LogTest() : ConnectedMachineTest(kMachine) {}

  // Scripts a read-all exchange that brings these one-block records.
  static void ScriptReadAll(uint32_t count, const std::vector<uint8_t>& records,
                            uint32_t closing = 0) {
    fake::Reply(1, count);
    fake::Reply(1, count);
    fake::Data(kFakeReceiveBlock, records);
    fake::Reply(1, closing);
  }

  static int32_t GetGeneral(GeneralOut& out, int32_t machine = kMachine) {
    auto& p = out.p;
    return _GetGeneralLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                              &p[8], &p[9]);
  }
  static int32_t GetSuper(SuperOut& out, int32_t machine = kMachine) {
    auto& p = out.p;
    return _GetSuperLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                            &p[9], &p[10], &p[11], &p[12]);
  }
  // The enroll number of the next general record, -1 when the get fails.
  static int32_t NextEnroll() {
    GeneralOut out;
    return GetGeneral(out) == 1 ? out.enroll() : -1;
  }
  static int32_t NextManager() {
    SuperOut out;
    return GetSuper(out) == 1 ? out.manager() : -1;
  }
};

}  // namespace logs_test
