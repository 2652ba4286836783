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
//
// Every key may be left out; relative paths are taken from the
// configuration file's folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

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
};

// The collector's name when the configuration gives none: host:pid.
std::string DefaultCollectorName();

// sqlite: a file in the user's data folder ($XDG_DATA_HOME/tolva, or
// ~/.local/share/tolva; %LOCALAPPDATA%\tolva on Windows).
std::string DefaultDatabaseUrl();

// The defaults, with what the file sets. Throws ConfigError naming the file,
// the line and what the key takes.
ServiceConfig ReadServiceConfig(const std::filesystem::path& file);

}  // namespace tolva_collect
