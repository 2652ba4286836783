// _GetDeviceTime, _SetDeviceTime and _SetDeviceTime1: the terminal's clock,
// which travels as one little-endian PackedDeviceTime.
#include "commands/host_clock.h"
#include "connection/exchange.h"
#include "frame/machine_call.h"
#include "terminal/little_endian.h"
#include "terminal/packed_device_time.h"

using namespace tolva;

namespace {

constexpr uint32_t kClockBytes = 4;
constexpr int32_t kCentury = 100;

// Shared last step of both clock setters. It checks no fields, so a caller must pass a time that
// is already in range. The command announces the 4 data bytes, the bytes follow, and only then is
// the result read.
int32_t SendClock(Exchange& exchange, PackedDeviceTime time) {
  uint8_t bytes[kClockBytes];
  StoreLe32(bytes, time);
  if (!exchange.Send(CommandCode::SetClock, 0, kClockBytes)) return 0;
  if (!exchange.SendData(bytes, sizeof bytes)) return 0;
  if (!exchange.Accepted()) return 0;
  return exchange.Succeed();
}

// Holds the full year as the caller gives it; Valid and Pack reduce it to its century index
// themselves.
struct ClockFields {
  int32_t year, month, day, hour, minute, second;
};

// Terminals keep only the year within its century.
bool Valid(const ClockFields& f) {
  // 2024 gives index 24. In C++ the remainder keeps the sign of the year, so -1 gives -1 and must
  // be refused before the unsigned cast.
  const int32_t index = f.year % kCentury;  // negative for years before 0: refused
  if (index < 0) return false;
  const auto y = static_cast<uint32_t>(index);
  // The month is tested first, and && stops there on failure, so MonthLength is only asked about
  // months 1 to 12.
  return InRange(f.month, 1, 12) && InRange(f.day, 1, MonthLength(y, f.month)) &&
         InRange(f.hour, 0, 23) && InRange(f.minute, 0, 59) && InRange(f.second, 0, 59);
}

// Run Valid first on fields that come from a caller; a negative remainder would turn into a huge
// unsigned index here.
PackedDeviceTime Pack(const ClockFields& f) {
  return PackTime(static_cast<uint32_t>(f.year % kCentury), f.month, f.day, f.hour, f.minute,
                  f.second);
}

}  // namespace

int32_t _GetDeviceTime(int32_t machine, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                       int32_t* minute, int32_t* second, int32_t* day_of_week) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    // All seven pointers are required, even if the caller wants only some of the values, and they
    // are checked before anything is sent.
    for (const int32_t* out : {year, month, day, hour, minute, second, day_of_week}) {
      if (out == nullptr) return InvalidRequest(context);
    }
    Exchange exchange(context, machine);
    uint8_t bytes[kClockBytes];
    if (!exchange.Send(CommandCode::ReadClock, 0, kClockBytes)) return 0;
    if (!exchange.ReceiveData(bytes, sizeof bytes)) return 0;
    // The result follows the data, so the bytes are held back until it is in. A failure up to here
    // leaves all seven outputs as they were.
    if (!exchange.Accepted()) return 0;
    const DeviceDateTime t = UnpackTime(LoadLe32(bytes));
    *year = static_cast<int32_t>(t.YearIndex + 2000);
    *month = static_cast<int32_t>(t.Month);
    *day = static_cast<int32_t>(t.Day);
    *hour = static_cast<int32_t>(t.Hour);
    *minute = static_cast<int32_t>(t.Minute);
    *second = static_cast<int32_t>(t.Second);
    *day_of_week = static_cast<int32_t>(DayOfWeek(t.YearIndex, t.Month, t.Day));
    return exchange.Succeed();
  });
}

// Uses the host's local time, with no time zone sent along. A missing host time returns 0 without
// marking the request as invalid, since the caller passed nothing wrong.
int32_t _SetDeviceTime(int32_t machine) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    Exchange exchange(context, machine);
    const std::optional<HostDateTime> now = HostLocalTime();
    // Without the host's time there is nothing true to send: not done.
    if (!now) return 0;
    return SendClock(exchange,
                     Pack({now->Year, now->Month, now->Day, now->Hour, now->Minute, now->Second}));
  });
}

int32_t _SetDeviceTime1(int32_t machine, int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, int32_t second) {
  return MachineCall(machine, 0, [&](MachineContext& context) {
    const ClockFields f{year, month, day, hour, minute, second};
    // Refuses a date such as 30 February before an exchange is set up, so the terminal's clock
    // isn't touched.
    if (!Valid(f)) return InvalidRequest(context);
    Exchange exchange(context, machine);
    return SendClock(exchange, Pack(f));
  });
}
