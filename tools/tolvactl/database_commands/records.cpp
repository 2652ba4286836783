// tolvactl records [--db URL] [--log L] [--since T] [--until T] [--user N]
// [-t NAME] [--csv]: what the database holds, as tolvad and tolvactl sync
// stored it (docs/tolvad.md).
#include <iostream>
#include <optional>
#include <regex>

#include "command.h"
#include "config/service_config.h"
#include "failure.h"
#include "record_output.h"
#include "store/store.h"
#include "whole_number.h"

namespace {

struct RecordsOptions {
  std::string database;
  std::string log = "general";
  std::string since, until;
  std::optional<int64_t> user;
  bool csv = false;
};

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", as the stored
// time text compares: a bound of the day or minute alone takes all of it.
std::string TimeBound(const std::string& text, bool upper, const char* flag) {
  static const std::regex form(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?)");
  if (text.empty()) return text;
  if (!std::regex_match(text, form)) {
    throw tolvactl::UsageError(std::string(flag) + " takes YYYY-MM-DD[ HH:MM[:SS]], not '" + text +
                               "'");
  }
  const std::string rest = upper ? " 23:59:59" : " 00:00:00";
  return text + rest.substr(text.size() - 10);
}

}  // namespace

TOLVACTL_COMMAND(records) {
  static RecordsOptions options;
  auto* command = app.add_subcommand("records", "list the log records the database holds");
  command->add_option("--db", options.database,
                      "the database, sqlite:PATH or postgresql://... (default: tolvad's)");
  command->add_option("--log", options.log, "which log's records")
      ->check(CLI::IsMember({"general", "super"}));
  command->add_option("--since", options.since, "from this time on: YYYY-MM-DD[ HH:MM[:SS]]");
  command->add_option("--until", options.until, "up to this time: YYYY-MM-DD[ HH:MM[:SS]]");
  tolvactl::EnrollNumberOption(
      command->add_option("--user", options.user,
                          "one user's records (the enroll number; the target's in the super log)"));
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->callback([&globals] {
    const tolvactl::Format format = tolvactl::ChosenFormat(options.csv, globals.json);
    if (globals.target.NamesLink() || globals.target.sim) {
      throw tolvactl::UsageError("records reads the database: name a terminal with -t NAME");
    }
    tolva_collect::RecordQuery query;
    query.kind =
        options.log == "super" ? tolva_collect::LogKind::Super : tolva_collect::LogKind::General;
    query.terminal = globals.target.terminal;
    query.enroll = options.user;
    query.since = TimeBound(options.since, false, "--since");
    query.until = TimeBound(options.until, true, "--until");
    const std::string url =
        options.database.empty() ? tolva_collect::DefaultDatabaseUrl() : options.database;
    std::vector<tolva_collect::StoredRecord> rows;
    try {
      rows = tolva_collect::OpenStore(url)->Records(query);
    } catch (const tolva_collect::StoreError& error) {
      throw tolvactl::Failure(error.what());
    }
    std::vector<std::string> names{"terminal", "epoch", "position"};
    for (const char* column : tolva_collect::TableOf(query.kind).columns)
      names.emplace_back(column);
    names.emplace_back("time");
    if (globals.json) {
      // The terminal's name is text, every other value but the time a number.
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const auto& row : rows) {
        nlohmann::ordered_json record{
            {"terminal", row.terminal}, {"epoch", row.epoch}, {"position", row.position}};
        for (size_t i = 0; i < row.record.values.size(); ++i) {
          record[names[i + 3]] = row.record.values[i];
        }
        record["time"] = row.record.time;
        list.push_back(std::move(record));
      }
      std::cout << nlohmann::ordered_json{{"database", url},
                                          {"log", options.log},
                                          {"records", list},
                                          {"count", rows.size()}}
                       .dump(2)
                << "\n";
      return;
    }
    tolvactl::RecordWriter writer(std::cout, format, names, true, "records",
                                  nlohmann::ordered_json::object());
    for (const auto& row : rows) {
      std::vector<std::string> cells{row.terminal, std::to_string(row.epoch),
                                     std::to_string(row.position)};
      for (const int64_t value : row.record.values) cells.push_back(std::to_string(value));
      cells.push_back(row.record.time);
      writer.Add(std::move(cells));
    }
    writer.Finish();
  });
}
