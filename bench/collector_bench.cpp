// The collector's speed and memory, each beside what it costs without it,
// in the same run:
//   BM_StoreIntoSqlite     records stored through the store (batches of
//                          50,000, one transaction each) beside the same rows
//                          inserted by libsqlite3 directly with a prepared
//                          statement: records_per_s, raw_per_s, ratio
//   BM_StoreIntoPostgres   the same into PostgreSQL (COPY) beside libpq's own
//                          COPY of the rows into a plain table; needs
//                          TOLVA_TEST_POSTGRES (tests/collect/with_postgres.sh)
//   BM_PassVsReads         one pass over N terminals of 1,000 new records
//                          each into SQLite beside the same position reads
//                          with nothing stored: ratio; and the resident
//                          bytes the collection added once the terminals sit
//                          idle (idle_resident_bytes)
//   BM_PassVsReadsPostgres the same pass into PostgreSQL
//   BM_TolvadResident      tolvad's own resident bytes, collecting the N
//                          terminals every second, once they sit idle
// N is 1,000 (20 in the short form CI runs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "collect/collect_pass.h"
#include "collect/log_read.h"
#include "collect/terminal_link.h"
#include "store/store.h"

namespace {

using Clock = std::chrono::steady_clock;
using tolva_collect::LogKind;
using tolva_collect::LogRecord;

int64_t StoredRecords() { return bench::ShortRun() ? 100000 : 1000000; }
int Terminals() { return bench::ShortRun() ? 20 : 1000; }

std::vector<LogRecord> Rows(int64_t count) {
  std::vector<LogRecord> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    rows.push_back({{1, 1000 + i % 5000, 1, i % 16}, "2024-03-01 08:00:00"});
  }
  return rows;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

std::filesystem::path Scratch(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tolva-collector-bench-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(path);
  return path;
}

// The store: batches of 50,000 as a pass commits them.
double StoreThrough(tolva_collect::Store& store, const std::vector<LogRecord>& rows) {
  const auto start = Clock::now();
  constexpr size_t kBatch = 50000;
  for (size_t first = 0; first < rows.size(); first += kBatch) {
    const size_t end = std::min(rows.size(), first + kBatch);
    store.Commit("t", LogKind::General, 1, static_cast<int64_t>(first + 1),
                 std::vector<LogRecord>(rows.begin() + static_cast<long>(first),
                                        rows.begin() + static_cast<long>(end)));
  }
  return Seconds(Clock::now() - start);
}

double RawSqlite(const std::filesystem::path& file, const std::vector<LogRecord>& rows) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE r (terminal "
               "TEXT, epoch INTEGER, position INTEGER, terminal_number INTEGER, enroll INTEGER, "
               "enroll_terminal INTEGER, verify_mode INTEGER, time TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  const auto start = Clock::now();
  constexpr size_t kBatch = 50000;
  for (size_t first = 0; first < rows.size(); first += kBatch) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (size_t i = first; i < std::min(rows.size(), first + kBatch); ++i) {
      sqlite3_bind_text(insert, 1, "t", 1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, 1);
      sqlite3_bind_int64(insert, 3, static_cast<int64_t>(i + 1));
      for (int v = 0; v < 4; ++v)
        sqlite3_bind_int64(insert, 4 + v, rows[i].values[static_cast<size_t>(v)]);
      sqlite3_bind_text(insert, 8, rows[i].time.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  const double seconds = Seconds(Clock::now() - start);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

void Report(benchmark::State& state, int64_t rows, double stored, double raw) {
  state.counters["records_per_s"] = static_cast<double>(rows) / stored;
  state.counters["raw_per_s"] = static_cast<double>(rows) / raw;
  state.counters["ratio"] = stored / raw;
}

void BM_StoreIntoSqlite(benchmark::State& state) {
  const std::vector<LogRecord> rows = Rows(StoredRecords());
  for (auto _ : state) {
    const auto folder = Scratch("sqlite");
    double stored = 0;
    {
      const auto store = tolva_collect::OpenStore("sqlite:" + (folder / "store.sqlite").string());
      stored = StoreThrough(*store, rows);
    }
    const double raw = RawSqlite(folder / "raw.sqlite", rows);
    std::filesystem::remove_all(folder);
    Report(state, static_cast<int64_t>(rows.size()), stored, raw);
  }
}
BENCHMARK(BM_StoreIntoSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

double RawPostgres(const std::string& url, const std::vector<LogRecord>& rows) {
  PGconn* conn = PQconnectdb(url.c_str());
  PQclear(PQexec(conn,
                 "DROP TABLE IF EXISTS r; CREATE TABLE r (terminal TEXT, epoch BIGINT, "
                 "position BIGINT, terminal_number BIGINT, enroll BIGINT, enroll_terminal "
                 "BIGINT, verify_mode BIGINT, raw_time TEXT)"));
  const auto start = Clock::now();
  PQclear(PQexec(conn, "COPY r FROM STDIN"));
  std::string data;
  for (size_t i = 0; i < rows.size(); ++i) {
    data += "t\t1\t" + std::to_string(i + 1);
    for (const int64_t value : rows[i].values) data += '\t' + std::to_string(value);
    data += '\t' + rows[i].time + '\n';
    if (data.size() > (1 << 20)) {
      PQputCopyData(conn, data.data(), static_cast<int>(data.size()));
      data.clear();
    }
  }
  PQputCopyData(conn, data.data(), static_cast<int>(data.size()));
  PQputCopyEnd(conn, nullptr);
  while (PGresult* result = PQgetResult(conn)) PQclear(result);
  const double seconds = Seconds(Clock::now() - start);
  PQfinish(conn);
  return seconds;
}

void BM_StoreIntoPostgres(benchmark::State& state) {
  const char* url = std::getenv("TOLVA_TEST_POSTGRES");
  if (url == nullptr) {
    state.SkipWithError("no PostgreSQL: run under tests/collect/with_postgres.sh");
    return;
  }
  const std::vector<LogRecord> rows = Rows(StoredRecords());
  for (auto _ : state) {
    PGconn* conn = PQconnectdb(url);
    PQclear(PQexec(conn, "DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    PQfinish(conn);
    double stored = 0;
    {
      const auto store = tolva_collect::OpenStore(url);
      stored = StoreThrough(*store, rows);
    }
    const double raw = RawPostgres(url, rows);
    Report(state, static_cast<int64_t>(rows.size()), stored, raw);
  }
}
BENCHMARK(BM_StoreIntoPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One pass over the fleet into the store `open` gives, beside the same
// reads with nothing stored.
// Simulators of 100 terminals each (so that no process holds too many), n
// terminals in all, each with 1,000 records in its general log.
struct Fleet {
  std::vector<std::unique_ptr<tolvasim::SimProcess>> sims;
  tolva_collect::Terminals terminals;
};
Fleet LaunchFleet(int n) {
  const std::string state_file = bench::LogStateFile(1000);
  Fleet fleet;
  for (int first = 0; first < n; first += 100) {
    std::vector<std::string> terminals(static_cast<size_t>(std::min(100, n - first)),
                                       "--type 3 --version 0x312 --state " + state_file);
    fleet.sims.push_back(bench::LaunchTerminals(terminals));
    for (const auto& ready : fleet.sims.back()->Ready()) {
      tolva_terminals::NamedTerminal terminal;
      terminal.tcp = "127.0.0.1:" + std::to_string(ready.port);
      terminal.machine = static_cast<int32_t>(fleet.terminals.size() + 1);
      fleet.terminals.emplace_back("t" + std::to_string(fleet.terminals.size() + 1), terminal);
    }
  }
  return fleet;
}

template <typename OpenFresh>
void PassVsReads(benchmark::State& state, OpenFresh open) {
  const Fleet launched = LaunchFleet(Terminals());
  const tolva_collect::Terminals& fleet = launched.terminals;
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    // The same reads with nothing stored: each terminal connected, its log
    // read by position, four at a time as the pass does.
    const auto reads_start = Clock::now();
    std::atomic<size_t> next{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
      readers.emplace_back([&] {
        for (size_t i = next++; i < fleet.size(); i = next++) {
          const auto link =
              tolva_collect::TerminalLink::Open(fleet[i].second, *fleet[i].second.machine);
          benchmark::DoNotOptimize(
              tolva_collect::ReadLogRange(link->Machine(), LogKind::General, 1, 50000));
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    const double reads = Seconds(Clock::now() - reads_start);

    const auto store = open();
    const auto pass_start = Clock::now();
    const auto outcomes = tolva_collect::CollectPass(*store, fleet, {LogKind::General}, 4, stop);
    const double pass = Seconds(Clock::now() - pass_start);
    for (const auto& outcome : outcomes) {
      if (!outcome.collected) state.SkipWithError(outcome.cause.c_str());
    }
    // The terminals idle: a pass with nothing new, and what it left resident.
    const long before = bench::ResidentBytes();
    tolva_collect::CollectPass(*store, fleet, {LogKind::General}, 4, stop);
    state.counters["idle_resident_bytes"] = static_cast<double>(bench::ResidentBytes() - before);
    state.counters["resident_bytes"] = static_cast<double>(bench::ResidentBytes());
    state.counters["pass_s"] = pass;
    state.counters["reads_s"] = reads;
    state.counters["ratio"] = pass / reads;
  }
}

void BM_PassVsReads(benchmark::State& state) {
  const auto folder = Scratch("pass");
  PassVsReads(state, [&] {
    std::filesystem::remove_all(folder);
    return tolva_collect::OpenStore("sqlite:" + (folder / "pass.sqlite").string());
  });
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PassVsReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PassVsReadsPostgres(benchmark::State& state) {
  const char* url = std::getenv("TOLVA_TEST_POSTGRES");
  if (url == nullptr) {
    state.SkipWithError("no PostgreSQL: run under tests/collect/with_postgres.sh");
    return;
  }
  PassVsReads(state, [&] {
    PGconn* conn = PQconnectdb(url);
    PQclear(PQexec(conn, "DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    PQfinish(conn);
    return tolva_collect::OpenStore(url);
  });
}
BENCHMARK(BM_PassVsReadsPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// tolvad itself, as a service collecting the fleet every second into
// SQLite: its resident bytes once it has stored every record and gone
// through two more passes with nothing new (tolvad_resident_bytes).
void BM_TolvadResident(benchmark::State& state) {
  const Fleet fleet = LaunchFleet(Terminals());
  const auto folder = Scratch("tolvad");
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
      std::ofstream terminals(folder / "terminals.toml");
      for (const auto& [name, terminal] : fleet.terminals) {
        terminals << "[" << name << "]\ntcp = \"" << *terminal.tcp
                  << "\"\nmachine = " << *terminal.machine << "\n";
      }
      std::ofstream(folder / "tolvad.toml")
          << "database = \"sqlite:" << (folder / "punches.sqlite").string()
          << "\"\nterminals = \"terminals.toml\"\ninterval = 1\n";
    }
    const std::string tolvad =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tolvad").string();
    const std::string config = (folder / "tolvad.toml").string();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(tolvad.c_str(), tolvad.c_str(), "--config", config.c_str(), nullptr);
      _exit(127);
    }
    // Three passes' runs: the first stores everything, two find nothing new.
    const auto wanted = static_cast<int64_t>(3 * fleet.terminals.size());
    int64_t runs = 0;
    const std::string database = (folder / "punches.sqlite").string();
    for (int i = 0; i < 6000 && runs < wanted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM collection_runs", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
          runs = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
      }
      sqlite3_close(db);
    }
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (runs < wanted) state.SkipWithError("tolvad did not make three passes in 300 s");
    state.counters["tolvad_resident_bytes"] = static_cast<double>(resident * sysconf(_SC_PAGESIZE));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TolvadResident)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
