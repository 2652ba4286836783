#include <tolvasim/event_push.h>
#include <tolvasim/session.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "handlers/logs/calendar.h"
#include "handlers/logs/generate.h"
#include "src/event_channel.h"

namespace tolvasim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kSerialPayload = 512;
constexpr auto kGap = std::chrono::milliseconds(400);

// The frame as a terminal sends it: A5 5A, two header bytes, the payload,
// then 0xFF plus the byte sum from the header on, little-endian.
std::vector<uint8_t> EventFrame(const std::string& payload, size_t payload_size, uint64_t index) {
  // Six bytes surround the payload, four before and two after; zero filling pads a text shorter
  // than payload_size.
  std::vector<uint8_t> frame(payload_size + 6, 0);
  frame[0] = 0xA5;
  frame[1] = 0x5A;
  frame[2] = 0x01;                                // an event record
  frame[3] = static_cast<uint8_t>(index & 0xFF);  // its sequence, low byte
  std::memcpy(frame.data() + 4, payload.data(), std::min(payload.size(), payload_size));
  // A5 5A stay out of the sum. Payload "A" with index 2 gives 0xFF + 0x01 + 0x02 + 0x41 = 0x143,
  // sent as 43 01.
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

// "short:3" spoils event 3, counted from 0; a name without a colon means event 0.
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
    // strtoull reads an empty string as 0, so "gap:" needs its own test; a leftover character
    // rejects "gap:3x".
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
  channel_ = std::make_unique<EventChannel>(options_);
  thread_ = std::thread([this] { Run(); });
}

EventPusher::~EventPusher() { Stop(); }

const std::string& EventPusher::PtyPath() const { return channel_->PtyPath(); }

void EventPusher::Stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    thread_.join();
    std::cerr << "tolva-sim: pushed " << sent_.load() << " events\n";
  }
  channel_.reset();
}

bool EventPusher::WaitUntilListened() {
  while (!stopping_) {
    if (channel_->Listened()) return true;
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
      // The first event is due at once. At a rate of 1000, 0.0025 s after the start gives 2 + 1 =
      // 3, so indexes 0 to 2 are sent, and a late pass catches up.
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
    if (channel_->SendDatagram(frame)) ++sent_;
    return;
  }
  auto write_all = [&](const uint8_t* bytes, size_t size) {
    size_t done = 0;
    const auto give_up = Clock::now() + std::chrono::milliseconds(500);
    while (done < size && !stopping_ && Clock::now() < give_up) {
      const size_t n = channel_->WriteSome(bytes + done, size - done);
      done += n;
      // The reader is slow or gone: wait a little for room, then drop the rest.
      if (n == 0) channel_->WaitForRoom(10);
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
