#include "target.h"

#include <tolva.h>
#include <tolvasim/sim_process.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <variant>

#include "connect_probe.h"
#include "environment.h"
#include "failure.h"
#include "host_address.h"
#include "last_error.h"
#include "link_watch.h"
#include "named_terminal.h"
#include "serial_failure.h"
#include "temp_file.h"
#include "whole_number.h"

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

struct HostPort {
  std::string host;
  uint16_t port = 0;
};

// HOST[:PORT] taken apart, or the reason it is no address.
std::variant<HostPort, std::string> ParseHostPort(const std::string& text, bool port_required) {
  if (text.empty()) return std::string("an empty address");
  if (text.front() == '[' || std::count(text.begin(), text.end(), ':') > 1) {
    return "'" + text + "' is an IPv6 address; terminals are reached over IPv4";
  }
  const size_t colon = text.rfind(':');
  HostPort parsed{text.substr(0, colon), kDefaultTerminalPort};
  if (colon == std::string::npos) {
    if (port_required) return "'" + text + "' has no port: give HOST:PORT";
  } else {
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(begin, end, parsed.port);
    if (begin == end || status != std::errc() || stop != end || parsed.port == 0) {
      return "'" + text + "' has no port 1..65535 after the colon";
    }
  }
  if (std::string problem = HostProblem(parsed.host); !problem.empty()) return problem;
  return parsed;
}

// The throwing form of ParseHostPort, for the moment of connecting. An address looked up by a
// terminal's name has not been through AddressCheck, so it is checked here, and what tells the
// user where the bad address came from.
HostPort SplitHostPort(const std::string& text, bool port_required, const std::string& what) {
  auto parsed = ParseHostPort(text, port_required);
  if (const auto* reason = std::get_if<std::string>(&parsed))
    throw UsageError(what + ": " + *reason);
  return std::get<HostPort>(parsed);
}

// CLI11 takes an empty string from a validator as acceptance and other text as the error to show,
// so the reason from ParseHostPort can be returned as it is.
CLI::Validator AddressCheck(bool port_required) {
  return CLI::Validator(
      [port_required](const std::string& text) {
        auto parsed = ParseHostPort(text, port_required);
        const auto* reason = std::get_if<std::string>(&parsed);
        return reason == nullptr ? std::string() : *reason;
      },
      port_required ? "HOST:PORT" : "HOST[:PORT]");
}

// A relay's device id: hexadecimal, 0x before it or not, 32 bits at most.
std::string DeviceIdDigits(const std::string& text) {
  // Returns the bare digits, or an empty string for a bad id: "0x1a2b" gives "1a2b". A lone "0x"
  // is too short to lose its prefix and then fails on the x, and nine digits fail on length.
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  const bool hex = !digits.empty() && digits.size() <= 8 &&
                   std::all_of(digits.begin(), digits.end(),
                               [](unsigned char c) { return std::isxdigit(c) != 0; });
  return hex ? digits : std::string();
}

int32_t LastError(int32_t machine) {
  // Starts at a value other than 0, because the callers read 0 as success; if the call stores
  // nothing, the connection is not taken for an identified one.
  int32_t code = 5;
  _GetLastError(machine, &code);
  return code;
}

std::unique_ptr<Connection> ConnectTcp(const std::string& name, uint16_t port, uint32_t key,
                                       int32_t machine, nlohmann::ordered_json link) {
  const std::string host = ResolveIpv4(name);
  Bstr address(host);
  int32_t result = 0;
  LinkStage stage = LinkStage::kUnwatched;
  {
    const LinkOpenWatch watch(machine);
    result = _ConnectTcpip(machine, address.get(), port, static_cast<int32_t>(key));
    stage = watch.Stage();
  }
  if (result == 0) {
    // The library says only that the link did not open; a plain connect
    // to the same address and the packets of the link tell the user which
    // of the causes it was.
    throw Failure(TcpFailureWords(host, port, stage));
  }
  nlohmann::ordered_json described{{"kind", "tcp"}, {"address", host}, {"port", port}};
  if (name != host) described["host"] = name;
  described.update(link);
  auto connection = std::make_unique<Connection>(machine, result, std::move(described));
  // A TCP connect stays open when identification fails; its last error says why.
  if (const int32_t code = LastError(machine); code != 0) {
    throw Failure("the terminal did not identify itself: " + LastErrorWords(code), code);
  }
  return connection;
}

// The transport reads its serial settings from the environment at each open;
// the flags set them for this process only.
void SetTransportSetting(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// The device path serial port `port` opens, as the transport maps it.
std::string SerialDevicePath(int32_t port) {
  // An unset and an empty variable both mean the platform's default pattern. Port 3 becomes COM3
  // on Windows and /dev/ttyS2 on Linux, where the devices count from 0. A pattern with no
  // placeholder comes out unchanged, which is how a path from --serial-path passes through.
  const char* set = std::getenv("TOLVA_SERIAL_PATTERN");
#ifdef _WIN32
  std::string path = set != nullptr && *set != 0 ? set : "\\\\.\\COM{n}";
#else
  std::string path = set != nullptr && *set != 0 ? set : "/dev/ttyS{n-1}";
#endif
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"{n-1}", std::to_string(port - 1)},
        {"{n}", std::to_string(port)}}) {
    // The search goes on after the inserted number, not at it, so the text just put in is not
    // scanned again and the loop ends.
    for (size_t at = path.find(from); at != std::string::npos;
         at = path.find(from, at + to.size())) {
      path.replace(at, from.size(), to);
    }
  }
  return path;
}

std::unique_ptr<Connection> ConnectSerial(const NamedTerminal& terminal, uint32_t key,
                                          int32_t machine, nlohmann::ordered_json named) {
  // A device path stands for port 1 unless a port is named too.
  const int32_t port = terminal.serial.value_or(1);
  if (!terminal.serial_path.empty())
    SetTransportSetting("TOLVA_SERIAL_PATTERN", terminal.serial_path);
  if (terminal.baud) SetTransportSetting("TVLINK_SERIAL_BAUD", std::to_string(*terminal.baud));
  // Port 0 is the transport's default link, which takes its key from there.
  if (port == 0) SetTransportSetting("TVLINK_DEFAULT_KEY", std::to_string(key));
  const std::string path = port == 0 ? std::string() : SerialDevicePath(port);
  const std::string where = port == 0 ? "the transport's default link (serial port 0)"
                                      : "serial port " + std::to_string(port) + " (" + path + ")";
  bool connected = false;
  std::string why;
  {
    const LinkOpenWatch watch(machine);
    connected = _ConnectSerial(machine, port, static_cast<int32_t>(key)) != 0;
    if (!connected) why = SerialLinkWords(watch.Stage());
  }
  if (!connected) {
    if (!path.empty()) {
      if (const std::string problem = SerialDeviceOpenProblem(path); !problem.empty()) {
        why = "the port does not open: " + problem;
      }
    }
    throw Failure("could not connect over " + where + ": " + why);
  }
  nlohmann::ordered_json link{{"kind", "serial"}, {"port", port}};
  if (!path.empty()) link["path"] = path;
  if (terminal.baud) link["baud"] = *terminal.baud;
  link.update(named);
  return std::make_unique<Connection>(machine, 1, std::move(link));
}

std::unique_ptr<Connection> ConnectRelay(const std::string& relay, const std::string& device_id,
                                         uint32_t key, nlohmann::ordered_json named) {
  const auto [name, port] = SplitHostPort(relay, true, "--relay");
  const std::string host = ResolveIpv4(name);
  const std::string digits = DeviceIdDigits(device_id);
  if (digits.empty()) throw UsageError("--relay needs --device-id HEX, e.g. 0x1a2b");
  Bstr device(digits);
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
  if (name != host) link["host"] = name;
  link.update(named);
  auto connection = std::make_unique<Connection>(machine, machine, std::move(link));
  if (const int32_t code = LastError(machine); code != 0) {
    throw Failure("the terminal did not identify itself: " + LastErrorWords(code), code);
  }
  return connection;
}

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
    std::optional<std::string> path =
        WriteTemporaryFile("tolvactl-terminal-", kBuiltInTerminalState);
    if (!path) throw Failure("could not write the simulated terminal's state");
    path_ = std::move(*path);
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
std::unique_ptr<Connection> ConnectSimulated(const TargetOptions& options, uint32_t key,
                                             int32_t machine) {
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
      throw UsageError("--sim-args: tolvactl chooses the simulator's link itself; " + word +
                       " cannot be given");
    }
    key_given = key_given || word == "--key";
    arguments.push_back(word);
  }
  // The terminal has the key tolvactl connects with, unless told otherwise
  // (to see a wrong key refused).
  if (!key_given) {
    arguments.push_back("--key");
    arguments.push_back(std::to_string(key));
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
  auto connection =
      ConnectTcp(ready.host, ready.port, key, machine, nlohmann::ordered_json{{"simulated", true}});
  connection->keep_alive = std::move(process);
  return connection;
}

}  // namespace

void AddTargetOptions(CLI::App& app, TargetOptions& options) {
  auto* tcp = app.add_option("--tcp", options.tcp, "terminal at HOST[:PORT] (port 5005 if none)")
                  ->check(AddressCheck(false));
  auto* serial = app.add_option("--serial", options.serial,
                                "terminal on serial port N (0: the transport's default link)");
  WholeNumber(serial, 0, INT32_MAX);
  auto* serial_path = app.add_option("--serial-path", options.serial_path,
                                     "terminal on the serial device at PATH (as port 1 unless "
                                     "--serial names another)");
  WholeNumber(app.add_option("--baud", options.baud, "serial line rate (default 115200)"), 50,
              4000000);
  auto* relay = app.add_option("--relay", options.relay, "terminal behind the relay at HOST:PORT")
                    ->check(AddressCheck(true));
  app.add_option("--device-id", options.device_id,
                 "the terminal's device id on the relay, hexadecimal (5eed or 0x5eed)")
      ->needs(relay)
      ->check(CLI::Validator(
          [](const std::string& text) {
            return DeviceIdDigits(text).empty()
                       ? "'" + text + "' is no device id: 1 to 8 hexadecimal digits"
                       : std::string();
          },
          "HEX"));
  auto* terminal = app.add_option(
      "-t,--terminal", options.terminal,
      "a terminal by its name in " + TerminalsFile().string() + " (default: $TOLVA_TERMINAL)");
  auto* sim =
      app.add_flag("--sim", options.sim,
                   "use a simulated terminal on purpose (also for commands that change it)");
  tcp->excludes(serial)->excludes(serial_path)->excludes(relay)->excludes(terminal)->excludes(sim);
  serial_path->excludes(relay)->excludes(terminal)->excludes(sim);
  serial->excludes(relay)->excludes(terminal)->excludes(sim);
  relay->excludes(terminal)->excludes(sim);
  terminal->excludes(sim);
  auto* all_terminals = app.add_flag(
      "--all-terminals", options.all_terminals,
      "run the command on every terminal of " + TerminalsFile().string() + " (see --jobs)");
  all_terminals->excludes(tcp)->excludes(serial)->excludes(serial_path)->excludes(relay);
  all_terminals->excludes(terminal)->excludes(sim);
  app.add_option("--fleet-member", options.fleet_member)->group("");
  WholeNumber(app.add_option(
                  "--key", options.key,
                  "communication key, 0 for none (default: $TOLVA_KEY, else the named terminal's)"),
              0, UINT32_MAX);
  WholeNumber(
      app.add_option("--machine", options.machine, "machine number to connect under (default 1)"),
      1, INT32_MAX);
  app.add_option("--line", options.line,
                 "the terminal's device line, Palumo (default) or Quirten: family 1 and the "
                 "line-1 terminals of families 4, 5 and 6 need Quirten");
  app.add_option("--sim-program", options.simulator,
                 "the tolva-sim program to start for a simulated terminal (default: beside "
                 "tolvactl)");
  app.add_option("--sim-args", options.sim_args,
                 "flags for the started tolva-sim, e.g. \"--type 8 --version 2\" (implies --sim)");
}

namespace {

// The key from TOLVA_KEY, which keeps it out of the process list.
std::optional<uint32_t> EnvironmentKey() {
  const std::string text = Environment("TOLVA_KEY");
  if (text.empty()) return std::nullopt;
  uint32_t key = 0;
  const auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), key);
  if (status != std::errc() || stop != text.data() + text.size()) {
    throw UsageError("TOLVA_KEY holds no key: it takes a number 0..4294967295");
  }
  return key;
}

constexpr char kNoTerminalNamed[] = "name one with --tcp, --serial, --relay or -t NAME";

// The terminal the flags and the environment name: link flags and the
// simulator asked for on the command line come first, then a name given
// there, then the one TOLVA_TERMINAL holds. No link: a simulated terminal.
struct Resolved {
  std::string name;  // of a terminal from the file, else empty
  NamedTerminal link;
  bool simulator_asked = false;
};

Resolved Resolve(const TargetOptions& options) {
  Resolved resolved;
  resolved.simulator_asked = options.sim || !options.sim_args.empty();
  if (options.NamesLink()) {
    resolved.link.tcp = options.tcp;
    resolved.link.serial = options.serial;
    resolved.link.serial_path = options.serial_path;
    resolved.link.baud = options.baud;
    resolved.link.relay = options.relay;
    resolved.link.device_id = options.device_id;
    if (options.baud && !options.serial && options.serial_path.empty()) {
      throw UsageError("--baud goes with a serial terminal: --serial N or --serial-path PATH");
    }
    return resolved;
  }
  resolved.name = options.fleet_member.empty() ? options.terminal : options.fleet_member;
  if (resolved.name.empty() && !resolved.simulator_asked) {
    resolved.name = Environment("TOLVA_TERMINAL");
  }
  if (!resolved.name.empty()) resolved.link = LookUpTerminal(resolved.name);
  if (options.baud) {
    if (!resolved.link.serial && resolved.link.serial_path.empty()) {
      throw UsageError("--baud goes with a serial terminal: --serial N or --serial-path PATH");
    }
    resolved.link.baud = options.baud;
  }
  return resolved;
}

std::unique_ptr<Connection> OpenLink(const TargetOptions& options, const Resolved& resolved,
                                     Effect effect) {
  const NamedTerminal& named = resolved.link;
  const bool linked = named.tcp || named.serial || !named.serial_path.empty() || named.relay;
  if (linked && !options.glyph_pictures.empty()) {
    throw UsageError(
        "--png shows what the simulated terminal stored; a named terminal has no picture "
        "to give (tolvactl glyph shows what a family receives)");
  }
  std::optional<uint32_t> key = options.key;
  if (!key) key = EnvironmentKey();
  if (!key) key = named.key;
  const uint32_t link_key = key.value_or(0);
  const int32_t machine = options.machine.value_or(named.machine.value_or(1));
  nlohmann::ordered_json link = nlohmann::ordered_json::object();
  if (!resolved.name.empty()) link["name"] = resolved.name;

  if (named.tcp) {
    const std::string what = resolved.name.empty() ? "--tcp" : "terminal '" + resolved.name + "'";
    const auto [host, port] = SplitHostPort(*named.tcp, false, what);
    return ConnectTcp(host, port, link_key, machine, std::move(link));
  }
  if (named.serial || !named.serial_path.empty()) {
    return ConnectSerial(named, link_key, machine, std::move(link));
  }
  if (named.relay) return ConnectRelay(*named.relay, named.device_id, link_key, std::move(link));
  if (!resolved.simulator_asked && effect == Effect::kChanges) {
    throw UsageError("no terminal named, and this command changes the terminal: " +
                     std::string(kNoTerminalNamed) + ", or give --sim to change a simulated one");
  }
  if (!resolved.simulator_asked) {
    std::cerr << "tolvactl: using a simulated family-3 terminal; " << kNoTerminalNamed << '\n';
  }
  return ConnectSimulated(options, link_key, machine);
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const TargetOptions& options, Effect effect) {
  const Resolved resolved = Resolve(options);
  std::unique_ptr<Connection> connection = OpenLink(options, resolved, effect);
  // The flag wins over the line stored with the named terminal; when both are empty,
  // _SetMachineType is not called.
  const std::string& line = options.line.empty() ? resolved.link.line : options.line;
  if (!line.empty()) {
    // Family 1 and the line-1 terminals are known only by the host's choice.
    const std::basic_string<TOLVA_WCHAR> word(line.begin(), line.end());
    // The type is set under a machine number, which a relay link gets only by connecting, so this
    // comes after OpenLink. When the word is refused, the throw destroys connection and thereby
    // disconnects.
    if (_SetMachineType(connection->Machine(), word.c_str()) == 0) {
      throw UsageError("--line: the library takes Palumo or Quirten, not '" + line + "'");
    }
  }
  return connection;
}

// The body of a destructor runs before the members are destroyed, so the disconnect comes first
// and keep_alive lets go of the simulator after it.
Connection::~Connection() { _Disconnect(machine_); }

void Connection::Describe(Report& report) const {
  // The keys differ with the kind of link: a serial one has "link.path" and perhaps "link.baud", a
  // relay "link.device_id" and "link.report".
  for (const auto& [name, value] : link_.items()) report.Add("link." + name, value);
  report.Add("machine", machine_);
  report.Add("connect_result", open_result_);
}

std::string Connection::Words() const {
  int32_t family = 0;
  int32_t version = 0;
  std::string words = TolvaGetMachineIdentity(machine_, &family, &version) == 1
                          ? "the family-" + std::to_string(family) + " terminal"
                          : "the terminal";
  const std::string kind = link_.value("kind", "");
  if (kind == "serial") {
    words += " on serial port " + link_["port"].dump();
  } else if (kind == "relay") {
    words += " " + link_.value("device_id", "") + " behind the relay at " +
             link_.value("address", "") + ":" + link_["port"].dump();
  } else {
    words += " at " + link_.value("address", "") + ":" + link_["port"].dump();
  }
  if (link_.contains("host")) words += " (" + link_.value("host", "") + ")";
  if (link_.value("simulated", false)) words += " (simulated)";
  return words;
}

}  // namespace tolvactl
