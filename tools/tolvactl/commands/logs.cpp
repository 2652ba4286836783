// tolvactl logs general|super [--new | --all | --from A B] [--csv] [--out FILE]:
// downloads a log and prints its records as an aligned table, CSV or JSON,
// with a progress bar on standard error while a large log arrives.
#include <tolva.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "last_error.h"
#include "progress.h"
#include "record_output.h"

namespace {

// Downloads one of two logs in two stages: Read makes the library fetch records from the terminal,
// then Drain takes them out one by one into a RecordWriter. The callback turns the flags into a
// Log and a Selection and picks the matching column list. Read must come first and report records,
// as Drain only collects what the last read left behind. Records go to the chosen output, while
// notes about counts or an empty result go to standard error, so piped CSV or JSON stays
// parseable.
enum class Log { General, Super };
enum class Selection { New, All, From };

struct LogOptions {
  std::string log;
  bool new_only = false, all = false, csv = false;
  std::vector<int32_t> from;
  std::string out;
};

// Needs six consecutive integers, year to second, starting at t. For example {2024, 3, 7, 9, 5, 0}
// becomes "2024-03-07 09:05:00".
std::string TimeText(const int32_t* t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4],
                t[5]);
  return text;
}

// Names must stay in the order in which Drain adds the values: four numbers, then one text made
// from the six time parts, so ten integers fill five columns.
const std::vector<std::string> kGeneralColumns{"terminal", "enroll", "enroll_terminal",
                                               "verify_mode", "time"};
// Thirteen integers fill these eight columns: seven numbers, then the six time parts joined into
// one text.
const std::vector<std::string> kSuperColumns{
    "terminal",        "manager",      "manager_terminal", "target",
    "target_terminal", "manipulation", "backup",           "time"};

// The one manipulation code whose meaning the library fixes: 255, which it
// hands out for a raw code without a translation. What the other codes
// mean is the terminals' own, so they stay numbers.
constexpr size_t kManipulationColumn = 5;
std::optional<std::string> ManipulationName(int32_t code) {
  if (code == 255) return "no code";
  return std::nullopt;
}

// Hands every record the read left to the writer, decoded, as it is taken.
void Drain(Log log, int32_t machine, tolvactl::RecordWriter& writer) {
  if (log == Log::General) {
    int32_t p[10];
    while (_GetGeneralLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                              &p[8], &p[9]) != 0) {
      writer.Add({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                  std::to_string(p[3]), TimeText(p + 4)});
    }
  } else {
    int32_t p[13];
    while (_GetSuperLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                            &p[9], &p[10], &p[11], &p[12]) != 0) {
      writer.Add(
          {std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]), std::to_string(p[3]),
           std::to_string(p[4]), std::to_string(p[5]), std::to_string(p[6]), TimeText(p + 7)},
          {{kManipulationColumn, ManipulationName(p[5])}});
    }
  }
}

// 1234567 as "1,234,567".
std::string Grouped(uint64_t number) {
  std::string digits = std::to_string(number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// A receive failure may be the library refusing a log its record area
// cannot take, before a record arrived; then say so, and how to read it.
void ExplainTooLarge(int32_t machine) {
  uint32_t records = 0, size = 0;
  if (TolvaGetLogAnnouncement(machine, &records, &size) != 1 || size == 0) return;
  if (uint64_t{records} * size <= TOLVA_BULK_AREA_BYTES) return;
  const uint32_t fit = TOLVA_BULK_AREA_BYTES / size;
  throw tolvactl::Failure(
      "the terminal holds " + Grouped(records) + " records, more than one read can take (" +
          Grouped(fit) + " of " + std::to_string(size) +
          " bytes each); read it by position in parts: --from 1 " + std::to_string(fit) +
          ", then --from " + std::to_string(fit + 1) + " 0",
      TOLVA_RECEIVE_FAILED);
}

// Runs the read the flags ask for; true when records arrived, false (with
// the library's reason) when the terminal had none to give.
bool Read(Log log, Selection selection, const std::vector<int32_t>& from, int32_t machine,
          std::string* nothing_reason) {
  int32_t result = 0;
  {
    tolvactl::Progress progress(machine, tolvactl::Progress::Shown::kRecords);
    const bool general = log == Log::General;
    switch (selection) {
      case Selection::New:
        result = general ? _ReadGeneralLogData(machine, 1) : _ReadSuperLogData(machine, 1);
        break;
      case Selection::All:
        result = general ? _ReadAllGLogData(machine) : _ReadAllSLogData(machine);
        break;
      case Selection::From:
        result = general ? _ReadGLogWithPos(machine, from[0], from[1])
                         : _ReadSLogWithPos(machine, from[0], from[1]);
        break;
    }
  }
  int32_t code = 5;
  _GetLastError(machine, &code);
  if (result == 0) {
    if (code == TOLVA_RECEIVE_FAILED) ExplainTooLarge(machine);
    throw tolvactl::Failure("reading the log failed: " + tolvactl::LastErrorWords(code), code);
  }
  if (code == 6) {
    *nothing_reason = selection == Selection::New
                          ? "the terminal holds no records that were not read before"
                          : "the terminal's log is empty";
    return false;
  }
  return true;
}

}  // namespace

TOLVACTL_COMMAND(logs) {
  auto* command = app.add_subcommand("logs", "download the general or super log");
  static LogOptions options;
  command->add_option("log", options.log, "general or super")
      ->required()
      ->check(CLI::IsMember({"general", "super"}));
  auto* fresh =
      command->add_flag("--new", options.new_only,
                        "only records not read before; the terminal then counts them as read");
  auto* all = command->add_flag("--all", options.all,
                                "every record, changing nothing on the terminal (the default)");
  auto* from = command
                   ->add_option("--from", options.from,
                                "A B: the records from number A to B (1-based; B 0: to the end)")
                   ->expected(2);
  fresh->excludes(all)->excludes(from);
  all->excludes(from);
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->add_option("--out", options.out,
                      "write the records to FILE instead of standard output (-: standard output)");
  command->callback([&globals] {
    const tolvactl::Format format = tolvactl::ChosenFormat(options.csv, globals.json);
    const Log log = options.log == "general" ? Log::General : Log::Super;
    Selection selection = Selection::All;
    if (options.new_only) selection = Selection::New;
    if (!options.from.empty()) selection = Selection::From;

    // The file first: one that cannot be made stops the command before a
    // read (which, with --new, marks the records on the terminal).
    tolvactl::Output output(options.out);
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    std::string reason;
    const bool any = Read(log, selection, options.from, machine, &reason);

    tolvactl::RecordWriter writer(output.Stream(), format,
                                  log == Log::General ? kGeneralColumns : kSuperColumns, true,
                                  "records", {{"log", options.log}});
    if (any) Drain(log, machine, writer);
    writer.Finish();
    try {
      output.Close();
    } catch (const tolvactl::Failure& failure) {
      if (selection != Selection::New || writer.Count() == 0) throw;
      throw tolvactl::Failure(std::string(failure.what()) + "; the " +
                              std::to_string(writer.Count()) +
                              " records are marked as read on the terminal but were not "
                              "written: --all still reads them");
    }
    if (!any) std::cerr << "tolvactl: no records: " << reason << '\n';
    if (output.ToFile()) {
      std::cerr << "tolvactl: " << writer.Count() << " records written to " << output.Path()
                << '\n';
    }
    if (selection == Selection::New) {
      std::cerr << "tolvactl: " << writer.Count()
                << " records marked as read on the terminal (a later --new skips them)\n";
    }
  });
}
