// A link that passes every call to another; links that change one part of
// what a terminal sends (hold a reply back, count replies) override only
// that part.
#pragma once

#include <tvlink/terminal.h>

#include <cstdint>
#include <span>

namespace tolvasim {

class ForwardingLink : public tvlink::TerminalLink {
 public:
  explicit ForwardingLink(tvlink::TerminalLink& inner) : inner_(inner) {}

  bool ReceiveCommand(tvlink::Command& command, int32_t timeout_ms) override {
    return inner_.ReceiveCommand(command, timeout_ms);
  }
  bool SendReply(uint16_t word, uint32_t value) override { return inner_.SendReply(word, value); }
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
};

}  // namespace tolvasim
