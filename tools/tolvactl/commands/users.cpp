// tolvactl users [--csv] [--out FILE] [--no-names]: the list of enrolled
// credentials as an aligned table, CSV or JSON, with a progress bar while a
// large list arrives, and each user's name where the terminal keeps names.
#include <iostream>
#include <map>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "last_error.h"
#include "progress.h"
#include "record_output.h"

namespace {

struct UsersOptions {
  bool csv = false;
  bool no_names = false;
  std::string out;
};

using Row = std::vector<std::string>;

// Reads the list; false (with the reason) when the terminal holds none.
bool Read(int32_t machine) {
  int32_t result = 0;
  {
    tolvactl::Progress progress(machine, tolvactl::Progress::Shown::kBytes);
    result = _ReadAllUserID(machine);
  }
  int32_t code = 5;
  _GetLastError(machine, &code);
  if (result == 0) {
    throw tolvactl::Failure("reading the user list failed: " + tolvactl::LastErrorWords(code),
                            code);
  }
  return code != 6;
}

std::vector<Row> Drain(int32_t machine) {
  std::vector<Row> rows;
  int32_t p[5];
  while (_GetAllUserID(machine, &p[0], &p[1], &p[2], &p[3], &p[4]) != 0) {
    rows.push_back({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                    std::to_string(p[3]), std::to_string(p[4])});
  }
  return rows;
}

// Each listed user's name, one read a user after the list is in (the list
// is the library's until it is drained). Empty when no read succeeds: the
// terminal keeps no names, and the list gets no name column.
std::map<std::string, std::string> Names(int32_t machine, const std::vector<Row>& rows) {
  std::map<std::string, std::string> names;
  bool any = false;
  for (const Row& row : rows) {
    if (names.contains(row[0])) continue;
    BSTR name = nullptr;
    const bool read = _GetUserName1(machine, std::stoi(row[0]), &name) != 0;
    names[row[0]] = read ? tolvactl::TakeText(name) : std::string();
    any = any || read;
  }
  if (!any) names.clear();
  return names;
}

}  // namespace

TOLVACTL_COMMAND(users) {
  auto* command = app.add_subcommand("users", "list the enrolled users and their credentials");
  static UsersOptions options;
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->add_flag("--no-names", options.no_names,
                    "leave out the name column (one request a user fewer)");
  command->add_option("--out", options.out,
                      "write the list to FILE instead of standard output (-: standard output)");
  command->callback([&globals] {
    const tolvactl::Format format = tolvactl::ChosenFormat(options.csv, globals.json);
    tolvactl::Output output(options.out);  // before the read: a file that cannot be made
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    const bool any = Read(machine);

    const std::vector<Row> rows = any ? Drain(machine) : std::vector<Row>();
    const auto names =
        options.no_names ? std::map<std::string, std::string>() : Names(machine, rows);

    std::vector<std::string> columns{"enroll", "number", "backup", "privilege", "status"};
    if (!names.empty()) columns.emplace_back("name");
    tolvactl::RecordWriter writer(output.Stream(), format, columns, !names.empty(), "users",
                                  nlohmann::ordered_json::object());
    for (Row row : rows) {
      if (!names.empty()) row.push_back(names.at(row[0]));
      writer.Add(std::move(row));
    }
    writer.Finish();
    output.Close();
    if (!any) std::cerr << "tolvactl: no users: the terminal holds no enrolled users\n";
    if (output.ToFile()) {
      std::cerr << "tolvactl: " << writer.Count() << " entries written to " << output.Path()
                << '\n';
    }
  });
}
