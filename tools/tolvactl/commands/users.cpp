// tolvactl users [--csv] [--out FILE]: the list of enrolled credentials as an
// aligned table, CSV or JSON, with a progress bar while a large list arrives.
#include <iostream>

#include "admin_call.h"
#include "command.h"
#include "last_error.h"
#include "progress.h"
#include "record_output.h"

namespace {

struct UsersOptions {
  bool csv = false;
  std::string out;
};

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

void Drain(int32_t machine, tolvactl::RecordWriter& writer) {
  int32_t p[5];
  while (_GetAllUserID(machine, &p[0], &p[1], &p[2], &p[3], &p[4]) != 0) {
    writer.Add({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                std::to_string(p[3]), std::to_string(p[4])});
  }
}

}  // namespace

TOLVACTL_COMMAND(users) {
  auto* command = app.add_subcommand("users", "list the enrolled users and their credentials");
  static UsersOptions options;
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->add_option("--out", options.out,
                      "write the list to FILE instead of standard output (-: standard output)");
  command->callback([&globals] {
    const tolvactl::Format format = tolvactl::ChosenFormat(options.csv, globals.json);
    const auto connection =
        tolvactl::Connection::Open(globals.target, tolvactl::Effect::kReadsOnly);
    const int32_t machine = connection->Machine();
    const bool any = Read(machine);

    tolvactl::Output output(options.out);
    tolvactl::RecordWriter writer(output.Stream(), format,
                                  {"enroll", "number", "backup", "privilege", "status"}, false,
                                  "users", nlohmann::ordered_json::object());
    if (any) Drain(machine, writer);
    writer.Finish();
    output.Close();
    if (!any) std::cerr << "tolvactl: no users: the terminal holds no enrolled users\n";
    if (output.ToFile()) {
      std::cerr << "tolvactl: " << writer.Count() << " entries written to " << output.Path()
                << '\n';
    }
  });
}
