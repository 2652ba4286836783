// The UDP capture loop: one datagram, one frame. Datagrams are taken without
// waiting while they keep coming; only an empty queue waits, 200 ms at a
// time, so that a stop is noticed soon.
#include "events/capture_run.h"
#include "events/event_frame.h"
#include "platform/udp_socket.h"

namespace tolva::events {

int32_t RunUdpCapture(CaptureRun& run) {
  const auto socket = platform::UdpReceiver::Open(run.udp_port, run.receive_buffer_bytes);
  if (!socket) return 0;
  run.SetPhase(CaptureRun::Phase::kListening);
  CaptureCounters& counts = run.counters;
  uint8_t datagram[kDatagramBufferBytes];
  while (run.keep_running.load(std::memory_order_relaxed)) {
    size_t length = 0;
    uint32_t sender = 0;
    switch (socket->Receive(datagram, length, sender)) {
      case platform::UdpReceive::kNothing:
        socket->WaitReadable(200);
        continue;
      case platform::UdpReceive::kFailed:
        continue;
      case platform::UdpReceive::kTooLong:
        Bump(counts.received);
        Bump(counts.too_long);
        break;
      case platform::UdpReceive::kDatagram:
        Bump(counts.received);
        if (length < kFrameOverhead) {
          Bump(counts.too_short);
        } else if (run.sender_filter != 0 && run.sender_filter != sender) {
          Bump(counts.other_sender);
        } else if (!EventFrameValid(datagram, length)) {
          Bump(counts.bad_frame);
        } else {
          datagram[length - 2] = 0;
          run.Deliver(datagram + kPayloadOffset);
        }
        break;
    }
    counts.overflow.store(socket->Overflows(), std::memory_order_relaxed);
  }
  return 1;
}

}  // namespace tolva::events
