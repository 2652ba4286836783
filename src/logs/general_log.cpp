// The general-log exports: the three read forms and the get that hands out
// one decoded record per call. _GetAllGLogData is a second name of
// _GetGeneralLogData (made at the end of this file and in TOLVA64.def).
#include "frame/last_error.h"
#include "frame/machine_call.h"
#include "logs/log_dispatch.h"
#include "logs/log_reader.h"
#include "logs/next_record.h"

using namespace tolva;
using namespace tolva::logs;

int32_t _ReadGeneralLogData(int32_t machine, int32_t read_new_only) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    context.ReadNewOnly = read_new_only;
    // Any nonzero value selects new-only. With a total of 50 and a read position of 48, the read
    // asks for 2 records starting at 49; equal values give 1 with kNoData.
    return ReadLog(context, machine, LogKind::General, read_new_only != 0);
  });
}

int32_t _ReadAllGLogData(int32_t machine) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // Never asks for the read position, so it starts at record 1 whatever was delivered before.
    return ReadWholeLog(context, machine, LogKind::General);
  });
}

int32_t _ReadGLogWithPos(int32_t machine, int32_t first_position, int32_t second_position) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // The record size still comes from the machine's dispatch row, but the records are received as
    // two blocks whatever that row says.
    return ReadLogFromPosition(context, machine, LogKind::General, first_position, second_position);
  });
}

int32_t _GetGeneralLogData(int32_t machine, int32_t* terminal, int32_t* enroll_number,
                           int32_t* enroll_terminal, int32_t* verify_mode, int32_t* year,
                           int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                           int32_t* second) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    int32_t* const outs[] = {terminal, enroll_number, enroll_terminal, verify_mode, year, month,
                             day,      hour,          minute,          second};
    // All ten pointers are tested before TakeNextRecord, which moves the cursor: a null found
    // after it would cost the host a record.
    for (const int32_t* out : outs) {
      if (out == nullptr) {
        context.LastError = kInvalidRequest;
        return 0;
      }
    }
    // Chosen by the row the read stored in the list, not by the current family and version, so the
    // stride matches the stored records.
    const GeneralLogFormat& format = GeneralFormatOf(context.GeneralLog);
    const uint8_t* record =
        TakeNextRecord(context, context.GeneralLog, machine, format.Read.RecordSize);
    // TakeNextRecord has set LastError, and no output has been written yet.
    if (record == nullptr) return 0;
    const GeneralLogEntry entry = format.Decode(record, DecodeInput{context, machine});
    *terminal = entry.Terminal;
    *enroll_number = entry.EnrollNumber;
    *enroll_terminal = entry.EnrollTerminal;
    // When the decoder could not settle a verify mode, the host's value stays untouched.
    if (entry.HasVerifyMode) *verify_mode = entry.VerifyMode;
    // The year is packed as an offset from 2000: index 24 becomes 2024.
    const DeviceDateTime time = UnpackTime(entry.Time);
    *year = static_cast<int32_t>(time.YearIndex + 2000);
    *month = static_cast<int32_t>(time.Month);
    *day = static_cast<int32_t>(time.Day);
    *hour = static_cast<int32_t>(time.Hour);
    *minute = static_cast<int32_t>(time.Minute);
    *second = static_cast<int32_t>(time.Second);
    return 1;
  });
}

#ifndef _WIN32
// _GetAllGLogData: the second name of the same entry point (on Windows, the
// .def gives it).
extern "C" TOLVA_API int32_t _GetAllGLogData(int32_t, int32_t*, int32_t*, int32_t*, int32_t*,
                                             int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                             int32_t*) __attribute__((alias("_GetGeneralLogData")));
#endif
