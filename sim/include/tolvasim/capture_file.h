// A capture file of everything the simulator's terminals send and receive
// (`tolva-sim --pcap FILE`), for Wireshark and tshark with the dissector of
// tools/dissector/. The classic pcap format, link type RAW (101): each
// record is an IPv4 packet carrying a TCP segment. Every connection is a TCP
// stream of its own, opened (SYN, SYN-ACK, ACK) when the connection starts
// and closed (FIN both ways) when it ends, so that TCP reassembly puts the
// transport's packets together whatever their size. Addresses are
// 127.0.0.1 at both ends; the listening end has the port the connection was
// made to (the terminal's TCP port, the relay's port, 5005 for the
// pseudo-terminal), the other end a port of its own per stream from 49152
// up. docs/dissector.md describes it.
#pragma once

#include <tvlink/terminal.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace tolvasim {

class CaptureFile : public std::enable_shared_from_this<CaptureFile> {
 public:
  // Creates (or empties) the file and writes its header; throws
  // std::runtime_error when it cannot.
  static std::shared_ptr<CaptureFile> Create(const std::string& path);
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // A new stream for one connection of a terminal; it holds the file open.
  std::unique_ptr<tvlink::ConnectionTap> Stream(const tvlink::TapConnection& connection);

  // One TCP segment from the source port to the destination port: the whole
  // IPv4 record, written at once. At most kSegmentBytes bytes.
  struct Segment {
    uint16_t source_port = 0;
    uint16_t destination_port = 0;
    uint32_t sequence = 0;
    uint32_t acknowledgement = 0;
    uint8_t flags = 0;
  };
  void Write(const Segment& segment, std::span<const uint8_t> bytes);

  // The largest TCP payload of one record (an IPv4 packet holds 65,535 bytes).
  static constexpr size_t kSegmentBytes = 65000;

  // The connecting end's port of the next stream: 49152, 49153, ...
  uint16_t NextClientPort();

 private:
  explicit CaptureFile(std::FILE* file) : file_(file) {}

  std::mutex mutex_;
  std::FILE* file_;
  uint32_t streams_ = 0;
  uint16_t ip_id_ = 0;
};

}  // namespace tolvasim
