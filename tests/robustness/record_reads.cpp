#include "robustness/record_reads.h"

#include <tolva.h>

#include <cstdint>

#include "fake_transport/fake_trace.h"

namespace robustness {
namespace {

constexpr uint32_t kRecords = 2;

// Accepted, with a count of two.
void Count() { fake::Reply(1, kRecords); }

// The read position a count reply is followed by: 0, so a new-only read
// fetches every record.
void Position() { fake::Data(kFakeReceiveData, {0, 0, 0, 0}); }

// Where the terminal sends its records as two blocks, the two counts come
// first: both records in the first block. On a single-block form the
// queued counts are never asked for.
void BlockCounts() { fake::Data(kFakeReceiveData, {kRecords, 0, 0, 0, 0, 0, 0, 0}); }

std::vector<ScriptedCall> MakeRecordReads() {
  const auto new_or_all = [] {
    Count();
    Position();
    Count();
    BlockCounts();
  };
  const auto whole = [] {
    Count();
    Count();
    BlockCounts();
  };
  const auto from_position = [] {
    Count();
    BlockCounts();
  };
  return {
      {{"_ReadGeneralLogData with records", 0, [](int32_t m) { return _ReadGeneralLogData(m, 1); }},
       new_or_all},
      {{"_ReadAllGLogData with records", 0, [](int32_t m) { return _ReadAllGLogData(m); }}, whole},
      {{"_ReadGLogWithPos with records", 0, [](int32_t m) { return _ReadGLogWithPos(m, 1, 2); }},
       from_position},
      {{"_ReadSuperLogData with records", 0, [](int32_t m) { return _ReadSuperLogData(m, 0); }},
       new_or_all},
      {{"_ReadAllSLogData with records", 0, [](int32_t m) { return _ReadAllSLogData(m); }}, whole},
      {{"_ReadSLogWithPos with records", 0, [](int32_t m) { return _ReadSLogWithPos(m, 1, 2); }},
       from_position},
      // The count, then the first batch: two ids; later batches none.
      {{"_ReadAllUserID with records", 0, [](int32_t m) { return _ReadAllUserID(m); }},
       [] {
         Count();
         Count();
       }},
  };
}

}  // namespace

const std::vector<ScriptedCall>& RecordReads() {
  static const std::vector<ScriptedCall> calls = MakeRecordReads();
  return calls;
}

}  // namespace robustness
