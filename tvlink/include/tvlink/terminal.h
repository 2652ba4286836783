// The terminal side of the transport: what a terminal (tolva-sim) uses to
// accept host links and answer commands. Shares the wire code with
// TVLINK64 but is not part of its exports; the simulator links it
// statically as the tvlink_terminal library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tvlink {

struct Command {
  uint16_t code = 0;
  uint16_t sub_code = 0;
  uint32_t parameter = 0;
};

// Misbehaviour on cue, for tests. -1 leaves a switch off. Counts run per
// host link (per session). "Packets" are the exchange packets the terminal
// sends: replies, data and block segments (the link-opening packets and serial
// acknowledgements are not counted; a serial retransmission is the same
// packet). Bytes count everything the terminal writes, opening packets included.
struct FaultPlan {
  int64_t silent_after_packets = -1;  // send nothing more once this many packets were sent
  int64_t close_after_bytes = -1;     // drop the link once this many bytes were sent
  int64_t corrupt_packet = -1;        // damage the packet with this 0-based index once
  int32_t reply_delay_ms = 0;         // hold every reply this long before sending it
  // A slow peer: every exchange packet goes out in pieces of dribble_bytes,
  // dribble_ms apart (0: whole).
  int32_t dribble_bytes = 0;
  int32_t dribble_ms = 0;
  // On a link that a path attacker could touch (packets as above):
  int64_t replay_packet = -1;  // write this packet's bytes a second time, at once
  int64_t swap_packet = -1;    // hold this packet back and write it after the next one
  int64_t tamper_packet = -1;  // change one payload byte and fix the CRC to match
  // An impostor that does not know the key: it welcomes whatever proof a host
  // sends and proves a key of its own (the terminal's `key`) in return.
  bool accept_any_proof = false;
};

// One host link as the terminal sees it. Every call blocks until done, the
// link fails or the time-out (ms; -1 waits for ever) passes, and returns
// false in the last two cases. Replies and data sent answer the command last
// received (they carry its sequence number back). A receive asks for an
// exact byte count: a packet of another kind or size fails it.
class TerminalLink {
 public:
  virtual ~TerminalLink() = default;
  virtual bool ReceiveCommand(Command& command, int32_t timeout_ms) = 0;
  virtual bool SendReply(uint16_t word, uint32_t value) = 0;
  virtual bool SendData(std::span<const uint8_t> bytes) = 0;
  virtual bool SendBlock(std::span<const uint8_t> bytes) = 0;
  virtual bool ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) = 0;
  virtual bool ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) = 0;
  // Ends the link the way a terminal that switches off would.
  virtual void Close() = 0;
};

using SessionHandler = std::function<void(TerminalLink& link)>;

// Sees the bytes of one connection of the terminal as they pass, below every
// packet layer (a capture file). Called on the connection's threads: sends
// and receives may come from two threads at once. Destroyed when the
// connection ends.
class ConnectionTap {
 public:
  virtual ~ConnectionTap() = default;
  virtual void Sent(std::span<const uint8_t> bytes) = 0;
  virtual void Received(std::span<const uint8_t> bytes) = 0;
};

// What a tapped connection is.
struct TapConnection {
  enum class Kind {
    kHost,          // a host connected to the terminal's TCP port
    kPty,           // the pseudo-terminal, for the listener's life
    kRelayControl,  // the terminal's control connection to a relay
    kRelayBridge,   // a connection the terminal opened to a relay for a host
  };
  Kind kind = Kind::kHost;
  // The TCP port the connection was made to: the terminal's (kHost) or the
  // relay's; 0 on a pseudo-terminal.
  uint16_t port = 0;
};

struct ListenOptions {
  // Communication key; 0: links open without a challenge and stay clear.
  // With a key, both sides prove it and the link is sealed.
  uint32_t key = 0;
  FaultPlan faults;
  // Called (on the session's thread) when a host's power-on broadcast arrives.
  std::function<void()> on_power_on;
  // What the terminal side notices (wrong key proofs, relay registration);
  // called on any of its threads, never with a secret. Unset: nothing.
  std::function<void(const std::string&)> log;
  // After a wrong key proof the next one is checked only after this delay,
  // doubling with each further wrong proof up to the longest.
  int32_t wrong_proof_delay_ms = 250;
  int32_t wrong_proof_longest_ms = 30000;
  // ListenRelay: the relay's registration secret; empty for an open relay.
  std::string relay_secret;
  // Called for every connection the listener makes or accepts; what it
  // returns sees that connection's bytes. Unset, or null returned: none.
  std::function<std::unique_ptr<ConnectionTap>(const TapConnection&)> tap;
};

// Accepts host links and runs the handler for each one on a thread of its
// own until the link ends. Destroying the listener stops it and joins every
// session.
class TerminalListener {
 public:
  virtual ~TerminalListener() = default;
  // Where hosts reach this terminal: "127.0.0.1:5005", a pty path, or
  // "relay 127.0.0.1:7000 device 1a2b".
  virtual std::string Where() const = 0;
  virtual uint16_t Port() const { return 0; }
  virtual void Stop() = 0;
};

// Each Listen function returns null when it cannot start (address in use,
// no pseudo-terminal, relay unreachable or device id taken); a listener
// returned is ready: hosts may connect at once.
//
// Listens on a loopback TCP address; port 0 picks a free port (see Port()).
std::unique_ptr<TerminalListener> ListenTcp(const std::string& address, uint16_t port,
                                            const ListenOptions& options, SessionHandler handler);
// Creates a pseudo-terminal and serves the host on it; Where() is its path.
// The line carries one host at a time; a host that opens it anew (its hello)
// starts a new session on the same TerminalLink, inside whatever receive the
// handler is in. Linux only: on Windows it logs why and returns null.
std::unique_ptr<TerminalListener> ListenPty(const ListenOptions& options, SessionHandler handler);
// Registers on a relay under device_id and serves the hosts it bridges.
// When the relay drops the registration (it restarted, the network failed)
// the listener registers again, waiting 50 ms doubling to 2 s between
// attempts, until it succeeds or is stopped.
std::unique_ptr<TerminalListener> ListenRelay(const std::string& relay_address, uint16_t port,
                                              uint32_t device_id, const ListenOptions& options,
                                              SessionHandler handler);

}  // namespace tvlink
