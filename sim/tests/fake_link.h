// An in-memory terminal link for handler tests: the host's side is a script
// of commands and incoming data; everything the terminal sends is recorded.
#pragma once

#include <tvlink/terminal.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace tolvasim::testing {

struct Sent {
  enum class Kind { kReply, kData, kBlock };
  Kind kind;
  uint16_t word = 0;
  uint32_t value = 0;
  std::vector<uint8_t> bytes;
};

class FakeLink final : public tvlink::TerminalLink {
 public:
  std::deque<tvlink::Command> commands;       // what the host sends, in order
  std::deque<std::vector<uint8_t>> incoming;  // data and blocks the host sends
  std::vector<Sent> sent;
  bool closed = false;

  bool ReceiveCommand(tvlink::Command& command, int32_t) override {
    if (closed || commands.empty()) return false;
    command = commands.front();
    commands.pop_front();
    return true;
  }
  bool SendReply(uint16_t word, uint32_t value) override {
    sent.push_back({Sent::Kind::kReply, word, value, {}});
    return !closed;
  }
  bool SendData(std::span<const uint8_t> bytes) override {
    sent.push_back({Sent::Kind::kData, 0, 0, {bytes.begin(), bytes.end()}});
    return !closed;
  }
  bool SendBlock(std::span<const uint8_t> bytes) override {
    sent.push_back({Sent::Kind::kBlock, 0, 0, {bytes.begin(), bytes.end()}});
    return !closed;
  }
  bool ReceiveData(std::span<uint8_t> bytes, int32_t) override { return Take(bytes); }
  bool ReceiveBlock(std::span<uint8_t> bytes, int32_t) override { return Take(bytes); }
  void Close() override { closed = true; }

 private:
  // Like the real link: a phase of another size fails rather than copying part.
  bool Take(std::span<uint8_t> bytes) {
    if (closed || incoming.empty() || incoming.front().size() != bytes.size()) return false;
    std::copy(incoming.front().begin(), incoming.front().end(), bytes.begin());
    incoming.pop_front();
    return true;
  }
};

}  // namespace tolvasim::testing
