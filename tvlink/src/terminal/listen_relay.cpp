#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "link/net.h"
#include "link/tcp_link.h"
#include "terminal/session_pool.h"
#include "terminal/tap_link.h"
#include "wire/bytes.h"
#include "wire/relay_protocol.h"

namespace tvlink {
namespace {

constexpr auto kRelayTimeout = std::chrono::seconds(5);
// Back-off between attempts to register again after the control connection
// ended: quick after a blip, at most one attempt every 2 s while the relay
// is away.
constexpr auto kFirstRetry = std::chrono::milliseconds(50);
constexpr auto kLongestRetry = std::chrono::milliseconds(2000);

// Connects to the relay for a control connection; null when it is
// unreachable in time or the waker was woken.
std::unique_ptr<PacketChannel> ConnectControl(uint32_t relay, uint16_t port, Deadline deadline,
                                              const net::Waker* waker,
                                              const ListenOptions& options) {
  std::unique_ptr<Link> link;
  if (ConnectTcp(relay, port, deadline, link, waker) != IoStatus::kOk) {
    return nullptr;
  }
  return std::make_unique<PacketChannel>(
      WithTap(std::move(link), options, {TapConnection::Kind::kRelayControl, port}));
}

// Sends REGISTER, proves the relay's secret when it asks, and takes a RESULT
// of status 0; false on anything else (the id is taken, the secret is
// refused or missing, the relay is silent or speaks something else).
bool Register(PacketChannel& control, uint32_t device_id, const ListenOptions& options,
              Deadline deadline) {
  uint8_t id[4];
  Put32(id, device_id);
  Packet answer;
  if (control.Send(PacketKind::kRelayRegister, 0, id, deadline) != IoStatus::kOk ||
      control.Receive(answer, deadline) != IoStatus::kOk) {
    return false;
  }
  if (answer.header.kind == PacketKind::kRelayChallenge) {
    Mac proof;
    if (options.relay_secret.empty()) {
      if (options.log) options.log("the relay asks for its registration secret; none is set");
      return false;
    }
    if (answer.payload.size() != kRelayNonceBytes ||
        !RelayRegistrationProof(options.relay_secret, device_id, answer.payload, proof) ||
        control.Send(PacketKind::kRelayProof, 0, proof, deadline) != IoStatus::kOk ||
        control.Receive(answer, deadline) != IoStatus::kOk) {
      return false;
    }
  }
  const bool ok = answer.header.kind == PacketKind::kRelayResult && answer.payload.size() >= 4 &&
                  Get32(answer.payload, 0) == static_cast<uint32_t>(OpenStatus::kOk);
  if (!ok && options.log && answer.header.kind == PacketKind::kRelayResult &&
      answer.payload.size() >= 4 &&
      Get32(answer.payload, 0) == static_cast<uint32_t>(OpenStatus::kRegistrationRefused)) {
    options.log("the relay refused the registration: its secret was not proven");
  }
  return ok;
}

// Serves the hosts the relay announces on the control connection, opening
// one connection back for each. When the control connection ends (the relay
// restarted, the network failed) it registers again, with a back-off, until
// stopped.
class RelayListener final : public TerminalListener {
 public:
  RelayListener(std::unique_ptr<PacketChannel> control, uint32_t relay, uint16_t port,
                uint32_t device_id, const ListenOptions& options, SessionHandler handler)
      : control_(std::move(control)),
        relay_(relay),
        port_(port),
        device_id_(device_id),
        options_(options),
        handler_(std::move(handler)),
        reader_([this] { Run(); }) {}
  ~RelayListener() override { Stop(); }

  std::string Where() const override {
    char id[16];
    std::snprintf(id, sizeof id, "%x", device_id_);
    return "relay " + net::FormatIpv4(relay_) + ":" + std::to_string(port_) + " device " + id;
  }

  void Stop() override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      if (control_) control_->Shutdown();
    }
    waker_.Wake();
    stopped_.notify_all();
    reader_.join();
    sessions_.CloseAll();
  }

 private:
  void Run() {
    for (;;) {
      PacketChannel* control = nullptr;
      {
        std::lock_guard lock(mutex_);
        control = control_.get();
      }
      if (!ReadAnnouncements(*control)) return;
      if (!RegisterAgain()) return;
    }
  }

  // Until the control connection ends; false when the relay said another
  // terminal took over the device id (it proved the relay's secret): this
  // one then stays away instead of taking it back.
  bool ReadAnnouncements(PacketChannel& control) {
    for (;;) {
      Packet packet;
      if (control.Receive(packet, Deadline::Never()) != IoStatus::kOk) return true;
      if (packet.header.kind == PacketKind::kRelayResult && packet.payload.size() >= 4 &&
          Get32(packet.payload, 0) == static_cast<uint32_t>(OpenStatus::kDeviceIdInUse)) {
        if (options_.log) {
          options_.log(
              "another terminal registered under this device id; this one stops "
              "registering");
        }
        return false;
      }
      if (packet.header.kind != PacketKind::kRelayIncoming || packet.payload.size() < 4) continue;
      std::unique_ptr<Link> link;
      if (ConnectTcp(relay_, port_, Deadline::In(kRelayTimeout), link, &waker_) != IoStatus::kOk) {
        continue;
      }
      link = WithTap(std::move(link), options_, {TapConnection::Kind::kRelayBridge, port_});
      uint8_t accept[8];
      Put32(accept, device_id_);
      Put32(accept + 4, Get32(packet.payload, 0));
      // After ACCEPT the connection is this terminal's end of the bridge:
      // the session's own channel takes it over.
      std::vector<uint8_t> encoded;
      EncodePacket({PacketKind::kRelayAccept, 0, 0, 0, 0}, {}, accept, encoded);
      if (link->Write(encoded, Deadline::In(kRelayTimeout)) != IoStatus::kOk) continue;
      sessions_.Start(std::move(link), options_, handler_);
    }
  }

  // Installs a fresh, registered control connection; false once stopped.
  bool RegisterAgain() {
    auto delay = kFirstRetry;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, delay, [this] { return stopping_; })) return false;
      }
      delay = std::min(delay * 2, kLongestRetry);
      const Deadline deadline = Deadline::In(kRelayTimeout);
      auto fresh = ConnectControl(relay_, port_, deadline, &waker_, options_);
      if (!fresh) continue;
      {
        // Installed before the exchange so that Stop can end a relay that
        // accepted the connection but never answers.
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        control_ = std::move(fresh);
      }
      // The id may still be held by the relay's end of the connection that
      // just failed: it is free once the relay notices, so try again.
      if (Register(*control_, device_id_, options_, deadline)) return true;
    }
  }

  std::mutex mutex_;  // guards control_ (replaced by the reader) and stopping_
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::unique_ptr<PacketChannel> control_;
  net::Waker waker_;  // ends a connect in progress when the listener stops
  uint32_t relay_;
  uint16_t port_;
  uint32_t device_id_;
  ListenOptions options_;
  SessionHandler handler_;
  SessionPool sessions_;
  std::thread reader_;  // last: starts once everything above is built
};

}  // namespace

std::unique_ptr<TerminalListener> ListenRelay(const std::string& relay_address, uint16_t port,
                                              uint32_t device_id, const ListenOptions& options,
                                              SessionHandler handler) {
  uint32_t relay = 0;
  if (!net::ParseIpv4(relay_address, relay)) return nullptr;
  const Deadline deadline = Deadline::In(kRelayTimeout);
  auto control = ConnectControl(relay, port, deadline, nullptr, options);
  if (!control || !Register(*control, device_id, options, deadline)) return nullptr;
  return std::make_unique<RelayListener>(std::move(control), relay, port, device_id, options,
                                         std::move(handler));
}

}  // namespace tvlink
