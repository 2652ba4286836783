// A link that holds back the reply of one chosen command, so that a host
// sees exactly one exchange time out while the link itself stays healthy.
#pragma once

#include <tvlink/terminal.h>

#include <chrono>
#include <thread>

namespace tolvasim {

class LateReplyLink final : public tvlink::TerminalLink {
 public:
  LateReplyLink(tvlink::TerminalLink& inner, int32_t delay_ms)
      : inner_(inner), delay_ms_(delay_ms) {}

  // Whether the replies of the command now being served are held back.
  void SetLate(bool late) { late_ = late; }

  bool ReceiveCommand(tvlink::Command& command, int32_t timeout_ms) override {
    return inner_.ReceiveCommand(command, timeout_ms);
  }
  bool SendReply(uint16_t word, uint32_t value) override {
    if (late_) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
    return inner_.SendReply(word, value);
  }
  bool SendData(std::span<const uint8_t> bytes) override { return inner_.SendData(bytes); }
  bool SendBlock(std::span<const uint8_t> bytes) override { return inner_.SendBlock(bytes); }
  bool ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms) override {
    return inner_.ReceiveData(bytes, timeout_ms);
  }
  bool ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms) override {
    return inner_.ReceiveBlock(bytes, timeout_ms);
  }
  void Close() override { inner_.Close(); }

 private:
  tvlink::TerminalLink& inner_;
  int32_t delay_ms_;
  bool late_ = false;
};

}  // namespace tolvasim
