// What the end-to-end tests share: simulated terminals to talk to, the
// library's exports driven as a host drives them, and what the library
// tells of an identification.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tolva.h"
#include "tolvasim/terminal.h"

namespace e2e {

// A BSTR in, owned by the test.
class Bstr {
 public:
  explicit Bstr(const std::string& text);
  ~Bstr();
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* get() { return &value_; }

 private:
  BSTR value_ = nullptr;
};

// A terminal of the family and version, listening on loopback TCP.
tolvasim::TerminalOptions TcpTerminal(int family, uint32_t version = 0);
tolvasim::TerminalOptions PtyTerminal(int family, uint32_t version = 0);
std::unique_ptr<tolvasim::Terminal> Start(tolvasim::TerminalOptions options);

int32_t ConnectTcp(int32_t machine, const tolvasim::Terminal& terminal, int32_t key = 0);
int32_t LastError(int32_t machine);
bool Known(int32_t machine);  // whether the library holds a context for it

// What the library's identification line said, e.g. {3, 0x312}.
struct Identified {
  int family;
  uint32_t version;
  bool operator==(const Identified&) const = default;
};
// Runs connect with the library's diagnostic line switched on and returns
// the last identification it reported.
template <typename Function>
std::optional<Identified> Identify(Function&& connect);
std::optional<Identified> ParseIdentificationLine(const std::string& text);

// Captures what the process writes to standard error while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string Finish();

 private:
  int saved_fd_ = -1;
  std::filesystem::path file_;
  bool finished_ = false;
};

// Serial port numbers mapped to device paths through the transport's
// TOLVA_SERIAL_PATTERN: Map(n, pty) makes port n reach that pty.
class SerialPorts {
 public:
  SerialPorts();
  ~SerialPorts();
  void Map(int port, const std::string& device_path);

 private:
  std::filesystem::path directory_;
};

template <typename Function>
std::optional<Identified> Identify(Function&& connect) {
  StderrCapture capture;
  connect();
  return ParseIdentificationLine(capture.Finish());
}

}  // namespace e2e
