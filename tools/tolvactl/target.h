// Which terminal tolvactl talks to, and the connection to it. With no target
// named, a simulated terminal is started on a free loopback port (Linux only:
// the simulator is a native program).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "report.h"

namespace tolvactl {

struct TargetOptions {
  std::string tcp;        // HOST[:PORT]
  int32_t serial = -1;    // port number; 0 is the transport's default link
  std::string relay;      // HOST:PORT
  std::string device_id;  // hexadecimal, with --relay
  uint32_t key = 0;
  int32_t machine = 1;    // machine number for TCP and serial links
  std::string simulator;  // tolva-sim to start; default: beside tolvactl
  std::string sim_args;   // extra tolva-sim flags, split at spaces
  std::string line;       // the device line word for _SetMachineType, when given
  // Where the started tolva-sim writes pictures of the glyph names it holds;
  // empty: it writes none. Only a simulated terminal can: a named one refuses.
  std::string glyph_pictures;
};

void AddTargetOptions(CLI::App& app, TargetOptions& options);

// One open, identified connection; disconnects when destroyed.
class Connection {
 public:
  // Throws Failure when the link does not open or identification fails.
  static std::unique_ptr<Connection> Open(const TargetOptions& options);
  Connection(int32_t machine, int32_t open_result, nlohmann::ordered_json link)
      : machine_(machine), open_result_(open_result), link_(std::move(link)) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int32_t Machine() const { return machine_; }
  // Adds "link.kind", "link.address", ..., "machine" and "connect_result".
  void Describe(Report& report) const;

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
