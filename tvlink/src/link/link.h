// The link: a byte stream to one peer. Every kind (TCP, serial, relay, the
// in-memory pair of the tests) implements this one interface; the packet
// channel above it knows nothing of the kind except its LinkTraits.
//
// Contract, per operation:
//
// Write(bytes, deadline)
//   Blocks until every byte is handed to the operating system, the deadline
//   passes or the link fails. Returns kOk only when all bytes went out; after
//   any other result part of them may have gone and the link must be treated
//   as broken by a stream user (a serial user may retransmit). The caller
//   keeps ownership of `bytes`. One thread writes at a time.
//
// Read(buffer, got, deadline)
//   Blocks until at least one byte is available, the deadline passes or the
//   link fails. On kOk writes 1..buffer.size() bytes to `buffer` and sets
//   `got`; never kOk with nothing. kTimeout when the deadline passed with no
//   byte, kClosed when the peer ended the stream, kError for a failure of
//   the device or socket. One thread reads at a time (it may be another than
//   the writer).
//
// WritePieces(pieces, deadline)
//   Write of the pieces one after the other, as one: the same contract.
//   Stream links hand them to the system in one gathered call, so a packet's
//   header, bytes and CRC need not be copied together; the default joins
//   them and calls Write (a packet stays one Write for the links that count
//   packets, such as a terminal's fault plan).
//
// ReadSpill(first, spill, got, deadline)
//   Read that fills `first` and puts what arrives beyond it in `spill`: the
//   same contract, `got` counting both (first's bytes come first). Stream
//   links do it in one scattered call, so a block's bytes land where they
//   belong; the default reads into `first` only. `first` is not empty.
//
// Shutdown()
//   Never blocks and may be called from any thread, any number of times:
//   wakes a Read or Write blocked on another thread, which then returns
//   kClosed, as does every later call. The descriptor itself is released by
//   the destructor, so a woken thread never touches a reused handle.
//
// The destructor may run only when no other thread is inside a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "link/deadline.h"

namespace tvlink {

enum class IoStatus { kOk, kTimeout, kClosed, kError, kDamaged };

const char* IoStatusName(IoStatus status);

struct LinkTraits {
  // False for serial lines: bytes may be lost or damaged, so packets are
  // acknowledged and retransmitted.
  bool reliable = true;
  // Data bytes per block segment (stream links: 1 MiB, kStreamSegmentBytes).
  uint32_t segment_bytes = 1 << 20;
};

class Link {
 public:
  virtual ~Link() = default;
  virtual IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) = 0;
  virtual IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) = 0;
  virtual IoStatus WritePieces(std::span<const std::span<const uint8_t>> pieces, Deadline deadline);
  virtual IoStatus ReadSpill(std::span<uint8_t> first, std::span<uint8_t> spill, size_t& got,
                             Deadline deadline);
  virtual void Shutdown() = 0;
  virtual LinkTraits Traits() const = 0;
};

}  // namespace tvlink
