// A link that holds back the reply of one chosen command, so that a host
// sees exactly one exchange time out while the link itself stays healthy.
#pragma once

#include <tolvasim/forwarding_link.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace tolvasim {

class LateReplyLink final : public ForwardingLink {
 public:
  LateReplyLink(tvlink::TerminalLink& inner, int32_t delay_ms)
      : ForwardingLink(inner), delay_ms_(delay_ms) {}

  // Whether the replies of the command now being served are held back.
  void SetLate(bool late) { late_ = late; }

  bool SendReply(uint16_t word, uint32_t value) override {
    if (late_) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
    return ForwardingLink::SendReply(word, value);
  }

 private:
  int32_t delay_ms_;
  bool late_ = false;
};

}  // namespace tolvasim
