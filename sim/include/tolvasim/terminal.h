// A simulated terminal running inside the calling process: tests start one
// per case, reach it at Where()/Port() and stop it by destroying it.
#pragma once

#include <tolvasim/capture_file.h>
#include <tolvasim/event_push.h>
#include <tolvasim/session.h>
#include <tolvasim/state.h>
#include <tvlink/terminal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tolvasim {

struct LinkChoice {
  enum class Kind { kTcp, kPty, kRelay };
  Kind kind = Kind::kTcp;
  std::string address = "127.0.0.1";  // TCP: where to listen; relay: the relay
  uint16_t port = 0;                  // TCP: 0 picks a free port; relay: its port
  std::string pty_link;               // pty: a symbolic link made to it, removed on stop
};

struct TerminalOptions {
  TerminalState state;  // key and device id come from state.link
  LinkChoice link;
  tvlink::FaultPlan faults;
  SessionFaults session_faults;
  // The delay before the proof after a wrong one is checked (doubling).
  int32_t wrong_proof_delay_ms = 250;
  // The relay's registration secret; empty for an open relay.
  std::string relay_secret;
  // The commands it answers; null: every handler of sim/handlers/. Tests pass
  // their own to add commands the terminal family does not have.
  std::shared_ptr<const HandlerRegistry> handlers;
  // The file the state was loaded from, if any.
  std::optional<std::filesystem::path> state_file;
  // When set, Stop() writes the state there.
  std::optional<std::filesystem::path> save_to;
  // Events pushed to a host as they happen; none by default.
  PushOptions push;
  // Where every connection's bytes are written as they pass; none when null.
  std::shared_ptr<CaptureFile> capture;
};

class Terminal {
 public:
  // Listens at once; throws std::runtime_error when the link cannot be set up.
  static std::unique_ptr<Terminal> Start(TerminalOptions options);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // As the transport names it: "127.0.0.1:40123", "/dev/pts/7",
  // "relay 127.0.0.1:7000 device 1a2b".
  std::string Where() const;
  uint16_t Port() const;
  // The line the program prints once listening: "ready tcp 127.0.0.1:40123",
  // "ready pty /dev/pts/7", "ready relay 127.0.0.1:7000 device 1a2b".
  std::string ReadyLine() const;

  // The events pushed so far (0 when it pushes none).
  uint64_t EventsPushed() const { return pusher_ ? pusher_->Sent() : 0; }

  // A copy of the state as it is now, and a way to change it between exchanges.
  TerminalState Snapshot();
  template <typename Function>
  void Update(Function&& function) {
    state_->With([&](TerminalState& state) {
      function(state);
      // The change may be anything: the logs are encoded afresh.
      logs::ForgetEncoded(state.general_log);
      logs::ForgetEncoded(state.super_log);
    });
  }

  // Ends every link and writes the state when asked to. Idempotent.
  void Stop();

 private:
  Terminal() = default;

  TerminalOptions options_;
  std::unique_ptr<SharedState> state_;
  std::unique_ptr<tvlink::TerminalListener> listener_;
  std::unique_ptr<EventPusher> pusher_;
  bool stopped_ = false;
};

}  // namespace tolvasim
