#include "collect/terminal_link.h"

#include <tolva.h>

#include <charconv>

namespace tolva_collect {
namespace {

constexpr uint16_t kDefaultPort = 5005;

// A BSTR of ASCII text, freed when it goes.
class AsciiBstr {
 public:
  explicit AsciiBstr(const std::string& text) {
    std::u16string units(text.begin(), text.end());
    text_ = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(units.data()),
                              static_cast<uint32_t>(units.size()));
    if (text_ == nullptr) throw CollectError("out of memory");
  }
  ~AsciiBstr() { SysFreeString(text_); }
  AsciiBstr(const AsciiBstr&) = delete;
  AsciiBstr& operator=(const AsciiBstr&) = delete;
  BSTR* get() { return &text_; }

 private:
  BSTR text_ = nullptr;
};

struct HostPort {
  std::string host;
  uint16_t port = kDefaultPort;
};

HostPort SplitHostPort(const std::string& text, bool port_required) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    if (port_required) throw CollectError("'" + text + "' names no port (HOST:PORT)");
    return {text, kDefaultPort};
  }
  HostPort out{text.substr(0, colon), 0};
  const std::string digits = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535 ||
      out.host.empty()) {
    throw CollectError("'" + text + "' is not HOST:PORT with a port 1..65535");
  }
  out.port = static_cast<uint16_t>(port);
  return out;
}

std::string DeviceIdDigits(const std::string& text) {
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  return digits;
}

}  // namespace

int32_t LastError(int32_t machine) {
  int32_t code = 5;
  _GetLastError(machine, &code);
  return code;
}

std::unique_ptr<TerminalLink> TerminalLink::Open(const tolva_terminals::NamedTerminal& terminal,
                                                 int32_t machine) {
  const auto key = static_cast<int32_t>(terminal.key.value_or(0));
  if (terminal.tcp) {
    const HostPort where = SplitHostPort(*terminal.tcp, false);
    AsciiBstr address(where.host);
    if (_ConnectTcpip(machine, address.get(), where.port, key) == 0) {
      throw CollectError("the link to " + *terminal.tcp + " did not open");
    }
    std::unique_ptr<TerminalLink> link(new TerminalLink(machine));
    if (const int32_t code = LastError(machine); code != 0) {
      throw CollectError("the terminal at " + *terminal.tcp +
                         " did not identify itself (last error " + std::to_string(code) + ")");
    }
    return link;
  }
  if (terminal.relay) {
    const HostPort where = SplitHostPort(*terminal.relay, true);
    AsciiBstr device(DeviceIdDigits(terminal.device_id));
    AsciiBstr address(where.host);
    int32_t info = 0;
    const int32_t number = _ConnectP2p(device.get(), address.get(), where.port, key, &info);
    if (number == 0) {
      throw CollectError("device " + terminal.device_id + " was not reached through the relay at " +
                         *terminal.relay + " (report " + std::to_string(info) + ")");
    }
    std::unique_ptr<TerminalLink> link(new TerminalLink(number));
    if (const int32_t code = LastError(number); code != 0) {
      throw CollectError("the terminal did not identify itself (last error " +
                         std::to_string(code) + ")");
    }
    return link;
  }
  // The transport takes a serial line's settings from the process's
  // environment, which terminals collected side by side cannot share.
  throw CollectError("serial terminals are not collected: name a tcp or relay link");
}

TerminalLink::~TerminalLink() { _Disconnect(machine_); }

}  // namespace tolva_collect
