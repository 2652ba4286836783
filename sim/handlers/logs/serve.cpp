#include "handlers/logs/serve.h"

#include <tolvasim/handlers.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "handlers/logs/log_state.h"
#include "handlers/logs/wire.h"

namespace tolvasim::logs {
namespace {

// How long the terminal waits for the host's data phases.
constexpr int32_t kHostDataTimeoutMs = 10000;
// Closing value of a general-log read whose records use the extended
// verify encoding.
constexpr uint32_t kExtendedVerifyClosing = 1000;

// One log as the serving code sees it, whichever kind.
class LogView {
 public:
  LogView(TerminalState& state, LogKind kind)
      : state_(state), kind_(kind), formats_(FormatsOf(state.identity.identity)) {
    if (kind == LogKind::General) {
      Materialise(state.general_log, state.identity.identity, ClockNow(state.device.clock));
    } else {
      Materialise(state.super_log, state.identity.identity);
    }
  }

  uint32_t RecordSize() const {
    return kind_ == LogKind::General ? formats_.general_size : formats_.super_size;
  }
  uint32_t Total() const {
    const auto& raw = kind_ == LogKind::General ? state_.general_log.raw : state_.super_log.raw;
    if (!RawFile().empty()) return static_cast<uint32_t>(raw.size() / RecordSize());
    return static_cast<uint32_t>(kind_ == LogKind::General ? state_.general_log.records.size()
                                                           : state_.super_log.records.size());
  }
  uint32_t& Position() {
    return kind_ == LogKind::General ? state_.general_log.read_position
                                     : state_.super_log.read_position;
  }
  bool& Counted() {
    return kind_ == LogKind::General ? state_.general_log.counted : state_.super_log.counted;
  }
  uint32_t Closing() const {
    return kind_ == LogKind::General && state_.general_log.extended_verify ? kExtendedVerifyClosing
                                                                           : 0;
  }
  bool Acknowledged() const { return formats_.acknowledged; }
  bool TwoBlocks() const { return formats_.two_blocks; }

  // The wire bytes of records first..first+count-1 (0-based), valid until
  // the log changes.
  std::span<const uint8_t> Bytes(uint32_t first, uint32_t count) const {
    return AllBytes().subspan(size_t{first} * RecordSize(), size_t{count} * RecordSize());
  }

 private:
  std::span<const uint8_t> AllBytes() const {
    if (!RawFile().empty()) {
      return kind_ == LogKind::General ? state_.general_log.raw : state_.super_log.raw;
    }
    if (kind_ == LogKind::General) {
      auto& book = state_.general_log;
      const bool extended = book.extended_verify;
      const GeneralLayout layout = formats_.general;
      return book.encoded.Of(book.records, static_cast<uint32_t>(layout) * 2 + (extended ? 1 : 0),
                             RecordSize(),
                             [&](const GeneralRecord& record, std::vector<uint8_t>& out) {
                               EncodeGeneral(record, layout, extended, out);
                             });
    }
    auto& book = state_.super_log;
    const SuperLayout layout = formats_.super;
    return book.encoded.Of(book.records, static_cast<uint32_t>(layout), RecordSize(),
                           [&](const SuperRecord& record, std::vector<uint8_t>& out) {
                             EncodeSuper(record, layout, out);
                           });
  }

  const std::string& RawFile() const {
    return kind_ == LogKind::General ? state_.general_log.raw_file : state_.super_log.raw_file;
  }

  TerminalState& state_;
  LogKind kind_;
  LogFormats formats_;
};

std::vector<uint8_t> Le32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

bool ReceiveWord(tvlink::TerminalLink& link, uint32_t& value) {
  uint8_t bytes[4];
  if (!link.ReceiveData(bytes, kHostDataTimeoutMs)) return false;
  value = bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  return true;
}

// Sends records first..first+n-1 the way the read asks for them: one block,
// or the two counts and two blocks. The first block carries the older half,
// as a terminal whose ring of records wrapped around sends it.
bool SendRecords(tvlink::TerminalLink& link, const LogView& log, uint32_t first, uint32_t n,
                 bool two_blocks) {
  const std::span<const uint8_t> bytes = log.Bytes(first, n);
  if (!two_blocks) return link.SendBlock(bytes);
  const uint32_t c1 = (n + 1) / 2;
  const uint32_t c2 = n - c1;
  std::vector<uint8_t> counts = Le32(c1);
  const std::vector<uint8_t> second = Le32(c2);
  counts.insert(counts.end(), second.begin(), second.end());
  if (!link.SendData(counts)) return false;
  const size_t split = size_t{c1} * log.RecordSize();
  if (c1 != 0 && !link.SendBlock(bytes.first(split))) return false;
  if (c2 != 0 && !link.SendBlock(bytes.subspan(split))) return false;
  return true;
}

// Records, acknowledgement and closing reply; true when the host
// acknowledged all n.
bool Deliver(tvlink::TerminalLink& link, const LogView& log, uint32_t first, uint32_t n,
             bool two_blocks, bool acknowledged) {
  if (!link.SendReply(1, n)) return false;
  if (!SendRecords(link, log, first, n, two_blocks)) return false;
  uint32_t acknowledgement = n;
  if (acknowledged && !ReceiveWord(link, acknowledgement)) return false;
  if (!link.SendReply(1, log.Closing())) return false;
  return acknowledgement == n;
}

// The start record the super log's 16-bit sub-code names: the one behind the
// read position when its low bits match, else the sub-code itself.
uint32_t SuperStart(uint16_t sub_code, uint32_t position) {
  const uint32_t behind = position + 1;
  if ((behind & 0xFFFF) == sub_code) return behind;
  return sub_code;
}

}  // namespace

void ServeCount(TerminalState& state, tvlink::TerminalLink& link, LogKind kind) {
  LogView log(state, kind);
  log.Counted() = true;
  if (!link.SendReply(1, log.Total())) return;
  link.SendData(Le32(log.Position()));
}

void ServeRecords(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command,
                  LogKind kind) {
  LogView log(state, kind);
  const bool counted = log.Counted();
  log.Counted() = false;
  if (command.sub_code == 0 && command.parameter == 0) {
    link.SendReply(1, log.Total());
    return;
  }
  uint32_t start = 0;
  if (kind == LogKind::General) {
    if (command.sub_code != 1) {
      Refuse(link);
      return;
    }
    if (!ReceiveWord(link, start)) return;
  } else {
    start = SuperStart(command.sub_code, log.Position());
  }
  const uint32_t total = log.Total();
  const uint32_t first = std::min(start == 0 ? 0 : start - 1, total);
  const uint32_t n = std::min(command.parameter, total - first);
  const bool taken = Deliver(link, log, first, n, log.TwoBlocks(), log.Acknowledged());
  // A new-only read (a fetch right behind the read position, after the
  // count query) that the host acknowledged moves the position to its end.
  if (taken && counted && first == log.Position()) log.Position() = first + n;
}

void ServeFromPosition(TerminalState& state, tvlink::TerminalLink& link, LogKind kind) {
  LogView log(state, kind);
  log.Counted() = false;
  uint8_t bytes[8];
  if (!link.ReceiveData(bytes, kHostDataTimeoutMs)) return;
  int32_t from = 0;
  int32_t to = 0;
  std::memcpy(&from, bytes, 4);
  std::memcpy(&to, bytes + 4, 4);
  const int64_t total = log.Total();
  // Records from..to, 1-based and inclusive; to 0 runs to the last record.
  // A range that starts nowhere in the log is refused with value 1.
  if (from < 1 || from > total + 1 || (to != 0 && to < from)) {
    link.SendReply(0, 1);
    return;
  }
  const int64_t last = to == 0 ? total : std::min<int64_t>(to, total);
  const uint32_t n = static_cast<uint32_t>(std::max<int64_t>(0, last - from + 1));
  if (n == 0) {
    if (link.SendReply(1, 0)) link.SendReply(1, log.Closing());
    return;
  }
  Deliver(link, log, static_cast<uint32_t>(from - 1), n, true, true);
}

}  // namespace tolvasim::logs
