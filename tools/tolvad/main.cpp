// tolvad: collects every terminal's attendance and management logs into a
// database, each record exactly once (docs/tolvad.md).
//
//   tolvad --config FILE           passes on the configured interval
//   tolvad --config FILE --once    one pass; 0 when every terminal was collected
//   tolvad --check-config FILE     validates the configuration and its
//                                  terminals without connecting
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "collect/terminal_link.h"
#include "config/service_config.h"
#include "service_loop.h"
#include "store/store.h"

namespace {

// At file scope because a signal handler receives only the signal's number and has no other way to
// reach the flags. RunOnce and RunService are given this same object.
tolvad::Signals signals;

// The handlers only store a flag: very little else is allowed inside a signal handler, so the work
// of stopping or reloading is left to the code that reads the flags.
extern "C" void OnStop(int) { signals.stop.store(true); }
extern "C" void OnReload(int) { signals.reload.store(true); }

// Reads the configuration and its terminals with the functions the service uses; what they throw
// reaches main, which prints it and exits with 2. Getting as far as the summary therefore means
// that both were accepted.
int CheckConfig(const std::string& file) {
  const tolva_collect::ServiceConfig config = tolva_collect::ReadServiceConfig(file);
  const auto terminals = tolva_collect::ConfiguredTerminals(config);
  std::cout << "configuration: " << file << "\ndatabase: " << config.database
            << "\nterminals: " << config.terminals.string() << " (" << terminals.size()
            << ")\ninterval: " << config.interval.count() << " s\nlogs:";
  for (const auto kind : config.logs) std::cout << " " << tolva_collect::TableOf(kind).name;
  std::cout << "\nconcurrency: " << config.concurrency << "\ncollector: " << config.collector
            << "\nlease: " << config.lease.count() << " s\n";
  // Optional settings get a line only when they are set, so a missing line means the setting is
  // off or empty.
  if (!config.groups.empty()) {
    std::cout << "groups:";
    for (const std::string& group : config.groups) std::cout << " " << group;
    std::cout << "\n";
  }
  if (config.move_read_marks) std::cout << "read marks: moved once stored\n";
  if (config.mqtt.Publishing()) {
    std::cout << "mqtt: " << config.mqtt.host << ":" << config.mqtt.port << " as "
              << config.mqtt.client_id << (config.mqtt.user.empty() ? "" : ", user ")
              << config.mqtt.user << "\n";
  }
  std::cout << "http: " << (config.http_listen.empty() ? "none" : config.http_listen)
            << (config.api_token.empty() ? " (no api_token: no changes taken)" : "") << "\n";
  if (!config.users_groups.empty()) {
    // The number is of the terminals that the groups resolve to, not of the groups.
    std::cout << "users kept in step: " << tolva_collect::UsersSyncedTerminals(config).size()
              << " terminals\n";
  }
  return 0;
}

}  // namespace

// Exit statuses: 0 for success, 1 for a failure while running or a pass that missed a terminal, 2
// for wrong usage or configuration.
int main(int argc, char** argv) {
  CLI::App app("tolvad: every terminal's log records into a database, each exactly once");
  std::string config_file, check_file;
  bool once = false;
  auto* config_option = app.add_option("--config", config_file, "the configuration file (TOML)");
  // Giving both options is a parse error, and so status 2.
  app.add_option("--check-config", check_file,
                 "validate this configuration and its terminals without connecting")
      ->excludes(config_option);
  app.add_flag("--once", once, "collect every terminal once and exit (1 when one was not)");
  app.set_version_flag("--version", std::string("tolvad ") + TOLVAD_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version are no errors; a usage error is status 2.
    return app.exit(error) == 0 ? 0 : 2;
  }
  try {
    // Comes before the signal handlers are installed, so an interrupt during a check ends the
    // process in the default way.
    if (!check_file.empty()) return CheckConfig(check_file);
    // --config is not marked as required, since --check-config stands without it; the case of
    // neither is caught here.
    if (config_file.empty()) {
      std::cerr << "tolvad: name a configuration with --config FILE (--help says more)\n";
      return 2;
    }
    const tolva_collect::ServiceConfig config = tolva_collect::ReadServiceConfig(config_file);
    // Installed once the configuration is read and before any collecting starts. From here on
    // SIGTERM and SIGINT no longer end the process by themselves but only set the stop flag.
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
#ifdef SIGHUP
    // Not every platform defines SIGHUP; without it, no signal sets the reload flag.
    std::signal(SIGHUP, OnReload);
#endif
    if (once) return tolvad::RunOnce(config, signals) ? 0 : 1;
    return tolvad::RunService(config, signals);
  } catch (const tolva_collect::ConfigError& error) {
    // These two handlers stand apart from the general one for their status: 2 tells a caller that
    // the configuration needs changing, 1 that the run itself failed.
    std::cerr << "tolvad: " << error.what() << "\n";
    return 2;
  } catch (const tolva_terminals::TerminalsError& error) {
    std::cerr << "tolvad: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "tolvad: " << error.what() << "\n";
    return 1;
  }
}
