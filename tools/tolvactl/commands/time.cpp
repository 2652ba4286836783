// tolvactl time get | set DATE[THH:MM[:SS]] [TIME] | sync: the terminal's clock.
#include <cstdio>
#include <iostream>

#include "admin_call.h"
#include "clock_text.h"
#include "command.h"

namespace {

// Sunday sits at index 0 while the terminal counts days from 1, so lookups subtract one.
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
  auto* set = command->add_subcommand(
      "set", "set the clock to a local date and time: 2026-01-01T10:00:00, or DATE TIME");
  set->add_option("date", date, "YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS] with the time")->required();
  set->add_option("time", clock, "HH:MM[:SS], when the date has no time");
  set->callback([&globals] {
    const tolvactl::ClockTime at = tolvactl::ParseClockText(date, clock);
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    tolvactl::Require(_SetDeviceTime1(connection->Machine(), at.year, at.month, at.day, at.hour,
                                      at.minute, at.second) != 0,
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
