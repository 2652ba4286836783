#include <tolvasim/options.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "src/grey_png.h"
#include "src/test_block.h"

namespace tolvasim {
namespace {

// The flags that describe one terminal, as typed.
struct TerminalFlags {
  std::string type, version, code, state_file, key, device_id;
  bool save = false;
  std::string tcp, relay;
  bool pty = false;
  std::string pty_link;
  int64_t silent_after = -1, close_after = -1, corrupt_packet = -1;
  int64_t replay_packet = -1, swap_packet = -1, tamper_packet = -1;
  bool impostor = false;
  int32_t wrong_proof_delay = -1;
  std::string relay_secret_file;
  int32_t reply_delay = 0;
  std::string late_reply;
  std::string dribble;
  std::string test_block;
  std::string push_udp;
  bool push_pty = false;
  std::string push_pty_link;
  double push_rate = 1;
  uint64_t push_count = 0, push_burst = 0;
  uint32_t push_delay = 0;
  std::vector<std::string> push_faults;
};

void AddTerminalFlags(CLI::App& app, TerminalFlags& flags) {
  app.add_option("--type", flags.type, "terminal family 0..11");
  app.add_option("--version", flags.version, "family version (decimal or 0x hex)");
  app.add_option("--code", flags.code, "identification code answered to 0x52, e.g. 0x03122960")
      ->excludes("--type");
  app.add_option("--state", flags.state_file, "load the terminal state from this JSON file");
  app.add_flag("--save", flags.save, "write the state back to the --state file on exit");
  app.add_option("--key", flags.key, "communication key, 0 for none");
  app.add_option("--device-id", flags.device_id, "hexadecimal device identifier for the relay");
  auto* tcp = app.add_option("--tcp", flags.tcp, "listen on ADDRESS:PORT (port 0: a free one)");
  auto* pty = app.add_flag("--pty", flags.pty, "serve on a new pseudo-terminal");
  auto* relay = app.add_option("--relay", flags.relay, "register on the relay at HOST:PORT");
  app.add_option("--pty-link", flags.pty_link,
                 "with --pty: also reach the pseudo-terminal through a symbolic link at PATH "
                 "(e.g. a wine prefix's dosdevices/com5)")
      ->needs(pty);
  tcp->excludes(pty)->excludes(relay);
  pty->excludes(relay);
  app.add_option("--silent-after", flags.silent_after, "send nothing after N packets");
  app.add_option("--close-after", flags.close_after, "drop the link after N bytes sent");
  app.add_option("--corrupt-packet", flags.corrupt_packet, "damage sent packet N (0-based) once");
  app.add_option("--reply-delay", flags.reply_delay, "hold every reply MS milliseconds");
  app.add_option("--dribble", flags.dribble,
                 "BYTES:MS: send every exchange packet in pieces of BYTES, MS milliseconds apart");
  app.add_option("--replay-packet", flags.replay_packet, "send packet N (0-based) twice");
  app.add_option("--swap-packet", flags.swap_packet, "send packet N (0-based) after the next one");
  app.add_option("--tamper-packet", flags.tamper_packet,
                 "change a byte of packet N (0-based) under a good checksum");
  app.add_flag("--impostor", flags.impostor,
               "welcome any key proof without checking it, proving --key in return");
  app.add_option("--wrong-proof-delay", flags.wrong_proof_delay,
                 "MS before checking the proof that follows a wrong one, doubling (250)");
  app.add_option("--relay-secret-file", flags.relay_secret_file,
                 "read the relay's registration secret from the first line of FILE "
                 "(else TOLVA_RELAY_SECRET)");
  app.add_option("--late-reply", flags.late_reply,
                 "INDEX:MS: answer the INDEX-th command of a link (0-based) MS late");
  app.add_option("--test-block", flags.test_block,
                 "CODE:BYTES: also answer command CODE with a block of BYTES pattern bytes");
  auto* push_udp =
      app.add_option("--push-udp", flags.push_udp, "push events as UDP datagrams to ADDRESS:PORT");
  auto* push_pty = app.add_flag("--push-pty", flags.push_pty,
                                "push events as 518-byte frames on a pseudo-terminal of their own");
  push_udp->excludes(push_pty);
  app.add_option("--push-pty-link", flags.push_pty_link,
                 "with --push-pty: also reach it through a symbolic link at PATH")
      ->needs(push_pty);
  app.add_option("--push-rate", flags.push_rate, "events a second (default 1)")
      ->check(CLI::PositiveNumber);
  auto* count = app.add_option("--push-count", flags.push_count, "stop pushing after N events");
  app.add_option("--push-burst", flags.push_burst, "push N events as fast as they go, then stop")
      ->excludes(count)
      ->excludes("--push-rate");
  app.add_option("--push-delay", flags.push_delay, "wait MS milliseconds before the first event");
  app.add_option("--push-fault", flags.push_faults,
                 "FAULT[:INDEX]: damage event INDEX (0-based, default 0): bad-checksum, "
                 "bad-magic, short, long, mid-frame, gap; repeatable");
}

// Splits at the last colon, so a host may contain colons itself: "::1:7000" gives host "::1" and
// port 7000. An empty host is refused here and an empty port by ParseNumber. Port 0 passes, and
// hex works too: "0x1F90" is port 8080.
std::pair<std::string, uint16_t> ParseHostPort(const std::string& text, const std::string& what) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    throw std::runtime_error(what + " wants HOST:PORT, got '" + text + "'");
  }
  const uint32_t port = ParseNumber(text.substr(colon + 1), what + " port");
  // Must come before the cast, which would turn 65536 into port 0.
  if (port > 65535) throw std::runtime_error(what + " port above 65535");
  return {text.substr(0, colon), static_cast<uint16_t>(port)};
}

TerminalOptions Resolve(const TerminalFlags& flags) {
  TerminalOptions options;
  if (!flags.state_file.empty()) {
    options.state = LoadState(flags.state_file);
    options.state_file = flags.state_file;
    if (flags.save) options.save_to = flags.state_file;
  } else if (flags.save) {
    throw std::runtime_error("--save needs --state FILE");
  } else {
    // An unprepared terminal is a family-3 one: every command Part knows it.
    options.state.identity.identity = *IdentityOf(3, 0x312, nullptr);
  }

  std::string error;
  if (!flags.code.empty()) {
    if (!flags.version.empty()) throw std::runtime_error("--code already carries the version");
    options.state.identity.identity = IdentityFromCode(ParseNumber(flags.code, "--code"));
  } else if (!flags.type.empty() || !flags.version.empty()) {
    const Identity current = options.state.identity.identity;
    const int family =
        flags.type.empty() ? current.family : static_cast<int>(ParseNumber(flags.type, "--type"));
    const uint32_t version = flags.version.empty() ? (flags.type.empty() ? current.version : 0)
                                                   : ParseNumber(flags.version, "--version");
    const auto identity = IdentityOf(family, version, &error);
    if (!identity) throw std::runtime_error(error);
    options.state.identity.identity = *identity;
  }
  if (!flags.key.empty()) options.state.link.key = ParseNumber(flags.key, "--key");
  if (!flags.device_id.empty()) {
    const std::string& id = flags.device_id;
    const bool prefixed = id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X');
    options.state.link.device_id = ParseNumber(prefixed ? id : "0x" + id, "--device-id");
  }

  if (flags.pty) {
    options.link.kind = LinkChoice::Kind::kPty;
    options.link.pty_link = flags.pty_link;
  } else if (!flags.relay.empty()) {
    options.link.kind = LinkChoice::Kind::kRelay;
    std::tie(options.link.address, options.link.port) = ParseHostPort(flags.relay, "--relay");
  } else if (!flags.tcp.empty()) {
    std::tie(options.link.address, options.link.port) = ParseHostPort(flags.tcp, "--tcp");
  }

  options.faults.silent_after_packets = flags.silent_after;
  options.faults.close_after_bytes = flags.close_after;
  options.faults.corrupt_packet = flags.corrupt_packet;
  if (flags.reply_delay < 0) throw std::runtime_error("--reply-delay must not be negative");
  options.faults.reply_delay_ms = flags.reply_delay;
  options.faults.replay_packet = flags.replay_packet;
  options.faults.swap_packet = flags.swap_packet;
  options.faults.tamper_packet = flags.tamper_packet;
  options.faults.accept_any_proof = flags.impostor;
  if (flags.wrong_proof_delay >= 0) options.wrong_proof_delay_ms = flags.wrong_proof_delay;
  // The secret comes from a file or the environment, never the command line,
  // where every user of the machine could read it.
  if (!flags.relay_secret_file.empty()) {
    std::ifstream in(flags.relay_secret_file);
    if (!in) throw std::runtime_error("cannot read " + flags.relay_secret_file);
    std::getline(in, options.relay_secret);
    if (!options.relay_secret.empty() && options.relay_secret.back() == '\r') {
      options.relay_secret.pop_back();
    }
  } else if (const char* env = std::getenv("TOLVA_RELAY_SECRET")) {
    options.relay_secret = env;
  }
  if (!flags.late_reply.empty()) {
    const size_t colon = flags.late_reply.find(':');
    if (colon == std::string::npos) throw std::runtime_error("--late-reply wants INDEX:MS");
    options.session_faults.late_reply_index =
        ParseNumber(flags.late_reply.substr(0, colon), "--late-reply index");
    options.session_faults.late_reply_ms =
        static_cast<int32_t>(ParseNumber(flags.late_reply.substr(colon + 1), "--late-reply ms"));
  }
  if (!flags.dribble.empty()) {
    const size_t colon = flags.dribble.find(':');
    if (colon == std::string::npos) throw std::runtime_error("--dribble wants BYTES:MS");
    const uint32_t bytes = ParseNumber(flags.dribble.substr(0, colon), "--dribble bytes");
    const uint32_t ms = ParseNumber(flags.dribble.substr(colon + 1), "--dribble ms");
    if (bytes == 0 || bytes > 1u << 20) throw std::runtime_error("--dribble bytes: 1 to 1 MiB");
    if (ms > 60000) throw std::runtime_error("--dribble ms: at most 60000");
    options.faults.dribble_bytes = static_cast<int32_t>(bytes);
    options.faults.dribble_ms = static_cast<int32_t>(ms);
  }
  if (!flags.test_block.empty()) {
    const size_t colon = flags.test_block.find(':');
    if (colon == std::string::npos) throw std::runtime_error("--test-block wants CODE:BYTES");
    const uint32_t code = ParseNumber(flags.test_block.substr(0, colon), "--test-block code");
    if (code > 0xFFFF) throw std::runtime_error("--test-block code above 0xFFFF");
    const uint32_t bytes = ParseNumber(flags.test_block.substr(colon + 1), "--test-block bytes");
    // The largest block a command brings back, with room to spare.
    if (bytes > 64u << 20) throw std::runtime_error("--test-block bytes above 64 MiB");
    options.handlers = WithTestBlock(static_cast<uint16_t>(code), bytes);
  }
  PushOptions& push = options.push;
  if (!flags.push_udp.empty()) {
    push.channel = PushOptions::Channel::kUdp;
    std::tie(push.address, push.port) = ParseHostPort(flags.push_udp, "--push-udp");
  } else if (flags.push_pty) {
    push.channel = PushOptions::Channel::kPty;
    push.pty_link = flags.push_pty_link;
  }
  push.rate = flags.push_burst > 0 ? 0 : flags.push_rate;
  push.count = flags.push_burst > 0 ? flags.push_burst : flags.push_count;
  push.delay_ms = flags.push_delay;
  for (const std::string& fault : flags.push_faults) push.faults.push_back(ParsePushFault(fault));
  if (push.channel == PushOptions::Channel::kNone && (!push.faults.empty() || push.count > 0)) {
    throw std::runtime_error("the --push-* flags need --push-udp or --push-pty");
  }
  return options;
}

std::string UsageError(const CLI::ParseError& error) {
  return std::string(error.what()) + " (tolva-sim --help lists the flags)";
}

}  // namespace

// Accepts decimal, 0x hex and 0b binary: "0x10" is 16, "0b101" is 5. A leading zero does not mean
// octal, so "010" is 10. Signs, spaces and values above 32 bits are refused, and what opens the
// error message to name the flag at fault.
uint32_t ParseNumber(const std::string& text, const std::string& what) {
  int base = 10;
  std::string_view digits = text;
  // A bare "0x" is too short to count as a prefix. It stays decimal, parsing stops at the 'x', and
  // the check at the end refuses it.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
    base = 2;
    digits.remove_prefix(2);
  }
  uint32_t value = 0;
  const auto [end, status] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars reports success as soon as it has read some digits, so "12ab" would pass as 12
  // without the comparison of end.
  if (digits.empty() || status != std::errc() || end != digits.data() + digits.size()) {
    throw std::runtime_error(what + ": '" + text + "' is not a 32-bit unsigned number");
  }
  return value;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CLI::App app("tolva-sim: a simulated fingerprint, card and password terminal", "tolva-sim");
  TerminalFlags top;
  AddTerminalFlags(app, top);
  std::vector<std::string> terminal_texts;
  app.add_option("--terminal", terminal_texts,
                 "one more terminal, described by the flags above in one argument, e.g. "
                 "--terminal \"--type 8 --tcp 127.0.0.1:0\"; repeatable");

  CommandLine result;
  app.add_option("--ready-file", result.ready_file,
                 "also write the ready lines to FILE; stop when FILE is deleted");
  app.add_option("--lifetime", result.lifetime_s, "stop after this many seconds");
  app.add_option("--save-request", result.save_request_file,
                 "whenever FILE appears, write each terminal's state to its --state file, "
                 "then delete FILE");
  app.add_option("--load-request", result.load_request_file,
                 "whenever FILE appears, read each terminal's state from its --state file "
                 "again, then delete FILE");
  app.add_option("--stopped-file", result.stopped_file,
                 "once stopped, write the exit status to FILE");
  app.add_option("--glyph-pictures", result.glyph_pictures,
                 "write a PNG of each glyph name stored or read into FOLDER");
  app.add_option("--pcap", result.pcap_file,
                 "write what every terminal sends and receives to the capture file FILE, "
                 "each connection a TCP stream of its own");
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.show_help = true;
    result.help = app.help();
    return result;
  } catch (const CLI::ParseError& error) {
    throw std::runtime_error(UsageError(error));
  }
  if (!result.glyph_pictures.empty() && !WritesPictures()) {
    throw std::runtime_error(
        "--glyph-pictures: this build writes no pictures (they need libpng: use the Linux "
        "tolva-sim)");
  }

  // Top-level terminal flags and --terminal together would leave it unclear
  // which terminal they describe.
  bool top_given = false;
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    const bool program_flag = name == "--terminal" || name == "--ready-file" ||
                              name == "--lifetime" || name == "--save-request" ||
                              name == "--load-request" || name == "--stopped-file" ||
                              name == "--glyph-pictures" || name == "--pcap";
    if (!program_flag && option->count() > 0) top_given = true;
  }
  if (terminal_texts.empty() || top_given) result.terminals.push_back(Resolve(top));
  for (const std::string& text : terminal_texts) {
    CLI::App one("--terminal", "tolva-sim");
    TerminalFlags flags;
    AddTerminalFlags(one, flags);
    try {
      one.parse(text, false);
    } catch (const CLI::ParseError& error) {
      throw std::runtime_error("--terminal \"" + text + "\": " + error.what());
    }
    result.terminals.push_back(Resolve(flags));
  }
  return result;
}

}  // namespace tolvasim
