#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "link/fd_link.h"
#include "link/serial_link.h"
#include "terminal/tap_link.h"
#include "terminal/terminal_session.h"

namespace tvlink {
namespace {

// One session on the master side for the listener's whole life. The
// listener keeps the slave side open itself, so the master never reads a
// hang-up between hosts (a pty master whose slaves are all closed reads EIO).
class PtyListener final : public TerminalListener {
 public:
  PtyListener(int master, int slave, std::string path, const ListenOptions& options,
              SessionHandler handler)
      : slave_(slave),
        path_(std::move(path)),
        session_(
            WithTap(MakeFdLink(master, SerialTraits()), options, {TapConnection::Kind::kPty, 0}),
            options, MakeProofGuard(options)),
        handler_(std::move(handler)),
        server_([this] { Serve(); }) {}
  ~PtyListener() override {
    Stop();
    ::close(slave_);
  }

  std::string Where() const override { return path_; }

  void Stop() override {
    if (stopping_.exchange(true)) return;
    session_.Close();
    server_.join();
  }

 private:
  void Serve() {
    // A handler that returns (it lost its host) is run again for the next.
    while (!stopping_ && session_.Open(Deadline::Never())) {
      handler_(session_);
      session_.AwaitNewHost();
    }
  }

  int slave_;
  std::string path_;
  TerminalSession session_;
  SessionHandler handler_;
  std::atomic<bool> stopping_{false};
  std::thread server_;  // last: starts once everything above is built
};

}  // namespace

std::unique_ptr<TerminalListener> ListenPty(const ListenOptions& options, SessionHandler handler) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return nullptr;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return nullptr;
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (slave < 0 || tcgetattr(slave, &tio) != 0) {
    ::close(master);
    if (slave >= 0) ::close(slave);
    return nullptr;
  }
  // Raw both ways before any host opens it: no echo, no line editing, all
  // 256 byte values.
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return std::make_unique<PtyListener>(master, slave, name, options, std::move(handler));
}

}  // namespace tvlink
