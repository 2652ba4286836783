#include "relay/relay_server.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "auth/crypto.h"
#include "link/net.h"
#include "link/tcp_link.h"
#include "wire/bytes.h"
#include "wire/handshake.h"
#include "wire/packet_channel.h"
#include "wire/relay_protocol.h"

namespace tvlink {
namespace {

// Every connection says what it is in its first packet within this time.
constexpr auto kFirstPacketTimeout = std::chrono::seconds(5);
// A registered terminal has this long to answer INCOMING with ACCEPT.
constexpr auto kAcceptTimeout = std::chrono::seconds(5);
constexpr auto kSendTimeout = std::chrono::seconds(5);

using ChannelPtr = std::shared_ptr<PacketChannel>;

class Relay final : public RelayServer {
 public:
  Relay(net::Socket socket, uint16_t port, RelayOptions options)
      : socket_(std::move(socket)),
        port_(port),
        options_(std::move(options)),
        acceptor_([this] { AcceptLoop(); }) {}
  ~Relay() override { Stop(); }

  uint16_t Port() const override { return port_; }

  void Stop() override {
    if (stopping_.exchange(true)) return;
    waker_.Wake();
    acceptor_.join();
    std::list<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      for (auto& w : workers_) w.channel->Shutdown();
      for (auto& [token, pending] : pending_) pending.ready = true;
      workers.swap(workers_);
    }
    accepted_.notify_all();
    for (auto& w : workers) w.thread.join();
  }

 private:
  struct Worker {
    ChannelPtr channel;
    std::thread thread;
    bool done = false;
  };
  struct Pending {
    uint32_t device_id = 0;
    ChannelPtr terminal;  // set by the ACCEPT connection
    bool ready = false;
  };

  void AcceptLoop() {
    while (!stopping_) {
      const net::Wait w = net::WaitReady(socket_.Get(), false, &waker_, Deadline::Never());
      if (w == net::Wait::kError) return;
      if (w != net::Wait::kReady) continue;
      net::Socket connection;
      if (!net::Accept(socket_, connection)) continue;
      auto channel = std::make_shared<PacketChannel>(MakeTcpLink(std::move(connection)));
      std::lock_guard lock(mutex_);
      ReapFinished();
      workers_.push_back({channel, {}, false});
      Worker* worker = &workers_.back();
      worker->thread = std::thread([this, channel, worker] {
        Serve(channel);
        std::lock_guard done_lock(mutex_);
        worker->done = true;
      });
    }
  }

  void ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Serve(const ChannelPtr& channel) {
    Packet first;
    if (channel->Receive(first, Deadline::In(kFirstPacketTimeout)) != IoStatus::kOk) return;
    if (first.payload.size() < 4) return;
    const uint32_t device_id = Get32(first.payload, 0);
    switch (first.header.kind) {
      case PacketKind::kRelayRegister:
        ServeTerminal(channel, device_id);
        break;
      case PacketKind::kRelayConnect:
        ServeHost(channel, device_id);
        break;
      case PacketKind::kRelayAccept:
        // The host's thread bridges this connection from now on.
        if (first.payload.size() >= 8 && HandOver(channel, device_id, Get32(first.payload, 4))) {
          return;
        }
        break;
      case PacketKind::kRelayQuery:
        Answer(*channel, Registered(device_id) ? OpenStatus::kOk : OpenStatus::kNotRegistered);
        break;
      default:
        break;
    }
    channel->Shutdown();
  }

  void Answer(PacketChannel& channel, OpenStatus status) {
    uint8_t payload[8];
    Put32(payload, static_cast<uint32_t>(status));
    uint32_t devices = 0;
    {
      std::lock_guard lock(mutex_);
      devices = static_cast<uint32_t>(terminals_.size());
    }
    Put32(payload + 4, devices);
    channel.Send(PacketKind::kRelayResult, 0, payload, Deadline::In(kSendTimeout));
  }

  bool Registered(uint32_t device_id) {
    std::lock_guard lock(mutex_);
    return terminals_.count(device_id) != 0;
  }

  void Log(const std::string& line) {
    if (options_.log) options_.log(line);
  }

  // With a secret set: asks the terminal to prove it. True on an open relay.
  bool ProvesSecret(PacketChannel& channel, uint32_t device_id) {
    if (options_.secret.empty()) return true;
    uint8_t nonce[kRelayNonceBytes];
    if (!RandomBytes(nonce)) return false;
    Packet proof;
    const Deadline deadline = Deadline::In(kFirstPacketTimeout);
    if (channel.Send(PacketKind::kRelayChallenge, 0, nonce, deadline) != IoStatus::kOk ||
        channel.Receive(proof, deadline) != IoStatus::kOk ||
        proof.header.kind != PacketKind::kRelayProof) {
      return false;
    }
    Mac expected;
    return RelayRegistrationProof(options_.secret, device_id, nonce, expected) &&
           SameMac(expected, proof.payload);
  }

  // The control connection of a registered terminal: held until it ends.
  void ServeTerminal(const ChannelPtr& channel, uint32_t device_id) {
    char id[16];
    std::snprintf(id, sizeof id, "%x", device_id);
    if (!ProvesSecret(*channel, device_id)) {
      Log(std::string("registration of device ") + id + " refused: the secret was not proven");
      Answer(*channel, OpenStatus::kRegistrationRefused);
      return;
    }
    bool taken = false;
    ChannelPtr stale;
    {
      std::lock_guard lock(mutex_);
      auto [it, added] = terminals_.emplace(device_id, channel);
      if (!added && !options_.secret.empty()) {
        // A terminal that proved the secret takes its id over at once: the
        // registration held is its own, from a connection that failed.
        stale = it->second;
        it->second = channel;
      } else {
        taken = !added;
      }
    }
    if (stale) {
      {
        // Tells the terminal on it, if it still listens, that it was
        // replaced, so that two terminals under one id do not take turns.
        std::lock_guard send_lock(control_send_mutex_);
        Answer(*stale, OpenStatus::kDeviceIdInUse);
      }
      stale->Shutdown();
      Log(std::string("device ") + id + " registered again; its earlier registration ends");
    }
    if (taken) {
      Answer(*channel, OpenStatus::kDeviceIdInUse);
      return;
    }
    {
      // Registered already, so a host may be sending INCOMING on it now.
      std::lock_guard send_lock(control_send_mutex_);
      Answer(*channel, OpenStatus::kOk);
    }
    // The terminal sends nothing more here; a read returns when it leaves.
    Packet ignored;
    while (channel->Receive(ignored, Deadline::Never()) == IoStatus::kOk) {
    }
    std::lock_guard lock(mutex_);
    const auto it = terminals_.find(device_id);
    if (it != terminals_.end() && it->second == channel) terminals_.erase(it);
  }

  void ServeHost(const ChannelPtr& host, uint32_t device_id) {
    ChannelPtr control;
    uint32_t token = 0;
    {
      std::lock_guard lock(mutex_);
      const auto it = terminals_.find(device_id);
      if (it != terminals_.end()) {
        // Random, so that nobody who reaches the relay can guess the token
        // and answer in the terminal's place.
        uint8_t random[4] = {};
        while (RandomBytes(random)) {
          token = Get32(random, 0);
          if (token != 0 && pending_.count(token) == 0) break;
        }
        if (token != 0) {
          control = it->second;
          pending_[token] = {device_id, nullptr, false};
        }
      }
    }
    if (!control) {
      Answer(*host, OpenStatus::kNotRegistered);
      return;
    }
    uint8_t incoming[4];
    Put32(incoming, token);
    {
      // Several hosts may call the same terminal at once.
      std::lock_guard send_lock(control_send_mutex_);
      control->Send(PacketKind::kRelayIncoming, 0, incoming, Deadline::In(kSendTimeout));
    }
    ChannelPtr terminal;
    {
      std::unique_lock lock(mutex_);
      accepted_.wait_for(lock, kAcceptTimeout, [&] { return pending_[token].ready; });
      terminal = pending_[token].terminal;
      pending_.erase(token);
    }
    if (!terminal) {
      Answer(*host, OpenStatus::kNoAnswer);
      return;
    }
    Answer(*host, OpenStatus::kOk);
    Bridge(host, terminal);
  }

  // The terminal's connection for one host: handed to the waiting host thread.
  bool HandOver(const ChannelPtr& channel, uint32_t device_id, uint32_t token) {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(token);
    if (it == pending_.end() || it->second.device_id != device_id || it->second.ready) return false;
    it->second.terminal = channel;
    it->second.ready = true;
    accepted_.notify_all();
    return true;
  }

  // Copies bytes both ways until either side ends. Stop shuts the host's
  // connection down; its pump then ends the terminal's too.
  static void Bridge(const ChannelPtr& host, const ChannelPtr& terminal) {
    std::thread back([&] { Pump(*terminal, *host); });
    Pump(*host, *terminal);
    back.join();
  }

  static void Pump(PacketChannel& from, PacketChannel& to) {
    // Bytes that arrived behind the set-up packet go first.
    const std::vector<uint8_t> early = from.TakeBuffered();
    if (!early.empty() && to.GetLink().Write(early, Deadline::In(kSendTimeout)) != IoStatus::kOk) {
      from.Shutdown();
      to.Shutdown();
      return;
    }
    std::vector<uint8_t> buffer(256 * 1024);
    for (;;) {
      size_t got = 0;
      if (from.GetLink().Read(buffer, got, Deadline::Never()) != IoStatus::kOk) break;
      if (to.GetLink().Write({buffer.data(), got}, Deadline::In(kSendTimeout)) != IoStatus::kOk) {
        break;
      }
    }
    from.Shutdown();
    to.Shutdown();
  }

  net::Socket socket_;
  uint16_t port_;
  net::Waker waker_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable accepted_;
  std::mutex control_send_mutex_;
  std::list<Worker> workers_;
  std::map<uint32_t, ChannelPtr> terminals_;
  std::map<uint32_t, Pending> pending_;
  RelayOptions options_;
  std::thread acceptor_;  // last: starts once everything above is built
};

}  // namespace

std::unique_ptr<RelayServer> StartRelay(const std::string& address, uint16_t port,
                                        RelayOptions options) {
  uint32_t ip = 0;
  if (!net::ParseIpv4(address, ip)) return nullptr;
  net::Socket socket;
  if (!net::Listen(ip, port, socket)) return nullptr;
  if (options.secret.empty() && options.log) {
    options.log(
        "warning: no registration secret set: any terminal that reaches the relay may register "
        "under any free device id");
  }
  return std::make_unique<Relay>(std::move(socket), port, std::move(options));
}

}  // namespace tvlink
