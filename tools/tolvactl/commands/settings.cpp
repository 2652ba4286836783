// tolvactl settings get [KIND] | set KIND VALUE: the terminal's 24 settings.
#include <tolva_errors.h>

#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "whole_number.h"

namespace {

// What each setting kind takes, in words, for when the library refuses a
// value ("invalid request"): the terminals' ranges.
constexpr const char* kSettingRanges[24] = {"1..10",
                                            "1..65535",
                                            "0..300",
                                            "0..9999",
                                            "0..16",
                                            "0..1500",
                                            "0..255",
                                            "0..255",
                                            "3..7",
                                            "0..2",
                                            "0..1",
                                            "0..1",
                                            "0..15",
                                            "0..2",
                                            "0..2",
                                            "0..255",
                                            "0..2",
                                            "0..9999",
                                            "0..3",
                                            "any 32-bit value",
                                            "0..1",
                                            "0..5",
                                            "four bytes whose lowest is not 255",
                                            "0..2"};

}  // namespace

TOLVACTL_COMMAND(settings) {
  auto* command = app.add_subcommand("settings", "read or change the terminal's settings");
  command->require_subcommand(1);
  static int32_t get_kind = 0, set_kind = 0;
  static int64_t value = 0;

  auto* get = command->add_subcommand("get", "print every setting (kinds 1..24), or one");
  tolvactl::WholeNumber(get->add_option("kind", get_kind, "only this kind"), 1, 24);
  get->callback([&globals] {
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    tolvactl::Report report;
    for (int32_t k = get_kind != 0 ? get_kind : 1; k <= (get_kind != 0 ? get_kind : 24); ++k) {
      int32_t setting = 0;
      tolvactl::Require(_GetDeviceInfo(connection->Machine(), k, &setting) != 0,
                        connection->Machine(), "reading setting " + std::to_string(k));
      report.Add("setting." + std::to_string(k), setting);
    }
    report.Print(std::cout, globals.json);
  });

  auto* set = command->add_subcommand("set", "change one setting");
  tolvactl::WholeNumber(set->add_option("kind", set_kind, "setting kind 1..24")->required(), 1, 24);
  tolvactl::WholeNumber(
      set->add_option("value", value, "the new value (0..4294967295, or negative)")->required(),
      INT32_MIN, UINT32_MAX);
  set->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target, tolvactl::Effect::kChanges);
    const auto raw = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (_SetDeviceInfo(connection->Machine(), set_kind, raw) == 0) {
      int32_t code = TOLVA_NOT_DONE;
      _GetLastError(connection->Machine(), &code);
      if (code == TOLVA_INVALID_REQUEST) {
        throw tolvactl::Failure("setting " + std::to_string(set_kind) + " refused: kind " +
                                    std::to_string(set_kind) + " takes " +
                                    kSettingRanges[set_kind - 1] + ", not " +
                                    std::to_string(value) + " (invalid request; nothing was sent)",
                                code);
      }
      tolvactl::Require(false, connection->Machine(), "setting " + std::to_string(set_kind));
    }
    tolvactl::Report report;
    report.Add("setting." + std::to_string(set_kind), raw);
    report.Print(std::cout, globals.json);
  });
}
