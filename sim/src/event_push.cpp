#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <tolvasim/event_push.h>
#include <tolvasim/session.h>
#include <tvlink/address_policy.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "handlers/logs/calendar.h"
#include "handlers/logs/generate.h"

namespace tolvasim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kSerialPayload = 512;
constexpr auto kGap = std::chrono::milliseconds(400);

// The frame as a terminal sends it: A5 5A, two header bytes, the payload,
// then 0xFF plus the byte sum from the header on, little-endian.
std::vector<uint8_t> EventFrame(const std::string& payload, size_t payload_size, uint64_t index) {
  std::vector<uint8_t> frame(payload_size + 6, 0);
  frame[0] = 0xA5;
  frame[1] = 0x5A;
  frame[2] = 0x01;                                // an event record
  frame[3] = static_cast<uint8_t>(index & 0xFF);  // its sequence, low byte
  std::memcpy(frame.data() + 4, payload.data(), std::min(payload.size(), payload_size));
  uint32_t sum = 0xFF;
  for (size_t i = 2; i < payload_size + 4; ++i) sum += frame[i];
  frame[payload_size + 4] = static_cast<uint8_t>(sum);
  frame[payload_size + 5] = static_cast<uint8_t>(sum >> 8);
  return frame;
}

// What the event says: the punch as text.
std::string PunchText(const logs::GeneralRecord& punch) {
  return logs::TimeText(punch.time) + " enroll " + std::to_string(punch.enroll) + " verify " +
         std::to_string(punch.verify) + " status " + std::to_string(punch.status);
}

bool Has(const PushOptions& options, PushFault fault, uint64_t index) {
  for (const auto& [kind, at] : options.faults) {
    if (kind == fault && at == index) return true;
  }
  return false;
}

}  // namespace

std::pair<PushFault, uint64_t> ParsePushFault(const std::string& text) {
  static const std::pair<const char*, PushFault> kNames[] = {
      {"bad-checksum", PushFault::kBadChecksum},
      {"bad-magic", PushFault::kBadMagic},
      {"short", PushFault::kShort},
      {"long", PushFault::kLong},
      {"mid-frame", PushFault::kMidFrame},
      {"gap", PushFault::kGap}};
  const size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  uint64_t index = 0;
  if (colon != std::string::npos) {
    const std::string digits = text.substr(colon + 1);
    char* end = nullptr;
    index = std::strtoull(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0')
      throw std::runtime_error("--push-fault: bad index in " + text);
  }
  for (const auto& [known, fault] : kNames) {
    if (name == known) return {fault, index};
  }
  throw std::runtime_error("--push-fault: unknown fault '" + name +
                           "' (bad-checksum, bad-magic, short, long, mid-frame, gap)");
}

EventPusher::EventPusher(PushOptions options, SharedState& state)
    : options_(std::move(options)), state_(state) {
  if (options_.channel == PushOptions::Channel::kUdp) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options_.port);
    if (inet_pton(AF_INET, options_.address.c_str(), &to.sin_addr) != 1) {
      throw std::runtime_error("--push-udp wants an IPv4 address, got '" + options_.address + "'");
    }
    // The links' allow-list holds for the datagrams too.
    if (!tvlink::net::AddressAllowed(ntohl(to.sin_addr.s_addr))) {
      throw std::runtime_error("--push-udp: " + options_.address +
                               " is outside TVLINK_ALLOWED_NETWORKS");
    }
    // Not connected: a host not listening yet must not turn later sends
    // into errors.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("cannot make the event socket");
    static_assert(sizeof to <= sizeof udp_to_);
    std::memcpy(udp_to_, &to, sizeof to);
  } else {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0 ||
        ptsname_r(fd_, name, sizeof name) != 0) {
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot make the event pseudo-terminal");
    }
    pty_path_ = name;
    if (!options_.pty_link.empty()) {
      std::error_code error;
      std::filesystem::remove(options_.pty_link, error);
      std::filesystem::create_symlink(pty_path_, options_.pty_link, error);
      if (error) {
        close(fd_);
        throw std::runtime_error("cannot link " + options_.pty_link + ": " + error.message());
      }
    }
  }
  thread_ = std::thread([this] { Run(); });
}

EventPusher::~EventPusher() { Stop(); }

void EventPusher::Stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    thread_.join();
    std::cerr << "tolva-sim: pushed " << sent_.load() << " events\n";
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!options_.pty_link.empty()) {
    std::error_code ignored;
    std::filesystem::remove(options_.pty_link, ignored);
  }
}

// A new line is cooked (canonical, echoing) until its reader sets it raw.
bool EventPusher::WaitUntilListened() {
  while (!stopping_) {
    termios line{};
    if (tcgetattr(fd_, &line) == 0 && (line.c_lflag & ICANON) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void EventPusher::Run() {
  if (options_.channel == PushOptions::Channel::kPty && !WaitUntilListened()) return;
  const auto start = Clock::now() + std::chrono::milliseconds(options_.delay_ms);
  while (!stopping_ && Clock::now() < start)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  uint64_t index = 0;
  while (!stopping_ && (options_.count == 0 || index < options_.count)) {
    // Events fall due on a fixed schedule; those due are sent at once, then
    // the thread sleeps a little, so high rates cost no sleep per event.
    uint64_t due = options_.count == 0 ? index + 1024 : options_.count;
    if (options_.rate > 0) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      due = static_cast<uint64_t>(elapsed * options_.rate) + 1;
      if (options_.count != 0) due = std::min(due, options_.count);
    }
    for (; index < due && !stopping_; ++index) SendEvent(index);
    if (options_.rate > 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void EventPusher::SendEvent(uint64_t index) {
  // The punch is the terminal's own record first, then its event.
  const logs::GeneralRecord punch = state_.With([&](TerminalState& state) {
    const auto layout = logs::FormatsOf(state.identity.identity).general;
    logs::GeneralRecord record =
        logs::Punch(index, logs::DeviceSecondsNow(), layout, state.general_log.extended_verify);
    state.general_log.records.push_back(record);
    return record;
  });
  const std::string text = PunchText(punch);
  const bool udp = options_.channel == PushOptions::Channel::kUdp;
  std::vector<uint8_t> frame = EventFrame(
      text, udp ? (Has(options_, PushFault::kLong, index) ? 594 : text.size()) : kSerialPayload,
      index);
  if (Has(options_, PushFault::kBadChecksum, index)) frame[frame.size() - 2] ^= 0x01;
  if (Has(options_, PushFault::kBadMagic, index)) frame[1] = 0x5B;
  if (Has(options_, PushFault::kShort, index)) frame.resize(udp ? 5 : frame.size() / 2);

  if (udp) {
    if (sendto(fd_, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(udp_to_),
               sizeof(sockaddr_in)) == static_cast<ssize_t>(frame.size())) {
      ++sent_;
    }
    return;
  }
  auto write_all = [&](const uint8_t* bytes, size_t size) {
    size_t done = 0;
    const auto give_up = Clock::now() + std::chrono::milliseconds(500);
    while (done < size && !stopping_ && Clock::now() < give_up) {
      const ssize_t n = write(fd_, bytes + done, size - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      // The reader is slow or gone: wait a little for room, then drop the rest.
      pollfd room{fd_, POLLOUT, 0};
      poll(&room, 1, 10);
    }
  };
  if (Has(options_, PushFault::kMidFrame, index)) {
    const std::vector<uint8_t> earlier =
        EventFrame("an earlier event", kSerialPayload, index + 1000);
    write_all(earlier.data() + earlier.size() - 300, 300);
  }
  if (Has(options_, PushFault::kGap, index)) {
    write_all(frame.data(), frame.size() / 2);
    std::this_thread::sleep_for(kGap);
    write_all(frame.data() + frame.size() / 2, frame.size() - frame.size() / 2);
  } else {
    write_all(frame.data(), frame.size());
  }
  ++sent_;
}

}  // namespace tolvasim
