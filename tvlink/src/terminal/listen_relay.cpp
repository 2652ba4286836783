#include <atomic>
#include <cstdio>
#include <thread>

#include "link/net.h"
#include "link/tcp_link.h"
#include "session_pool.h"
#include "wire/bytes.h"
#include "wire/relay_protocol.h"

namespace tvlink {
namespace {

constexpr auto kRelayTimeout = std::chrono::seconds(5);

// Registers on the relay, then opens one connection back for every host the
// relay announces on the control connection.
class RelayListener final : public TerminalListener {
 public:
  RelayListener(std::unique_ptr<FrameChannel> control, uint32_t relay, uint16_t port,
                uint32_t device_id, const ListenOptions& options, SessionHandler handler)
      : control_(std::move(control)),
        relay_(relay),
        port_(port),
        device_id_(device_id),
        options_(options),
        handler_(std::move(handler)),
        reader_([this] { ReadAnnouncements(); }) {}
  ~RelayListener() override { Stop(); }

  std::string Where() const override {
    char id[16];
    std::snprintf(id, sizeof id, "%x", device_id_);
    return "relay " + net::FormatIpv4(relay_) + ":" + std::to_string(port_) + " device " + id;
  }

  void Stop() override {
    if (stopping_.exchange(true)) return;
    control_->Shutdown();
    reader_.join();
    sessions_.CloseAll();
  }

 private:
  void ReadAnnouncements() {
    for (;;) {
      Frame frame;
      if (control_->Receive(frame, Deadline::Never()) != IoStatus::kOk) return;
      if (frame.header.kind != FrameKind::kRelayIncoming || frame.payload.size() < 4) continue;
      std::unique_ptr<Link> link;
      if (ConnectTcp(relay_, port_, Deadline::In(kRelayTimeout), link) != IoStatus::kOk) continue;
      uint8_t accept[8];
      Put32(accept, device_id_);
      Put32(accept + 4, Get32(frame.payload, 0));
      // After ACCEPT the connection is this terminal's end of the bridge:
      // the session's own channel takes it over.
      std::vector<uint8_t> encoded;
      EncodeFrame({FrameKind::kRelayAccept, 0, 0, 0, 0}, {}, accept, encoded);
      if (link->Write(encoded, Deadline::In(kRelayTimeout)) != IoStatus::kOk) continue;
      sessions_.Start(std::move(link), options_, handler_);
    }
  }

  std::unique_ptr<FrameChannel> control_;
  uint32_t relay_;
  uint16_t port_;
  uint32_t device_id_;
  ListenOptions options_;
  SessionHandler handler_;
  SessionPool sessions_;
  std::atomic<bool> stopping_{false};
  std::thread reader_;  // last: starts once everything above is built
};

}  // namespace

std::unique_ptr<TerminalListener> ListenRelay(const std::string& relay_address, uint16_t port,
                                              uint32_t device_id, const ListenOptions& options,
                                              SessionHandler handler) {
  uint32_t relay = 0;
  if (!net::ParseIpv4(relay_address, relay)) return nullptr;
  const Deadline deadline = Deadline::In(kRelayTimeout);
  std::unique_ptr<Link> link;
  if (ConnectTcp(relay, port, deadline, link) != IoStatus::kOk) return nullptr;
  auto control = std::make_unique<FrameChannel>(std::move(link));
  uint8_t id[4];
  Put32(id, device_id);
  Frame result;
  if (control->Send(FrameKind::kRelayRegister, 0, id, deadline) != IoStatus::kOk ||
      control->Receive(result, deadline) != IoStatus::kOk ||
      result.header.kind != FrameKind::kRelayResult || result.payload.size() < 4 ||
      Get32(result.payload, 0) != static_cast<uint32_t>(OpenStatus::kOk)) {
    return nullptr;
  }
  return std::make_unique<RelayListener>(std::move(control), relay, port, device_id, options,
                                         std::move(handler));
}

}  // namespace tvlink
