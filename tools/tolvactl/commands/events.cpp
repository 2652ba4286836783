// tolvactl events: receive the events terminals push, over UDP or a serial
// line, and print each as it arrives; with --sim (or --sim-args), a
// simulated terminal pushes punches over loopback.
#include <tolva.h>
#include <tolvasim/sim_process.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include "command.h"
#include "whole_number.h"

namespace {

// The largest payload (a serial frame's) and the 0 the library puts behind it.
constexpr size_t kMostPayload = 512;

// Receives pushed events and prints each as text or as a JSON line until a count, a time limit or
// Ctrl-C ends the run. Run starts a capture with the queue's address as its user value; the
// callback timestamps and queues a copy of each payload, and the main loop takes them out in
// batches. With no channel named, it listens first and then launches a simulated terminal aimed at
// that port. The queue must outlive the capture, so the capture is stopped before Run lets go of
// it. Event is what crosses between the two threads.
struct Event {
  std::chrono::system_clock::time_point received;
  std::string payload;  // up to the first 0
};

// Filled on the capture thread, emptied on the main thread: the callback
// only copies, so the capture is never held up by printing.
class EventQueue {
 public:
  // Static, so that it can be passed as a plain function pointer; the user value brings the
  // object's address back.
  static void Callback(int64_t user_value, const uint8_t* payload) {
    auto* self = reinterpret_cast<EventQueue*>(static_cast<intptr_t>(user_value));
    const auto* text = reinterpret_cast<const char*>(payload);
    // The time is taken on arrival, not when printing. The copy ends at the first 0 byte and never
    // reads beyond kMostPayload bytes.
    Event event{std::chrono::system_clock::now(), std::string(text, strnlen(text, kMostPayload))};
    {
      std::lock_guard lock(self->mutex_);
      self->events_.push_back(std::move(event));
    }
    // Notified after the lock is released, so the woken thread does not at once block on the
    // mutex.
    self->arrived_.notify_one();
  }
  // Going through intptr_t lets 32-bit and 64-bit pointers both fit the 64-bit value; Callback
  // undoes the two casts in reverse.
  int64_t UserValue() { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
  std::deque<Event> Take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The condition covers events queued before the wait began as well as spurious wakeups. On a
    // timeout Take returns an empty deque.
    arrived_.wait_for(lock, wait, [&] { return !events_.empty(); });
    std::deque<Event> taken;
    // Swapping empties the queue in one step and keeps the order, so the lock is not held while
    // events are printed.
    taken.swap(events_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Event> events_;
};

// The handler does no more than set this flag, as little else is permitted in a signal handler;
// the loop in Run polls it.
std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int) { interrupted = true; }

std::string TimeText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order. Both fill the caller's struct
  // instead of a shared static one.
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // The milliseconds come from the full count since the epoch: 1700000000007 leaves 7, which is
  // printed as ".007".
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  char full[48];
  std::snprintf(full, sizeof full, "%s.%03d", text, static_cast<int>(ms.count()));
  return full;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, because a byte such as 0xE9 could be negative as a plain char and index outside the
  // digits.
  for (const unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// Printable ASCII as it is, anything else as '.'.
std::string Printable(const std::string& bytes) {
  std::string text(bytes);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '.';
  }
  return text;
}

// "192.168.1.20" as _StartEventCapture takes it: host byte order.
uint32_t ParseIpv4(const std::string& text) {
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                  &tail) != 4 ||
      parts[0] > 255 || parts[1] > 255 || parts[2] > 255 || parts[3] > 255) {
    throw tolvactl::UsageError("--from wants a dotted IPv4 address, not '" + text + "'");
  }
  return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
}

struct EventsOptions {
  int32_t udp = -1;
  std::string from;
  int32_t serial = -1;
  int32_t baud = 0;
  uint64_t count = 0;
  double seconds = 0;
};

// A capture on a port that was free, for the simulated terminal to push to.
uint16_t StartOnFreePort(EventQueue& queue) {
  std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto port = static_cast<uint16_t>(20000 + pick() % 30000);
    if (_StartEventCapture(0, 0, port, &EventQueue::Callback, queue.UserValue()) == 1) return port;
  }
  throw tolvactl::Failure("could not listen on a free UDP port");
}

// Events come over a channel, not a link to a terminal: a flag that names
// a terminal or its link would be ignored, so it is refused. A simulated
// terminal pushes made-up events only when --sim or --sim-args asks for it.
void CheckFlags(const EventsOptions& options, const tolvactl::TargetOptions& target) {
  const std::pair<bool, const char*> unusable[] = {
      {target.tcp.has_value(), "--tcp"},
      {target.serial.has_value(), "--serial (before the subcommand)"},
      {!target.serial_path.empty(), "--serial-path"},
      {target.baud.has_value(), "--baud (before the subcommand)"},
      {target.relay.has_value(), "--relay"},
      {!target.device_id.empty(), "--device-id"},
      {!target.terminal.empty(), "-t/--terminal"},
      {target.key.has_value(), "--key"},
      {target.machine.has_value(), "--machine"},
      {!target.line.empty(), "--line"},
  };
  for (const auto& [given, flag] : unusable) {
    if (given) {
      throw tolvactl::UsageError(std::string("events cannot use ") + flag +
                                 ": it listens on a channel; name one with --udp PORT or "
                                 "--serial N (--baud B after it)");
    }
  }
  const bool channel = options.udp >= 0 || options.serial >= 0;
  const bool simulated = target.sim || !target.sim_args.empty();
  if (channel && simulated) {
    throw tolvactl::UsageError(
        "events listens either on a channel (--udp, --serial) or to a simulated terminal "
        "(--sim, --sim-args), not both");
  }
  if (!channel && !simulated) {
    throw tolvactl::UsageError(
        "events needs a channel: --udp PORT or --serial N; or --sim for a simulated terminal "
        "that pushes made-up events");
  }
}

void Run(const EventsOptions& options, const tolvactl::Globals& globals) {
  CheckFlags(options, globals.target);
  EventQueue queue;
  std::string source;
  std::shared_ptr<void> simulated;
  if (options.udp >= 0) {
    const uint32_t filter = options.from.empty() ? 0 : ParseIpv4(options.from);
    if (_StartEventCapture(0, static_cast<int32_t>(filter), options.udp, &EventQueue::Callback,
                           queue.UserValue()) == 0) {
      throw tolvactl::Failure("could not listen on UDP port " + std::to_string(options.udp) +
                              " (in use, or another capture runs)");
    }
    source = "udp:" + std::to_string(options.udp);
    if (!options.from.empty()) source += " from " + options.from;
  } else if (options.serial >= 0) {
    if (_StartEventCapture(1, options.serial, options.baud, &EventQueue::Callback,
                           queue.UserValue()) == 0) {
      throw tolvactl::Failure("could not open serial port " + std::to_string(options.serial) +
                              " at that rate");
    }
    source = "serial:" + std::to_string(options.serial);
  } else {
    const uint16_t port = StartOnFreePort(queue);
    std::vector<std::string> arguments{"--tcp", "127.0.0.1:0", "--push-udp",
                                       "127.0.0.1:" + std::to_string(port)};
    std::istringstream extra(globals.target.sim_args);
    for (std::string word; extra >> word;) arguments.push_back(word);
    const std::filesystem::path program = globals.target.simulator.empty()
                                              ? tolvasim::FindSimulatorProgram()
                                              : std::filesystem::path(globals.target.simulator);
    try {
      simulated = tolvasim::SimProcess::Launch(program, arguments);
    } catch (const std::exception& error) {
      _StopEventCapture();
      throw tolvactl::Failure(std::string("could not start the simulated terminal: ") +
                              error.what());
    }
    source = "udp:" + std::to_string(port);
  }
  if (!globals.json) std::cerr << "tolvactl: listening on " << source << "; Ctrl-C ends\n";

  interrupted = false;
  std::signal(SIGINT, OnInterrupt);
  const auto start = std::chrono::steady_clock::now();
  uint64_t printed = 0;
  auto done = [&] {
    if (interrupted) return true;
    if (options.count > 0 && printed >= options.count) return true;
    return options.seconds > 0 && std::chrono::steady_clock::now() - start >=
                                      std::chrono::duration<double>(options.seconds);
  };
  while (!done()) {
    for (const Event& event : queue.Take(std::chrono::milliseconds(100))) {
      if (options.count > 0 && printed >= options.count) break;
      ++printed;
      if (globals.json) {
        nlohmann::ordered_json line{{"time", TimeText(event.received)},
                                    {"source", source},
                                    {"hex", Hex(event.payload)},
                                    {"text", Printable(event.payload)}};
        std::cout << line.dump() << '\n';
      } else {
        std::cout << TimeText(event.received) << "  " << source << "  " << Hex(event.payload)
                  << "  " << Printable(event.payload) << '\n';
      }
    }
    std::cout.flush();
  }
  _StopEventCapture();
  std::signal(SIGINT, SIG_DFL);
  TolvaEventCounts counts{};
  TolvaGetEventCounts(&counts);
  const uint64_t dropped =
      counts.bad_frame + counts.other_sender + counts.too_long + counts.too_short;
  if (globals.json) {
    nlohmann::ordered_json end{{"received", counts.received},
                               {"delivered", counts.delivered},
                               {"dropped", dropped},
                               {"bad_frame", counts.bad_frame},
                               {"other_sender", counts.other_sender},
                               {"too_long", counts.too_long},
                               {"too_short", counts.too_short},
                               {"overflow", counts.overflow},
                               {"skipped_bytes", counts.skipped_bytes}};
    std::cout << nlohmann::ordered_json{{"counts", end}}.dump() << '\n';
  } else {
    std::cout << "received " << counts.received << ", delivered " << counts.delivered
              << ", dropped " << dropped << " (bad frame " << counts.bad_frame << ", other sender "
              << counts.other_sender << ", too long " << counts.too_long << ", too short "
              << counts.too_short << "), lost in the receive queue " << counts.overflow << '\n';
  }
}

}  // namespace

TOLVACTL_COMMAND(events) {
  static EventsOptions options;
  auto* command = app.add_subcommand(
      "events",
      "print the events terminals push over --udp or --serial (with --sim, a simulated "
      "terminal's)");
  // Port 0 would listen on a port the system picks and no terminal knows.
  auto* udp = tolvactl::WholeNumber(
      command->add_option("--udp", options.udp, "listen on this UDP port 1..65535"), 1, 65535);
  command->add_option("--from", options.from, "with --udp: take events from this address only")
      ->needs(udp);
  auto* serial = tolvactl::WholeNumber(
      command->add_option("--serial", options.serial, "listen on serial port N"), 0, INT32_MAX);
  tolvactl::WholeNumber(
      command->add_option("--baud", options.baud, "with --serial: the line rate (default 115200)")
          ->needs(serial),
      50, 4000000);
  udp->excludes(serial);
  tolvactl::WholeNumber(command->add_option("--count", options.count, "end after N events"), 1,
                        INT64_MAX);
  command->add_option("--for", options.seconds, "end after this many seconds");
  command->callback([&globals] { Run(options, globals); });
}
