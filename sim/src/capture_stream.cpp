// One connection of a terminal as a TCP stream of the capture file.
#include <tolvasim/capture_file.h>

#include <algorithm>
#include <mutex>

namespace tolvasim {
// Named, not anonymous: the simulator compiles in unity batches.
namespace capture_stream_detail {

constexpr uint8_t kFin = 0x01;
constexpr uint8_t kSyn = 0x02;
constexpr uint8_t kPush = 0x08;
constexpr uint8_t kAck = 0x10;
// The port a pseudo-terminal's stream is shown on: the terminals' TCP port.
constexpr uint16_t kPtyPort = 5005;

class CaptureStream final : public tvlink::ConnectionTap {
 public:
  CaptureStream(std::shared_ptr<CaptureFile> file, const tvlink::TapConnection& connection)
      : file_(std::move(file)) {
    const uint16_t listening = connection.port ? connection.port : kPtyPort;
    const uint16_t connecting = file_->NextClientPort();
    // The terminal listens for hosts and on its pseudo-terminal; it
    // connects to a relay.
    const bool terminal_listens = connection.kind == tvlink::TapConnection::Kind::kHost ||
                                  connection.kind == tvlink::TapConnection::Kind::kPty;
    terminal_ = {terminal_listens ? listening : connecting, 1000};
    peer_ = {terminal_listens ? connecting : listening, 5000};
    Side& client = terminal_listens ? peer_ : terminal_;
    Side& server = terminal_listens ? terminal_ : peer_;
    std::lock_guard lock(mutex_);
    Control(client, server, kSyn);
    Control(server, client, kSyn | kAck);
    Control(client, server, kAck);
  }

  ~CaptureStream() override {
    std::lock_guard lock(mutex_);
    Control(terminal_, peer_, kFin | kAck);
    Control(peer_, terminal_, kFin | kAck);
    Control(terminal_, peer_, kAck);
  }

  void Sent(std::span<const uint8_t> bytes) override { Carry(terminal_, peer_, bytes); }
  void Received(std::span<const uint8_t> bytes) override { Carry(peer_, terminal_, bytes); }

 private:
  struct Side {
    uint16_t port = 0;
    uint32_t next = 0;  // the sequence number of its next byte
  };

  // SYN and FIN count as one byte of the sequence.
  void Control(Side& from, const Side& to, uint8_t flags) {
    file_->Write({from.port, to.port, from.next, (flags & kAck) ? to.next : 0, flags}, {});
    if (flags & (kSyn | kFin)) ++from.next;
  }

  void Carry(Side& from, const Side& to, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    while (!bytes.empty()) {
      const size_t count = std::min(bytes.size(), CaptureFile::kSegmentBytes);
      file_->Write({from.port, to.port, from.next, to.next, kPush | kAck}, bytes.first(count));
      from.next += static_cast<uint32_t>(count);
      bytes = bytes.subspan(count);
    }
  }

  std::shared_ptr<CaptureFile> file_;
  std::mutex mutex_;  // a send and a receive may come from two threads
  Side terminal_;
  Side peer_;
};

}  // namespace capture_stream_detail

std::unique_ptr<tvlink::ConnectionTap> CaptureFile::Stream(
    const tvlink::TapConnection& connection) {
  return std::make_unique<capture_stream_detail::CaptureStream>(shared_from_this(), connection);
}

}  // namespace tolvasim
