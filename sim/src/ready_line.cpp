/*
 * Turns one line of simulator output into a ReadyLine, or into nothing when the line is not a
 * well-formed announcement. The second word picks the form of the rest: tcp and relay addresses go
 * through SplitHostPort, a pty path is taken as it stands.
 */
#include <tolvasim/ready_line.h>

#include <charconv>
#include <sstream>

namespace tolvasim {
namespace {

bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(begin, end, port);
  if (status != std::errc() || stop != end || begin == end) return false;
  host = text.substr(0, colon);
  return true;
}

}  // namespace

std::optional<ReadyLine> ParseReadyLine(const std::string& line) {
  std::istringstream words(line);
  std::string ready;
  ReadyLine parsed;
  if (!(words >> ready >> parsed.kind) || ready != "ready") return std::nullopt;
  // Takes the rest of the line, blanks included, since the relay form has several words.
  std::getline(words >> std::ws, parsed.where);
  if (parsed.where.empty()) return std::nullopt;
  if (parsed.kind == "tcp") {
    if (!SplitHostPort(parsed.where, parsed.host, parsed.port)) return std::nullopt;
  } else if (parsed.kind == "pty") {
    parsed.path = parsed.where;
  } else if (parsed.kind == "relay") {
    // "127.0.0.1:7000 device 1a2b"
    std::istringstream relay(parsed.where);
    std::string address, device_word;
    if (!(relay >> address >> device_word >> parsed.device) || device_word != "device" ||
        !SplitHostPort(address, parsed.host, parsed.port)) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace tolvasim
