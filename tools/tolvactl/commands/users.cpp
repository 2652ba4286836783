// tolvactl users [--csv] [--out FILE]: the list of enrolled credentials as an
// aligned table, CSV or JSON, with a progress bar while a large list arrives.
#include <fstream>
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "last_error.h"
#include "progress.h"
#include "table.h"

namespace {

struct UsersOptions {
  bool csv = false;
  std::string out;
};

// Reads the list; false (with the reason) when the terminal holds none.
bool Read(int32_t machine) {
  int32_t result = 0;
  {
    tolvactl::Progress progress;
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

tolvactl::Columns Drain(int32_t machine) {
  tolvactl::Columns columns;
  columns.names = {"enroll", "number", "backup", "privilege", "status"};
  columns.last_is_text = false;
  int32_t p[5];
  while (_GetAllUserID(machine, &p[0], &p[1], &p[2], &p[3], &p[4]) != 0) {
    columns.rows.push_back({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                            std::to_string(p[3]), std::to_string(p[4])});
  }
  return columns;
}

void PrintJson(std::ostream& out, const tolvactl::Columns& columns) {
  nlohmann::ordered_json users = nlohmann::ordered_json::array();
  for (const auto& row : columns.rows) {
    nlohmann::ordered_json user;
    for (size_t i = 0; i < row.size(); ++i) user[columns.names[i]] = std::stoll(row[i]);
    users.push_back(std::move(user));
  }
  nlohmann::ordered_json document{{"count", columns.rows.size()}, {"users", std::move(users)}};
  out << document.dump(2) << '\n';
}

}  // namespace

TOLVACTL_COMMAND(users) {
  auto* command = app.add_subcommand("users", "list the enrolled users and their credentials");
  static UsersOptions options;
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->add_option("--out", options.out, "write the list to FILE instead of standard output");
  command->callback([&globals] {
    const auto connection = tolvactl::Connection::Open(globals.target);
    const int32_t machine = connection->Machine();
    const bool any = Read(machine);
    const tolvactl::Columns columns = any ? Drain(machine) : tolvactl::Columns{};

    std::ofstream file;
    if (!options.out.empty()) {
      file.open(options.out, std::ios::trunc);
      if (!file) throw tolvactl::Failure("cannot write " + options.out);
    }
    std::ostream& out = options.out.empty() ? std::cout : file;
    if (!any) {
      tolvactl::Report report;
      report.Add("count", 0);
      report.Add("reason", "the terminal holds no enrolled users");
      report.Print(out, globals.json);
    } else if (globals.json) {
      PrintJson(out, columns);
    } else if (options.csv) {
      tolvactl::PrintCsv(out, columns);
    } else {
      tolvactl::PrintTable(out, columns);
    }
    if (!options.out.empty()) {
      if (!file.flush()) throw tolvactl::Failure("cannot write " + options.out);
      std::cerr << columns.rows.size() << " entries written to " << options.out << '\n';
    }
  });
}
