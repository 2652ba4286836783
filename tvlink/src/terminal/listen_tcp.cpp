#include <atomic>
#include <thread>

#include "link/net.h"
#include "link/tcp_link.h"
#include "terminal/session_pool.h"
#include "terminal/tap_link.h"

namespace tvlink {
namespace {

class TcpListener final : public TerminalListener {
 public:
  TcpListener(net::Socket socket, uint32_t address, uint16_t port, const ListenOptions& options,
              SessionHandler handler)
      : socket_(std::move(socket)),
        where_(net::FormatIpv4(address) + ":" + std::to_string(port)),
        port_(port),
        options_(options),
        handler_(std::move(handler)),
        acceptor_([this] { AcceptLoop(); }) {}
  ~TcpListener() override { Stop(); }

  std::string Where() const override { return where_; }
  uint16_t Port() const override { return port_; }

  void Stop() override {
    // Just the first call gets past the exchange, so the destructor after an explicit Stop does
    // not join twice.
    if (stopping_.exchange(true)) return;
    waker_.Wake();
    acceptor_.join();
    sessions_.CloseAll();
  }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      const net::Wait w = net::WaitReady(socket_.Get(), false, &waker_, Deadline::Never());
      if (w != net::Wait::kReady) {
        if (w == net::Wait::kError) return;
        continue;
      }
      net::Socket connection;
      if (net::Accept(socket_, connection)) {
        sessions_.Start(WithTap(MakeTcpLink(std::move(connection)), options_,
                                {TapConnection::Kind::kHost, port_}),
                        options_, handler_);
      }
    }
  }

  net::Socket socket_;
  std::string where_;
  uint16_t port_;
  ListenOptions options_;
  SessionHandler handler_;
  net::Waker waker_;
  SessionPool sessions_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;  // last: starts once everything above is built
};

}  // namespace

std::unique_ptr<TerminalListener> ListenTcp(const std::string& address, uint16_t port,
                                            const ListenOptions& options, SessionHandler handler) {
  uint32_t ip = 0;
  if (!net::ParseIpv4(address, ip)) return nullptr;
  net::Socket socket;
  if (!net::Listen(ip, port, socket)) return nullptr;
  return std::make_unique<TcpListener>(std::move(socket), ip, port, options, std::move(handler));
}

}  // namespace tvlink
