// tolvactl users plan|sync|pull|changes: terminals' users kept in step with
// the users table of the collector's database (docs/tolvad.md), through
// the same code as tolvad.
//
//   users plan [-t NAME | --group G | --all-terminals] [--db URL]   what a sync would change
//   users sync (-t NAME | --group G | --all-terminals) [--db URL]   makes the terminals match
//   users pull -t NAME [--user N]... [--db URL]                     the terminal's users into the
//   table users changes [--db URL] [--limit N]                            what syncs changed,
//   newest first
#include <tolva_terminals.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <set>

#include "command.h"
#include "config/service_config.h"
#include "failure.h"
#include "named_terminal.h"
#include "store/store.h"
#include "users/user_pull.h"
#include "users/user_sync.h"
#include "whole_number.h"

namespace {

using nlohmann::ordered_json;

struct UsersTableOptions {
  std::string database;
  bool all = false;
  std::vector<std::string> groups;
  std::vector<int64_t> only;
  size_t limit = 50;
};

// The parent command's own callback (the terminal's credential list) runs
// after a subcommand's in CLI11: it is kept to run only when none was given.
struct ParentCallback : CLI::App {
  static std::function<void()>& Of(CLI::App& app) {
    return app.*(&ParentCallback::final_callback_);
  }
};

std::string DatabaseOf(const UsersTableOptions& options) {
  return options.database.empty() ? tolva_collect::DefaultDatabaseUrl() : options.database;
}

// The terminals -t, --group or --all-terminals name; every terminal of the
// file when none does and `default_all`.
tolva_collect::Terminals ChosenTerminals(const tolvactl::Globals& globals,
                                         const UsersTableOptions& options, bool default_all) {
  const std::string& name = globals.target.terminal;
  const int choices = int{options.all} + int{!name.empty()} + int{!options.groups.empty()};
  if (choices > 1 || (choices == 0 && !default_all) || globals.target.NamesLink() ||
      globals.target.sim) {
    throw tolvactl::UsageError(
        "users sync and plan act on terminals of the file of terminals: name one with -t NAME, "
        "a group with --group G, or --all-terminals");
  }
  if (!name.empty()) return {{name, tolvactl::LookUpTerminal(name)}};
  try {
    const auto file = tolvactl::TerminalsFile();
    auto terminals = tolva_terminals::ReadTerminals(file);
    if (!options.groups.empty()) {
      terminals = tolva_terminals::InGroups(file, terminals, options.groups);
    }
    return terminals;
  } catch (const tolva_terminals::TerminalsError& error) {
    throw tolvactl::UsageError(error.what());
  }
}

std::unique_ptr<tolva_collect::UserStore> OpenUsers(const std::string& url) {
  try {
    return tolva_collect::OpenUserStore(url, tolva_collect::DefaultCollectorName());
  } catch (const tolva_collect::StoreError& error) {
    throw tolvactl::Failure(error.what());
  }
}

ordered_json ChangeJson(const tolva_collect::UserChange& change) {
  ordered_json item;
  if (change.enroll_number) item["enroll_number"] = *change.enroll_number;
  item["change"] = change.change;
  item["what"] = change.what;
  item["outcome"] = change.outcome;
  if (!change.cause.empty()) item["cause"] = change.cause;
  return item;
}

// Prints each terminal's changes and notes; throws Failure naming the
// terminals a sync left out of step, or a plan could not read.
void PrintOutcomes(const std::vector<tolva_collect::TerminalUsersOutcome>& outcomes,
                   const std::string& url, bool as_json, bool dry_run) {
  ordered_json list = ordered_json::array();
  std::string failed;
  for (const auto& outcome : outcomes) {
    if (outcome.leased_elsewhere) {
      if (!as_json) std::cout << outcome.terminal << ": synced by another collector\n";
      continue;
    }
    if (dry_run ? !outcome.cause.empty() : !outcome.in_step) {
      failed += (failed.empty() ? "" : "; ") + outcome.terminal + ": " + outcome.cause;
    }
    ordered_json item{{"terminal", outcome.terminal}, {"in_step", outcome.in_step}};
    item["changes"] = ordered_json::array();
    for (const auto& change : outcome.changes) item["changes"].push_back(ChangeJson(change));
    item["notes"] = ordered_json::array();
    for (const auto& [enroll, note] : outcome.notes) {
      item["notes"].push_back({{"enroll_number", enroll}, {"note", note}});
    }
    if (!outcome.cause.empty()) item["cause"] = outcome.cause;
    list.push_back(std::move(item));
    if (as_json) continue;
    std::cout << outcome.terminal << ": ";
    if (!outcome.cause.empty() && outcome.changes.empty()) {
      std::cout << "not compared: " << outcome.cause << "\n";
    } else if (dry_run) {
      std::cout << (outcome.in_step ? "in step"
                                    : std::to_string(outcome.changes.size()) + " changes to make")
                << "\n";
    } else {
      std::cout << (outcome.in_step ? "in step" : "not in step: " + outcome.cause) << " ("
                << outcome.changes.size() << " changes sent)\n";
    }
    for (const auto& change : outcome.changes) {
      std::cout << "  " << tolva_collect::DescribeChange(change) << "\n";
    }
    for (const auto& [enroll, note] : outcome.notes) {
      std::cout << "  note: user " << enroll << ": " << note << "\n";
    }
  }
  if (as_json) {
    std::cout << ordered_json{{"database", url}, {"dry_run", dry_run}, {"terminals", list}}.dump(2)
              << "\n";
  }
  if (!failed.empty()) {
    throw tolvactl::Failure((dry_run ? "users not compared: " : "users not in step: ") + failed);
  }
}

void PlanOrSync(const tolvactl::Globals& globals, const UsersTableOptions& options, bool dry_run) {
  const auto terminals = ChosenTerminals(globals, options, dry_run);
  const std::string url = DatabaseOf(options);
  const auto users = OpenUsers(url);
  const std::atomic<bool> stop{false};
  if (dry_run) {
    PrintOutcomes(tolva_collect::SyncUsers(*users, nullptr, terminals, 4, stop, true), url,
                  globals.json, true);
    return;
  }
  // A collector of its own among tolvad's: terminals another holds are
  // left to it, and its leases go when it is done.
  std::unique_ptr<tolva_collect::Store> leases;
  try {
    leases = tolva_collect::OpenStore(url);
  } catch (const tolva_collect::StoreError& error) {
    throw tolvactl::Failure(error.what());
  }
  leases->UseLeases(tolva_collect::DefaultCollectorName(), std::chrono::seconds(60));
  const auto outcomes = tolva_collect::SyncUsers(*users, leases.get(), terminals, 4, stop, false);
  for (const auto& entry : terminals) {
    try {
      leases->ReleaseLease(entry.first);
    } catch (const std::exception&) {
      break;  // the database went: the leases run out by themselves
    }
  }
  PrintOutcomes(outcomes, url, globals.json, false);
}

void Pull(const tolvactl::Globals& globals, const UsersTableOptions& options) {
  const std::string& name = globals.target.terminal;
  if (name.empty() || globals.target.NamesLink() || globals.target.sim) {
    throw tolvactl::UsageError("users pull reads a terminal of the file of terminals: -t NAME");
  }
  const auto terminal = tolvactl::LookUpTerminal(name);
  const std::string url = DatabaseOf(options);
  const auto users = OpenUsers(url);
  tolva_collect::PullOutcome pulled;
  try {
    pulled = tolva_collect::PullUsers(*users, terminal,
                                      std::set<int64_t>(options.only.begin(), options.only.end()));
  } catch (const std::exception& error) {
    throw tolvactl::Failure("users not pulled from " + name + ": " + error.what());
  }
  tolvactl::Report report;
  report.Add("terminal", name);
  report.Add("users", pulled.users);
  report.Add("credentials", pulled.credentials);
  ordered_json skipped = ordered_json::array();
  for (const auto& [enroll, why] : pulled.skipped) {
    skipped.push_back({{"enroll_number", enroll}, {"reason", why}});
  }
  report.Add("skipped", globals.json ? skipped : ordered_json(skipped.size()));
  report.Print(std::cout, globals.json);
  if (globals.json) return;
  for (const auto& [enroll, why] : pulled.skipped) {
    std::cout << "  user " << enroll << ": " << why << "\n";
  }
}

void Changes(const tolvactl::Globals& globals, const UsersTableOptions& options) {
  const auto users = OpenUsers(DatabaseOf(options));
  const auto changes = users->Changes(options.limit);
  ordered_json list = ordered_json::array();
  for (const auto& change : changes) {
    if (!globals.json) {
      std::cout << change.happened << "  " << change.terminal << "  "
                << tolva_collect::DescribeChange(change) << "\n";
      continue;
    }
    ordered_json item = ChangeJson(change);
    item["terminal"] = change.terminal;
    item["happened"] = change.happened;
    item["holder"] = change.holder;
    list.push_back(std::move(item));
  }
  if (globals.json) std::cout << ordered_json{{"changes", list}}.dump(2) << "\n";
}

}  // namespace

TOLVACTL_COMMAND(users_table) {
  static UsersTableOptions options;
  CLI::App* users = app.get_subcommand("users");
  const std::function<void()> list = ParentCallback::Of(*users);
  users->callback([users, list] {
    if (users->get_subcommands().empty() && list) list();
  });
  const auto database = [](CLI::App* command) {
    command->add_option("--db", options.database,
                        "the database, sqlite:PATH or postgresql://... (default: tolvad's)");
  };
  const auto choice = [](CLI::App* command) {
    command->add_flag("--all-terminals", options.all, "every terminal of the file of terminals");
    command->add_option("--group", options.groups,
                        "the terminals of this group (groups = [...]); may be given again");
  };

  auto* plan = users->add_subcommand(
      "plan", "print what a sync would change on each terminal; sends nothing");
  database(plan);
  choice(plan);
  plan->callback([&globals] { PlanOrSync(globals, options, true); });

  auto* sync = users->add_subcommand(
      "sync", "make the terminals' users match the users table of the database");
  database(sync);
  choice(sync);
  sync->callback([&globals] { PlanOrSync(globals, options, false); });

  auto* pull = users->add_subcommand(
      "pull", "copy the terminal's users, credentials and templates into the users table");
  database(pull);
  tolvactl::EnrollNumberOption(
      pull->add_option("--user", options.only, "only this enroll number; may be given again"));
  pull->callback([&globals] { Pull(globals, options); });

  auto* changes =
      users->add_subcommand("changes", "list what syncs changed or failed to, newest first");
  database(changes);
  tolvactl::WholeNumber(
      changes->add_option("--limit", options.limit, "at most this many (default 50)"), 1,
      INT32_MAX);
  changes->callback([&globals] { Changes(globals, options); });
}
