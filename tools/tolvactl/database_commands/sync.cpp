// tolvactl sync [--db URL] [-t NAME | --group G | --all-terminals] [--logs L]: one
// collection pass into the database, through the same code as tolvad
// (docs/tolvad.md), for cron and scripts.
#include <tolva_terminals.h>

#include <atomic>
#include <chrono>
#include <iostream>

#include "collect/collect_pass.h"
#include "command.h"
#include "config/service_config.h"
#include "failure.h"
#include "named_terminal.h"
#include "store/store.h"

namespace {

struct SyncOptions {
  std::string database;
  bool all = false;
  std::vector<std::string> groups;
  std::string logs = "general";
};

std::vector<tolva_collect::LogKind> LogsOf(const std::string& words) {
  using tolva_collect::LogKind;
  if (words == "super") return {LogKind::Super};
  if (words == "both") return {LogKind::General, LogKind::Super};
  return {LogKind::General};
}

}  // namespace

TOLVACTL_COMMAND(sync) {
  static SyncOptions options;
  auto* command = app.add_subcommand(
      "sync", "store the named terminals' new log records in the database (as tolvad does)");
  command->add_option("--db", options.database,
                      "the database, sqlite:PATH or postgresql://... (default: tolvad's)");
  command->add_flag("--all-terminals", options.all,
                    "every terminal of the file of terminals (else the one -t names)");
  command->add_option("--group", options.groups,
                      "the terminals of the file of terminals in this group (groups = [...]); "
                      "may be given again");
  command->add_option("--logs", options.logs, "the logs to store")
      ->check(CLI::IsMember({"general", "super", "both"}));
  command->callback([&globals] {
    const std::string& name = globals.target.terminal;
    const int choices = int{options.all} + int{!name.empty()} + int{!options.groups.empty()};
    if (choices != 1 || globals.target.NamesLink() || globals.target.sim) {
      throw tolvactl::UsageError(
          "sync stores terminals of the file of terminals: name one with -t NAME, a group with "
          "--group G, or --all-terminals");
    }
    tolva_collect::Terminals terminals;
    if (name.empty()) {
      try {
        const auto file = tolvactl::TerminalsFile();
        terminals = tolva_terminals::ReadTerminals(file);
        if (!options.groups.empty()) {
          terminals = tolva_terminals::InGroups(file, terminals, options.groups);
        }
      } catch (const tolva_terminals::TerminalsError& error) {
        throw tolvactl::UsageError(error.what());
      }
    } else {
      terminals.emplace_back(name, tolvactl::LookUpTerminal(name));
    }
    const std::string url =
        options.database.empty() ? tolva_collect::DefaultDatabaseUrl() : options.database;
    std::unique_ptr<tolva_collect::Store> store;
    try {
      store = tolva_collect::OpenStore(url);
    } catch (const tolva_collect::StoreError& error) {
      throw tolvactl::Failure(error.what());
    }
    // A collector of its own among tolvad's: it leaves the terminals other
    // collectors hold to them, and gives up its leases when it is done.
    store->UseLeases(tolva_collect::DefaultCollectorName(), std::chrono::seconds(60));
    // tolvad publishes this database's records: what this pass stores goes
    // to the outbox too, for tolvad to send.
    try {
      if (store->Publishing()) store->UseOutbox(tolva_collect::DefaultCollectorName());
    } catch (const tolva_collect::StoreError& error) {
      throw tolvactl::Failure(error.what());
    }
    const std::atomic<bool> stop{false};
    const auto outcomes =
        tolva_collect::CollectPass(*store, terminals, LogsOf(options.logs), 4, stop);
    for (const auto& entry : terminals) {
      try {
        store->ReleaseLease(entry.first);
      } catch (const std::exception&) {
        break;  // the database went: the leases run out by themselves
      }
    }
    std::string not_collected;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& outcome : outcomes) {
      if (outcome.leased_elsewhere) {
        if (!globals.json) std::cout << outcome.terminal << ": collected by another collector\n";
        continue;
      }
      if (!outcome.collected) {
        not_collected +=
            (not_collected.empty() ? "" : "; ") + outcome.terminal + ": " + outcome.cause;
      }
      list.push_back({{"terminal", outcome.terminal},
                      {"collected", outcome.collected},
                      {"stored", outcome.stored}});
      if (!globals.json) {
        std::cout << outcome.terminal << ": "
                  << (outcome.collected ? "stored " + std::to_string(outcome.stored) + " records"
                                        : "not collected: " + outcome.cause)
                  << "\n";
      }
    }
    if (!not_collected.empty()) throw tolvactl::Failure("not collected: " + not_collected);
    if (globals.json) {
      std::cout << nlohmann::ordered_json{{"database", url}, {"terminals", list}}.dump(2) << "\n";
    }
  });
}
