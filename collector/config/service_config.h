// tolvad's configuration, a TOML file:
//
//   database = "sqlite:/var/lib/tolvad/punches.sqlite"  # or postgresql://...
//   terminals = "/etc/tolva/terminals.toml"   # the file of terminals
//   interval = 60                              # seconds from pass to pass
//   logs = "general"                           # "general", "super" or "both"
//   concurrency = 4                            # terminals collected at once
//   collector = "collector-a"                  # this collector's name among several
//   lease = 180                                # seconds a terminal's lease lasts
//   events_port = 4370                         # pushed events into the database (UDP)
//   events_sender = "192.168.1.20"             # from this address only
//   groups = ["warehouse"]                     # only the terminals of these groups
//   move_read_marks = false                    # mark the records read on the terminal
//   mqtt = "mqtt://127.0.0.1:1883"             # records and events published (mqtt_config.h)
//   http_listen = "127.0.0.1:8080"             # the HTTP API ("": none)
//   api_token_file = "/etc/tolva/api-token"    # what changing requests must carry
//   users_groups = ["staff-doors"]             # terminals kept in step with the users table
//
// Every key may be left out; relative paths are taken from the
// configuration file's folder.
#pragma once

#include <tolva_terminals.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/mqtt_config.h"
#include "store/log_record.h"

namespace tolva_collect {

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ServiceConfig {
  std::string database;
  std::filesystem::path terminals;
  std::chrono::seconds interval{60};
  std::vector<LogKind> logs{LogKind::General};
  int concurrency = 4;
  // Several collectors sharing one PostgreSQL database: each terminal is
  // leased to one at a time (docs/tolvad.md). The name defaults to
  // host:pid, the lease to three intervals (30 s at the least).
  std::string collector;
  std::chrono::seconds lease{0};
  // Pushed events captured on this UDP port into the events table while the
  // service runs; 0: none. events_sender: the one sender taken (host byte
  // order), 0 for any.
  uint16_t events_port = 0;
  uint32_t events_sender = 0;
  // Only the terminals of these groups (the file of terminals' `groups`);
  // empty: every terminal of the file.
  std::vector<std::string> groups;
  // The terminals' own read marks moved once a log's records are stored
  // (for other programs that read "new" records); left alone by default.
  bool move_read_marks = false;
  // Every record stored and every event published to this broker, through
  // the outbox (docs/tolvad.md); the client id defaults to the collector's
  // name.
  MqttConfig mqtt;
  // The HTTP API and metrics (docs/tolvad.md): where it listens, HOST:PORT
  // (port 0: a free one); empty: no API. Changing requests must carry
  // api_token, from api_token or the file api_token_file names; with none,
  // the API takes no change.
  std::string http_listen = "127.0.0.1:8080";
  std::string api_token;
  // The terminals of these groups are made to hold the users table's users
  // once per pass, after collection; empty: none.
  std::vector<std::string> users_groups;
};

// The collector's name when the configuration gives none: host:pid.
std::string DefaultCollectorName();

// sqlite: a file in the user's data folder ($XDG_DATA_HOME/tolva, or
// ~/.local/share/tolva; %LOCALAPPDATA%\tolva on Windows).
std::string DefaultDatabaseUrl();

// The defaults, with what the file sets. Throws ConfigError naming the file,
// the line and what the key takes.
ServiceConfig ReadServiceConfig(const std::filesystem::path& file);

// The terminals the configuration collects: those of its file of
// terminals, in its groups when it names any. Throws
// tolva_terminals::TerminalsError.
std::vector<std::pair<std::string, tolva_terminals::NamedTerminal>> ConfiguredTerminals(
    const ServiceConfig& config);

// The terminals kept in step with the users table: those of the file of
// terminals in users_groups (none when it is empty). Throws
// tolva_terminals::TerminalsError.
std::vector<std::pair<std::string, tolva_terminals::NamedTerminal>> UsersSyncedTerminals(
    const ServiceConfig& config);

}  // namespace tolva_collect
