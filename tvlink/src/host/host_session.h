// One open link as the host drives it: the exchange with its sequence
// numbers. Each command takes the next sequence number; the replies, data
// and blocks the host then receives must carry it, and anything carrying an
// older one (the late answer to an exchange that timed out) is dropped
// unread. Data and blocks the host sends carry it too.
//
// The owner locks Mutex() around every call, so that two threads sharing a
// machine number take turns instead of mixing packets.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "wire/handshake.h"
#include "wire/packet_channel.h"
#include "wire/relay_protocol.h"

namespace tvlink {

class HostSession {
 public:
  explicit HostSession(std::unique_ptr<Link> link);

  // The link-opening handshake (see wire/handshake.h).
  OpenStatus Open(uint32_t key, Deadline deadline);

  bool SendCommand(uint16_t code, uint16_t sub_code, uint32_t parameter, int32_t timeout_ms);
  bool ReceiveReply(uint16_t& word, uint32_t& value, int32_t timeout_ms);
  bool SendData(std::span<const uint8_t> bytes);
  bool ReceiveData(std::span<uint8_t> bytes, int32_t timeout_ms);
  bool SendBlock(std::span<const uint8_t> bytes);
  bool ReceiveBlock(std::span<uint8_t> bytes, int32_t timeout_ms);
  bool SendPowerOn();

  // Any thread: ends the link; a call blocked on it returns at once.
  void Shutdown() { channel_.Shutdown(); }
  std::mutex& Mutex() { return mutex_; }
  PacketChannel& Channel() { return channel_; }

 private:
  OpenStatus Handshake(uint32_t key, uint32_t tag, std::span<const uint8_t> hello,
                       const EphemeralKey& own, Transcript& transcript, Deadline deadline);
  // The next exchange packet that answers the current command.
  IoStatus NextAnswer(Packet& out, Deadline deadline, const BlockTarget* target = nullptr);

  std::mutex mutex_;
  PacketChannel channel_;
  uint32_t next_sequence_ = 1;
  uint32_t sequence_ = 0;  // of the command last sent; 0 before the first
};

// A caller's receive time-out; 0 or less means the default.
Deadline ReceiveDeadline(int32_t timeout_ms);

}  // namespace tvlink
