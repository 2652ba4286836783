/*
 * Runs one simulated terminal: Start builds the shared state, opens the chosen link and, if asked,
 * an event pusher. Sessions run in the serve callback that the listener is given, and they work on
 * the state the Terminal owns. Stop takes this down in order and saves the state last; the
 * destructor calls it too.
 */
#include <tolvasim/terminal.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace tolvasim {

std::unique_ptr<Terminal> Terminal::Start(TerminalOptions options) {
  std::unique_ptr<Terminal> terminal(new Terminal);
  terminal->options_ = std::move(options);
  // Refers to the terminal's own options, as the parameter has just been moved from.
  const TerminalOptions& chosen = terminal->options_;
  terminal->state_ = std::make_unique<SharedState>(chosen.state);

  tvlink::ListenOptions listen;
  listen.key = chosen.state.link.key;
  listen.faults = chosen.faults;
  listen.wrong_proof_delay_ms = chosen.wrong_proof_delay_ms;
  listen.relay_secret = chosen.relay_secret;
  listen.log = [](const std::string& line) { std::cerr << "tolva-sim: " << line << '\n'; };
  if (chosen.capture) {
    listen.tap = [capture = chosen.capture](const tvlink::TapConnection& connection) {
      return capture->Stream(connection);
    };
  }
  // serve keeps this bare pointer, so state_ must outlive the listener; Stop ends the listener
  // first.
  SharedState* state = terminal->state_.get();
  const SessionFaults session_faults = chosen.session_faults;
  std::shared_ptr<const HandlerRegistry> handlers = chosen.handlers;
  // Without a registry of its own, the terminal uses the built-in one. It is not ours to delete,
  // so its shared_ptr gets a deleter that does nothing.
  if (!handlers)
    handlers = std::shared_ptr<const HandlerRegistry>(&HandlerRegistry::Builtin(), [](auto*) {});
  auto serve = [state, session_faults, handlers](tvlink::TerminalLink& link) {
    ServeSession(link, *state, *handlers, session_faults);
  };

  switch (chosen.link.kind) {
    case LinkChoice::Kind::kTcp:
      terminal->listener_ = tvlink::ListenTcp(chosen.link.address, chosen.link.port, listen, serve);
      break;
    case LinkChoice::Kind::kPty:
      terminal->listener_ = tvlink::ListenPty(listen, serve);
      break;
    case LinkChoice::Kind::kRelay:
      terminal->listener_ = tvlink::ListenRelay(chosen.link.address, chosen.link.port,
                                                chosen.state.link.device_id, listen, serve);
      break;
  }
  if (!terminal->listener_) throw std::runtime_error("the link could not be set up");
  if (!chosen.link.pty_link.empty()) {
    std::error_code error;
    // A link left by an earlier run would make create_symlink fail. The error of this removal is
    // overwritten by the next call, which decides.
    std::filesystem::remove(chosen.link.pty_link, error);
    std::filesystem::create_symlink(terminal->Where(), chosen.link.pty_link, error);
    if (error) {
      throw std::runtime_error("cannot link " + chosen.link.pty_link + ": " + error.message());
    }
  }
  if (chosen.push.channel != PushOptions::Channel::kNone) {
    terminal->pusher_ = std::make_unique<EventPusher>(chosen.push, *terminal->state_);
    if (chosen.push.channel == PushOptions::Channel::kPty) {
      std::cerr << "tolva-sim: events on " << terminal->pusher_->PtyPath() << '\n';
    }
  }
  return terminal;
}

Terminal::~Terminal() {
  // An exception leaving a destructor would end the program, so a failed save is just reported.
  try {
    Stop();
  } catch (const std::exception& error) {
    std::cerr << "tolva-sim: " << error.what() << '\n';
  }
}

std::string Terminal::Where() const { return listener_->Where(); }

uint16_t Terminal::Port() const { return listener_->Port(); }

// Writes the line that ParseReadyLine reads. For tcp and pty it asks the listener, so it must be
// called before Stop resets it. The relay form uses the configured address and the device id in
// hex: 6699 prints as "device 1a2b".
std::string Terminal::ReadyLine() const {
  switch (options_.link.kind) {
    case LinkChoice::Kind::kTcp:
      return "ready tcp " + Where();
    case LinkChoice::Kind::kPty:
      return "ready pty " + Where();
    case LinkChoice::Kind::kRelay:
      break;
  }
  char device[16];
  std::snprintf(device, sizeof device, "%x", options_.state.link.device_id);
  return "ready relay " + options_.link.address + ":" + std::to_string(options_.link.port) +
         " device " + device;
}

// Returns a copy, so the caller can read it while sessions go on changing the state.
TerminalState Terminal::Snapshot() {
  return state_->With([](const TerminalState& state) { return state; });
}

void Terminal::Stop() {
  if (stopped_) return;
  // Set before the work, so when saving throws, the destructor's call does not repeat it.
  stopped_ = true;
  // Sessions end before the state is read, so the file holds their last word.
  if (pusher_) pusher_->Stop();
  if (listener_) listener_->Stop();
  listener_.reset();
  if (!options_.link.pty_link.empty()) {
    std::error_code ignored;
    std::filesystem::remove(options_.link.pty_link, ignored);
  }
  if (options_.save_to) SaveState(Snapshot(), *options_.save_to);
}

}  // namespace tolvasim
