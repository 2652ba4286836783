// tolva-relay's core: terminals register under their device id on a control
// connection; a host that connects for a device id is bridged to a fresh
// connection the terminal opens for it (see wire/relay_protocol.h). The
// relay never sees a key: the link-opening handshake runs end to end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tvlink {

class RelayServer {
 public:
  virtual ~RelayServer() = default;
  virtual uint16_t Port() const = 0;
  // Ends every bridge and registration and joins the relay's threads.
  virtual void Stop() = 0;
};

struct RelayOptions {
  // The registration secret terminals must prove (never sent, never logged);
  // empty: an open relay, where any terminal registers any free device id.
  std::string secret;
  // What the relay notices (refused registrations, the open-relay warning).
  std::function<void(const std::string&)> log;
};

// Listens on address:port (port 0: a free one); null when it cannot.
std::unique_ptr<RelayServer> StartRelay(const std::string& address, uint16_t port,
                                        RelayOptions options = {});

}  // namespace tvlink
