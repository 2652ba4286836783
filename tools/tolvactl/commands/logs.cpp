// tolvactl logs general|super [--new | --all | --from A B] [--csv] [--out FILE]:
// downloads a log and prints its records as an aligned table, CSV or JSON,
// with a progress bar on standard error while a large log arrives.
#include <tvlink.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "admin_call.h"
#include "command.h"
#include "last_error.h"

#ifdef _WIN32
#include <io.h>
#define TOLVACTL_ISATTY(fd) _isatty(fd)
#define TOLVACTL_FILENO(file) _fileno(file)
#else
#include <unistd.h>
#define TOLVACTL_ISATTY(fd) isatty(fd)
#define TOLVACTL_FILENO(file) fileno(file)
#endif

namespace {

enum class Log { General, Super };
enum class Selection { Default, New, All, From };

struct LogOptions {
  std::string log;
  bool new_only = false, all = false, csv = false;
  std::vector<int32_t> from;
  std::string out;
};

// One log's columns, and how each record turns into their values.
struct Columns {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

std::string TimeText(const int32_t* t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4],
                t[5]);
  return text;
}

// Hands out every record the read left, decoded.
Columns Drain(Log log, int32_t machine) {
  Columns columns;
  if (log == Log::General) {
    columns.names = {"terminal", "enroll", "enroll_terminal", "verify_mode", "time"};
    int32_t p[10];
    while (_GetGeneralLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                              &p[8], &p[9]) != 0) {
      columns.rows.push_back({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                              std::to_string(p[3]), TimeText(p + 4)});
    }
  } else {
    columns.names = {"terminal",        "manager",      "manager_terminal", "target",
                     "target_terminal", "manipulation", "backup",           "time"};
    int32_t p[13];
    while (_GetSuperLogData(machine, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8],
                            &p[9], &p[10], &p[11], &p[12]) != 0) {
      columns.rows.push_back({std::to_string(p[0]), std::to_string(p[1]), std::to_string(p[2]),
                              std::to_string(p[3]), std::to_string(p[4]), std::to_string(p[5]),
                              std::to_string(p[6]), TimeText(p + 7)});
    }
  }
  return columns;
}

void PrintTable(std::ostream& out, const Columns& columns) {
  std::vector<size_t> widths;
  for (const std::string& name : columns.names) widths.push_back(name.size());
  for (const auto& row : columns.rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i != 0) text += "  ";
      // Numbers right-aligned, the time (last column) left-aligned.
      const std::string pad(widths[i] - cells[i].size(), ' ');
      text += i + 1 == cells.size() ? cells[i] + pad : pad + cells[i];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  line(columns.names);
  for (const auto& row : columns.rows) line(row);
}

void PrintCsv(std::ostream& out, const Columns& columns) {
  auto line = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << cells[i];
    out << '\n';
  };
  line(columns.names);
  for (const auto& row : columns.rows) line(row);
}

void PrintJson(std::ostream& out, Log log, const Columns& columns) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const auto& row : columns.rows) {
    nlohmann::ordered_json record;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i + 1 == row.size()) {
        record[columns.names[i]] = row[i];
      } else {
        record[columns.names[i]] = std::stoll(row[i]);
      }
    }
    records.push_back(std::move(record));
  }
  nlohmann::ordered_json document{{"log", log == Log::General ? "general" : "super"},
                                  {"count", columns.rows.size()},
                                  {"records", std::move(records)}};
  out << document.dump(2) << '\n';
}

// A bar on standard error fed by the transport's trace hook: the block
// bytes received so far and how fast they come. The hook runs on the thread
// doing the I/O, which here is ours.
class Progress {
 public:
  Progress() : start_(std::chrono::steady_clock::now()) {
    active_ = TOLVACTL_ISATTY(TOLVACTL_FILENO(stderr)) != 0;
    if (!active_) return;
    active_ =
        _SetTranseiveCallback(reinterpret_cast<intptr_t>(&Progress::OnFrame),
                              reinterpret_cast<intptr_t>(this), TVLINK_TRACE_RECEIVED, 0) != 0;
  }
  ~Progress() {
    if (!active_) return;
    _SetTranseiveCallback(0, 0, 0, 0);
    if (drawn_) std::fputs("\r\033[K", stderr);
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

 private:
  static void OnFrame(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes) {
    auto* self = reinterpret_cast<Progress*>(context);
    if (direction != TVLINK_TRACE_DIRECTION_RECEIVED || kind != TVLINK_FRAME_BLOCK) return;
    self->bytes_ += bytes;
    self->Draw();
  }

  void Draw() {
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double megabytes = static_cast<double>(bytes_) / 1e6;
    // The bar fills one cell per 250 KB and wraps: the total is the
    // terminal's to know until the read ends.
    constexpr int kCells = 32;
    const int filled = static_cast<int>(bytes_ / 250'000 % (kCells + 1));
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kCells, '.');
    std::fprintf(stderr, "\rreceiving [%s] %7.2f MB  %6.2f MB/s", bar.c_str(), megabytes,
                 seconds > 0 ? megabytes / seconds : 0.0);
    std::fflush(stderr);
  }

  bool active_ = false;
  bool drawn_ = false;
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

// Runs the read the flags ask for; true when records arrived, false (with
// the library's reason) when the terminal had none to give.
bool Read(Log log, Selection selection, const std::vector<int32_t>& from, int32_t machine,
          std::string* nothing_reason) {
  int32_t result = 0;
  {
    Progress progress;
    const bool general = log == Log::General;
    switch (selection) {
      case Selection::New:
        result = general ? _ReadGeneralLogData(machine, 1) : _ReadSuperLogData(machine, 1);
        break;
      case Selection::All:
      case Selection::Default:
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
  auto* fresh = command->add_flag("--new", options.new_only,
                                  "only records not read before (the default for general)");
  auto* all = command->add_flag("--all", options.all, "every record (the default for super)");
  auto* from = command
                   ->add_option("--from", options.from,
                                "A B: the records from number A to B (1-based; B 0: to the end)")
                   ->expected(2);
  fresh->excludes(all)->excludes(from);
  all->excludes(from);
  command->add_flag("--csv", options.csv, "comma-separated values instead of a table");
  command->add_option("--out", options.out, "write the records to FILE instead of standard output");
  command->callback([&globals] {
    const Log log = options.log == "general" ? Log::General : Log::Super;
    Selection selection = Selection::Default;
    if (options.new_only) selection = Selection::New;
    if (options.all) selection = Selection::All;
    if (!options.from.empty()) selection = Selection::From;
    if (selection == Selection::Default && log == Log::General) selection = Selection::New;

    const auto connection = tolvactl::Connection::Open(globals.target);
    const int32_t machine = connection->Machine();
    std::string reason;
    const bool any = Read(log, selection, options.from, machine, &reason);
    const Columns columns = any ? Drain(log, machine) : Columns{};

    std::ofstream file;
    if (!options.out.empty()) {
      file.open(options.out, std::ios::trunc);
      if (!file) throw tolvactl::Failure("cannot write " + options.out);
    }
    std::ostream& out = options.out.empty() ? std::cout : file;
    if (!any) {
      tolvactl::Report report;
      report.Add("count", 0);
      report.Add("reason", reason);
      report.Print(out, globals.json);
    } else if (globals.json) {
      PrintJson(out, log, columns);
    } else if (options.csv) {
      PrintCsv(out, columns);
    } else {
      PrintTable(out, columns);
    }
    if (!options.out.empty()) {
      if (!file.flush()) throw tolvactl::Failure("cannot write " + options.out);
      std::cerr << columns.rows.size() << " records written to " << options.out << '\n';
    }
  });
}
