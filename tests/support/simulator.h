// Simulated terminals for the tests that talk to one: the native tolva-sim
// started as a child process (on Linux, and from the Windows build under
// wine), its state read and replaced through request files, its serial
// ports, and files it can read.
#pragma once

#include <tolvasim/ready_line.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

using nlohmann::json;

// tolva-sim's command line for one terminal (docs/simulator.md), built up:
// Family(3, 0x312).With({"--key", "7"}).
class SimFlags {
 public:
  SimFlags() = default;
  SimFlags(std::initializer_list<std::string> words) : words_(words) {}
  SimFlags With(const std::vector<std::string>& more) const;
  const std::vector<std::string>& Words() const { return words_; }

 private:
  std::vector<std::string> words_;
};

// "--type F --version V": a terminal of the family and version, on loopback
// TCP unless other link flags are added.
SimFlags Family(int family, uint32_t version = 0);

class SimChild;

// One simulated terminal in a tolva-sim process of its own; destroying it
// stops the process.
class Terminal {
 public:
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const tolvasim::ReadyLine& Ready() const { return ready_; }
  const std::string& Host() const { return ready_.host; }  // tcp and relay
  uint16_t Port() const { return ready_.port; }            // tcp; relay: the relay's
  const std::string& PtyPath() const { return ready_.path; }

  // The terminal's state as the simulator holds it now, in its state file's
  // format (docs/simulator.md). Throws std::runtime_error when none comes.
  json State();
  // Replaces the terminal's state between exchanges (state file format, as
  // State() gives it); its links stay open, its key and device id as started.
  void SetState(const json& state);

  // Stops the simulator and waits until it has ended (its links are closed,
  // its pty link removed); a non-zero exit status fails the test. Idempotent.
  void Stop();

 private:
  friend std::unique_ptr<Terminal> StartTerminal(const SimFlags&, const json&);
  Terminal() = default;

  std::string directory_;  // this terminal's files, as the simulator names them
  std::unique_ptr<SimChild> child_;
  tolvasim::ReadyLine ready_;
};

// Starts tolva-sim with the flags and the JSON state (state file format; a
// terminal without an identity section is family 3, version 0x312 unless
// the flags say otherwise) and waits for its ready line. Throws
// std::runtime_error when it does not become ready in time.
std::unique_ptr<Terminal> StartTerminal(const SimFlags& flags, const json& state = json::object());

// A file the simulator can read (a state may name it); removed with this.
class SimFile {
 public:
  SimFile(const std::string& name, const std::string& bytes);
  ~SimFile();
  SimFile(const SimFile&) = delete;
  SimFile& operator=(const SimFile&) = delete;
  const std::string& Path() const { return path_; }  // as the simulator names it

 private:
  std::string path_;
};

// Flags registering a terminal on the relay at port under device (hex).
std::vector<std::string> OnRelay(uint16_t relay_port, const std::string& device);

// Host serial port `number` led to a simulator's pseudo-terminal: on Linux
// through TOLVA_SERIAL_PATTERN, under wine through the prefix's
// dosdevices/comN. Without a terminal started with PtyFlags(), the port leads
// nowhere. In shard i of a sharded test program the port is number + 32 i,
// so that shards sharing a wine prefix never share a port: Number() is the
// one to use.
class SerialPort {
 public:
  explicit SerialPort(int number);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  int Number() const { return number_; }
  // "--pty --pty-link PATH": the terminal links itself to this port.
  std::vector<std::string> PtyFlags() const;
  // "--push-pty --push-pty-link PATH": the terminal pushes its events there.
  std::vector<std::string> PushPtyFlags() const;

 private:
  int number_;
  std::string link_;  // as the simulator names it
};

}  // namespace testing_support
