// Which terminal tolvactl talks to, and the connection to it. A terminal is
// named by a link flag (--tcp, --serial, --relay), by name from the file of
// terminals (-t NAME, or TOLVA_TERMINAL), or as a simulated one (--sim);
// -t GROUP and --all-terminals name a fleet (fleet.h).
// With none of these, a simulated terminal is started on a free loopback
// port and announced on standard error; commands that change a terminal
// refuse it unless --sim says so. The simulator is tolva-sim (tolva-sim.exe
// on Windows) beside tolvactl.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "report.h"

namespace tolvactl {

struct TargetOptions {
  std::optional<std::string> tcp;    // HOST[:PORT]
  std::optional<int32_t> serial;     // port number; 0 is the transport's default link
  std::string serial_path;           // the serial device, for port 1 or --serial's
  std::optional<uint32_t> baud;      // serial line rate
  std::optional<std::string> relay;  // HOST:PORT
  std::string device_id;             // hexadecimal, with --relay
  std::optional<uint32_t> key;       // --key; else TOLVA_KEY, else the named terminal's
  std::optional<int32_t> machine;    // machine number for TCP and serial links (default 1)
  std::string terminal;              // -t NAME (or GROUP); else TOLVA_TERMINAL
  bool all_terminals = false;        // --all-terminals: every terminal of the file
  bool sim = false;                  // --sim: a simulated terminal, on purpose
  std::string simulator;             // tolva-sim to start; default: beside tolvactl
  std::string sim_args;              // extra tolva-sim flags, split at spaces
  std::string line;                  // the device line word for _SetMachineType, when given
  // Where the started tolva-sim writes pictures of the glyph names it holds;
  // empty: it writes none. Only a simulated terminal can: a named one refuses.
  std::string glyph_pictures;
  // The one terminal of a fleet a child tolvactl runs for (fleet_runner.h);
  // it wins over -t GROUP and --all-terminals, which the child still sees.
  std::string fleet_member;

  // True when a link flag names a terminal (not a name, not the simulator).
  bool NamesLink() const { return tcp || serial || !serial_path.empty() || relay; }
};

void AddTargetOptions(CLI::App& app, TargetOptions& options);

// What a command does to the terminal: one that changes it refuses the
// simulated terminal tolvactl falls back on when none is named.
enum class Effect { kReadsOnly, kChanges };

// One open, identified connection; disconnects when destroyed.
class Connection {
 public:
  // Throws UsageError when the target is wrong or missing for the effect,
  // Failure when the link does not open or identification fails.
  static std::unique_ptr<Connection> Open(const TargetOptions& options, Effect effect);
  Connection(int32_t machine, int32_t open_result, nlohmann::ordered_json link)
      : machine_(machine), open_result_(open_result), link_(std::move(link)) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int32_t Machine() const { return machine_; }
  // Adds "link.kind", "link.address", ..., "machine" and "connect_result".
  void Describe(Report& report) const;
  // The terminal in words for a question to the user: "the family-3
  // terminal at 127.0.0.1:40123 (simulated)".
  std::string Words() const;

  // What must outlive the library's connection (a simulator we started); it
  // is released after the disconnect.
  std::shared_ptr<void> keep_alive;

 private:
  int32_t machine_;
  int32_t open_result_;
  nlohmann::ordered_json link_;
};

// The default TCP port of a terminal when --tcp names only a host.
inline constexpr uint16_t kDefaultTerminalPort = 5005;

}  // namespace tolvactl
