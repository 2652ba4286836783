#include "target.h"

#include <tolva.h>

#include <charconv>
#include <optional>
#include <sstream>

#include "failure.h"
#include "last_error.h"

#ifndef _WIN32
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tolvasim/sim_process.h"
#endif

namespace tolvactl {
namespace {

// BSTR in for the library: the caller owns and frees it.
class Bstr {
 public:
  explicit Bstr(const std::string& text) {
    std::u16string wide(text.begin(), text.end());  // addresses and ids are ASCII
    value_ = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                               static_cast<uint32_t>(wide.size()));
    if (value_ == nullptr) throw Failure("out of memory");
  }
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* get() { return &value_; }

 private:
  BSTR value_ = nullptr;
};

std::pair<std::string, uint16_t> SplitHostPort(const std::string& text, bool port_required,
                                               const char* what) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    if (port_required) throw Failure(std::string(what) + " wants HOST:PORT");
    return {text, kDefaultTerminalPort};
  }
  uint16_t port = 0;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(begin, end, port);
  if (begin == end || status != std::errc() || stop != end) {
    throw Failure(std::string(what) + ": bad port in '" + text + "'");
  }
  return {text.substr(0, colon), port};
}

int32_t LastError(int32_t machine) {
  int32_t code = 5;
  _GetLastError(machine, &code);
  return code;
}

std::unique_ptr<Connection> ConnectTcp(const std::string& host, uint16_t port, uint32_t key,
                                       int32_t machine, nlohmann::ordered_json link) {
  Bstr address(host);
  const int32_t result = _ConnectTcpip(machine, address.get(), port, static_cast<int32_t>(key));
  if (result == 0) {
    throw Failure("could not open a TCP link to " + host + ":" + std::to_string(port) +
                  " (refused, unreachable, wrong key, or machine " + std::to_string(machine) +
                  " already connected)");
  }
  nlohmann::ordered_json described{{"kind", "tcp"}, {"address", host}, {"port", port}};
  described.update(link);
  auto connection = std::make_unique<Connection>(machine, result, std::move(described));
  // A TCP connect stays open when identification fails; its last error says why.
  if (const int32_t code = LastError(machine); code != 0) {
    throw Failure("the terminal did not identify itself: " + LastErrorWords(code), code);
  }
  return connection;
}

std::unique_ptr<Connection> ConnectSerial(int32_t port, uint32_t key, int32_t machine) {
  if (_ConnectSerial(machine, port, static_cast<int32_t>(key)) == 0) {
    throw Failure("could not connect over serial port " + std::to_string(port) +
                  ": the port did not open or the terminal did not identify itself");
  }
  nlohmann::ordered_json link{{"kind", "serial"}, {"port", port}};
  return std::make_unique<Connection>(machine, 1, std::move(link));
}

std::unique_ptr<Connection> ConnectRelay(const std::string& relay, const std::string& device_id,
                                         uint32_t key) {
  const auto [host, port] = SplitHostPort(relay, true, "--relay");
  if (device_id.empty()) throw Failure("--relay needs --device-id HEX");
  Bstr device(device_id);
  Bstr address(host);
  int32_t info = 0;
  const int32_t machine =
      _ConnectP2p(device.get(), address.get(), port, static_cast<int32_t>(key), &info);
  if (machine == 0) {
    throw Failure("could not reach device " + device_id + " through the relay at " + relay + ": " +
                  RelayReportWords(info));
  }
  nlohmann::ordered_json link{{"kind", "relay"},
                              {"address", host},
                              {"port", port},
                              {"device_id", device_id},
                              {"report", info}};
  auto connection = std::make_unique<Connection>(machine, machine, std::move(link));
  if (const int32_t code = LastError(machine); code != 0) {
    throw Failure("the terminal did not identify itself: " + LastErrorWords(code), code);
  }
  return connection;
}

#ifndef _WIN32
// The built-in terminal when no --sim-args name another: family 3, version
// 0x312, with logs to download and a few users with credentials, made up
// from fixed seeds so that every run shows the same ones.
constexpr char kBuiltInTerminalState[] = R"({
  "format": 1,
  "identity": { "family": 3, "version": "0x312" },
  "users": { "generate": { "count": 8, "seed": 3, "templates": 2 } },
  "general_log": { "generate": { "count": 1000, "seed": 1 } },
  "super_log": { "generate": { "count": 20, "seed": 2 } }
})";

// A state file that lives until the simulator has read it.
class TemporaryStateFile {
 public:
  TemporaryStateFile() {
    char name[] = "/tmp/tolvactl-terminal-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw Failure("could not write the simulated terminal's state");
    path_ = name;
    const ssize_t written = write(fd, kBuiltInTerminalState, sizeof kBuiltInTerminalState - 1);
    close(fd);
    if (written != static_cast<ssize_t>(sizeof kBuiltInTerminalState - 1)) {
      std::filesystem::remove(path_);
      throw Failure("could not write the simulated terminal's state");
    }
  }
  ~TemporaryStateFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TemporaryStateFile(const TemporaryStateFile&) = delete;
  TemporaryStateFile& operator=(const TemporaryStateFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A terminal of our own: the simulator, stopped once the library let go of it.
std::unique_ptr<Connection> ConnectSimulated(const TargetOptions& options) {
  std::vector<std::string> arguments{"--tcp", "127.0.0.1:0"};
  if (!options.glyph_pictures.empty()) {
    arguments.insert(arguments.end(), {"--glyph-pictures", options.glyph_pictures});
  }
  std::optional<TemporaryStateFile> built_in;
  if (options.sim_args.empty()) {
    built_in.emplace();
    arguments.insert(arguments.end(), {"--state", built_in->Path()});
  }
  std::istringstream extra(options.sim_args);
  bool key_given = false;
  for (std::string word; extra >> word;) {
    if (word == "--tcp" || word == "--pty" || word == "--relay" || word == "--terminal") {
      throw Failure("--sim-args: tolvactl chooses the simulator's link itself; " + word +
                    " cannot be given");
    }
    key_given = key_given || word == "--key";
    arguments.push_back(word);
  }
  // The terminal has the key tolvactl connects with, unless told otherwise
  // (to see a wrong key refused).
  if (!key_given) {
    arguments.push_back("--key");
    arguments.push_back(std::to_string(options.key));
  }
  const std::filesystem::path program = options.simulator.empty()
                                            ? tolvasim::FindSimulatorProgram()
                                            : std::filesystem::path(options.simulator);
  std::shared_ptr<tolvasim::SimProcess> process;
  try {
    process = tolvasim::SimProcess::Launch(program, arguments);
  } catch (const std::exception& error) {
    throw Failure(std::string("could not start the simulated terminal: ") + error.what());
  }
  const tolvasim::ReadyLine& ready = process->First();
  if (ready.kind != "tcp") throw Failure("the simulated terminal did not listen on TCP");
  auto connection = ConnectTcp(ready.host, ready.port, options.key, options.machine,
                               nlohmann::ordered_json{{"simulated", true}});
  connection->keep_alive = std::move(process);
  return connection;
}
#endif

}  // namespace

void AddTargetOptions(CLI::App& app, TargetOptions& options) {
  auto* tcp = app.add_option("--tcp", options.tcp, "terminal at HOST[:PORT] (port 5005 if none)");
  auto* serial = app.add_option("--serial", options.serial,
                                "terminal on serial port N (0: the transport's default link)");
  auto* relay = app.add_option("--relay", options.relay, "terminal behind the relay at HOST:PORT");
  app.add_option("--device-id", options.device_id, "the terminal's device identifier on the relay")
      ->needs(relay);
  tcp->excludes(serial)->excludes(relay);
  serial->excludes(relay);
  app.add_option("--key", options.key, "communication key, 0 for none");
  app.add_option("--machine", options.machine, "machine number to connect under")
      ->check(CLI::Range(1, INT32_MAX));
  app.add_option("--line", options.line,
                 "the terminal's device line, Palumo (default) or Quirten: family 1 and the "
                 "line-1 terminals of families 4, 5 and 6 need Quirten");
  app.add_option("--sim", options.simulator,
                 "the tolva-sim program to start when no target is named");
  app.add_option("--sim-args", options.sim_args,
                 "flags for the started tolva-sim, e.g. \"--type 8 --version 2\"");
}

namespace {

std::unique_ptr<Connection> OpenNamed(const TargetOptions& options) {
  const bool named = !options.tcp.empty() || options.serial >= 0 || !options.relay.empty();
  if (named && !options.glyph_pictures.empty()) {
    throw Failure(
        "--png shows what the simulated terminal stored; a named terminal has no picture "
        "to give (tolvactl glyph shows what a family receives)");
  }
  if (!options.tcp.empty()) {
    const auto [host, port] = SplitHostPort(options.tcp, false, "--tcp");
    return ConnectTcp(host, port, options.key, options.machine, nlohmann::ordered_json::object());
  }
  if (options.serial >= 0) return ConnectSerial(options.serial, options.key, options.machine);
  if (!options.relay.empty()) return ConnectRelay(options.relay, options.device_id, options.key);
#ifdef _WIN32
  throw Failure(
      "no terminal named: give --tcp HOST[:PORT], --serial N or --relay HOST:PORT --device-id HEX "
      "(the Windows tolvactl cannot start the simulator, which is a Linux program; run tolva-sim "
      "there and point --tcp at it)");
#else
  return ConnectSimulated(options);
#endif
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const TargetOptions& options) {
  std::unique_ptr<Connection> connection = OpenNamed(options);
  if (!options.line.empty()) {
    // Family 1 and the line-1 terminals are known only by the host's choice.
    const std::basic_string<TOLVA_WCHAR> word(options.line.begin(), options.line.end());
    if (_SetMachineType(connection->Machine(), word.c_str()) == 0) {
      throw Failure("--line: the library takes Palumo or Quirten, not '" + options.line + "'");
    }
  }
  return connection;
}

Connection::~Connection() { _Disconnect(machine_); }

void Connection::Describe(Report& report) const {
  for (const auto& [name, value] : link_.items()) report.Add("link." + name, value);
  report.Add("machine", machine_);
  report.Add("connect_result", open_result_);
}

}  // namespace tolvactl
