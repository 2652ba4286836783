// tolvactl time get | set DATE TIME | sync: the terminal's clock.
#include <cstdio>
#include <iostream>

#include "admin_call.h"
#include "command.h"

namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

void PrintClock(int32_t machine, bool as_json) {
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, dow = 0;
  tolvactl::Require(_GetDeviceTime(machine, &y, &mo, &d, &h, &mi, &s, &dow) != 0, machine,
                    "reading the clock");
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  tolvactl::Report report;
  report.Add("time", text);
  report.Add("day_of_week", dow >= 1 && dow <= 7 ? kDayNames[dow - 1] : "?");
  report.Print(std::cout, as_json);
}

}  // namespace

TOLVACTL_COMMAND(time) {
  auto* command = app.add_subcommand("time", "read or set the terminal's clock");
  command->require_subcommand(1);

  command->add_subcommand("get", "print the terminal's date and time")->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    PrintClock(connection->Machine(), globals.json);
  });

  static std::string date, clock;
  auto* set = command->add_subcommand("set", "set the clock to DATE TIME");
  set->add_option("date", date, "YYYY-MM-DD")->required();
  set->add_option("time", clock, "HH:MM:SS")->required();
  set->callback([&globals] {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char end = 0;
    if (std::sscanf(date.c_str(), "%d-%d-%d%c", &y, &mo, &d, &end) != 3 ||
        std::sscanf(clock.c_str(), "%d:%d:%d%c", &h, &mi, &s, &end) != 3) {
      throw tolvactl::UsageError("time set wants YYYY-MM-DD HH:MM:SS");
    }
    // The terminal keeps the year in two digits counted from 2000: any other
    // year would come back a century off.
    if (y < 2000 || y > 2099) {
      throw tolvactl::UsageError("time set: the terminal's clock holds the years 2000..2099, not " +
                                 std::to_string(y));
    }
    static constexpr int kDaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0;  // 2000 is one; 2100 lies outside
    if (mo < 1 || mo > 12 || d < 1 || d > kDaysIn[mo - 1] || (mo == 2 && d == 29 && !leap)) {
      throw tolvactl::UsageError("time set: " + date + " is no date");
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
      throw tolvactl::UsageError("time set: " + clock + " is no time of day (00:00:00..23:59:59)");
    }
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_SetDeviceTime1(connection->Machine(), y, mo, d, h, mi, s) != 0,
                      connection->Machine(), "setting the clock");
    PrintClock(connection->Machine(), globals.json);
  });

  command->add_subcommand("sync", "set the clock from this computer's local time")
      ->callback([&globals] {
        const auto connection =
            tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
        tolvactl::Require(_SetDeviceTime(connection->Machine()) != 0, connection->Machine(),
                          "setting the clock");
        PrintClock(connection->Machine(), globals.json);
      });
}
