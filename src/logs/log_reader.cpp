#include "logs/log_reader.h"

#include "connection/exchange.h"
#include "frame/last_error.h"
#include "logs/log_dispatch.h"
#include "terminal/bulk_area.h"
#include "terminal/little_endian.h"

namespace tolva::logs {
namespace {

// How the two logs differ on the wire.
struct LogProtocol {
  CommandCode Count;         // reply value = total, then the 4-byte read position
  CommandCode Records;       // sub-code 0: total only; sub-code 1 (or the start): records
  CommandCode FromPosition;  // then the two position values as 8 bytes
  // The general log sends the start record as a 4-byte data phase; the super
  // log packs it into the 16-bit sub-code.
  bool StartAsData;
  // The general log takes the read position before judging the reply.
  bool PositionBeforeWordTest;
  // Only the general log's closing reply says how verify modes are encoded.
  bool ClosingCarriesVerifyEncoding;
};

constexpr LogProtocol kGeneralProtocol{CommandCode::GeneralLogCount,
                                       CommandCode::GeneralLogRecords,
                                       CommandCode::GeneralLogFromPosition,
                                       true,
                                       true,
                                       true};
constexpr LogProtocol kSuperProtocol{CommandCode::SuperLogCount,
                                     CommandCode::SuperLogRecords,
                                     CommandCode::SuperLogFromPosition,
                                     false,
                                     false,
                                     false};

// The closing value by which a terminal says its records use the extended
// verify encoding.
constexpr uint32_t kExtendedVerifyClosing = 1000;

class LogRead {
 public:
  LogRead(MachineContext& context, int32_t machine, LogKind kind)
      : exchange_(context, machine),
        context_(context),
        protocol_(kind == LogKind::General ? kGeneralProtocol : kSuperProtocol),
        list_(kind == LogKind::General ? static_cast<LogList&>(context.GeneralLog)
                                       : context.SuperLog),
        // The row of the machine's family and version; the list keeps it for
        // its gets once records are stored.
        row_(LogDispatchRowOf(context)),
        variant_(kind == LogKind::General ? LogDispatchTable()[row_].General.Read
                                          : LogDispatchTable()[row_].Super.Read) {
    list_.Machine = machine;
    context_.Announced.Records = 0;
    context_.Announced.RecordSize = variant_.RecordSize;
  }

  int32_t NewOrAll(bool new_only) {
    if (!exchange_.Send(protocol_.Count, 0, 0)) return 0;
    uint16_t word = 0;
    uint32_t total = 0;
    uint8_t position_bytes[4] = {};
    if (!exchange_.Reply(&word, &total)) return 0;
    if (protocol_.PositionBeforeWordTest && !exchange_.ReceiveData(position_bytes, 4)) return 0;
    if (word == 0) return 0;
    if (!protocol_.PositionBeforeWordTest && !exchange_.ReceiveData(position_bytes, 4)) return 0;
    if (total == 0) return NoRecords();
    const uint32_t position = LoadLe32(position_bytes);
    // A position beyond the total cannot be trusted: the whole log is read,
    // since a host can drop duplicates but never recover missed records.
    if (new_only && position <= total) {
      if (position == total) return NoRecords();
      return Fetch(total - position, position + 1);
    }
    return Fetch(total, 1);
  }

  int32_t All() {
    uint32_t total = 0;
    if (!exchange_.Send(protocol_.Records, 0, 0)) return 0;
    if (!exchange_.Accepted(&total)) return 0;
    if (total == 0) return NoRecords();
    return Fetch(total, 1);
  }

  int32_t FromPosition(int32_t first, int32_t second) {
    uint8_t positions[8];
    StoreLe32(positions, static_cast<uint32_t>(first));
    StoreLe32(positions + 4, static_cast<uint32_t>(second));
    if (!exchange_.Send(protocol_.FromPosition, 0, 0)) return 0;
    if (!exchange_.SendData(positions, sizeof positions)) return 0;
    uint16_t word = 0;
    uint32_t n = 0;
    if (!exchange_.Reply(&word, &n)) return 0;
    if (word == 0) {
      // Reply value 1 with a refusal: the terminal does not take the positions.
      if (n == 1) context_.LastError = kInvalidRequest;
      return 0;
    }
    if (n == 0) return Close(0, false);
    // Position reads always arrive as two blocks and are always acknowledged.
    if (!ReceiveRecords(n, true)) return 0;
    return Close(n, true);
  }

 private:
  int32_t NoRecords() {
    list_.Count = 0;
    list_.Cursor = 0;
    context_.LastError = kNoData;
    return 1;
  }

  int32_t Fetch(uint32_t wanted, uint32_t start) {
    uint32_t n = 0;
    if (protocol_.StartAsData) {
      uint8_t start_bytes[4];
      StoreLe32(start_bytes, start);
      if (!exchange_.Send(protocol_.Records, 1, wanted)) return 0;
      if (!exchange_.SendData(start_bytes, sizeof start_bytes)) return 0;
    } else if (!exchange_.Send(protocol_.Records, static_cast<uint16_t>(start), wanted)) {
      return 0;
    }
    if (!exchange_.Accepted(&n)) return 0;
    if (!ReceiveRecords(n, variant_.TwoBlocks)) return 0;
    return Close(n, variant_.Acknowledge);
  }

  // Receives the n records the terminal announced into the area, refusing
  // announcements that would not fit before a byte of them arrives.
  bool ReceiveRecords(uint32_t n, bool two_blocks) {
    context_.Announced.Records = n;
    if (!FitsBulkArea(n, variant_.RecordSize)) return Refuse();
    if (!two_blocks) return ReceiveInto(0, n);
    uint8_t counts[8];
    if (!exchange_.ReceiveData(counts, sizeof counts)) return false;
    const uint32_t first = LoadLe32(counts);
    const uint32_t second = LoadLe32(counts + 4);
    // The two blocks carry the n records announced, no more and no fewer:
    // otherwise gets would hand out records that never arrived, or the
    // area would overflow. Their sum then fits as n does.
    if (uint64_t{first} + second != n) return Refuse();
    if (first != 0 && !ReceiveInto(0, first)) return false;
    if (second != 0 && !ReceiveInto(first, second)) return false;
    return true;
  }

  bool ReceiveInto(uint32_t first_record, uint32_t count) {
    const uint32_t size = variant_.RecordSize;
    if (count != 0) ClaimBulkArea(context_);
    return exchange_.ReceiveBlock(context_.BulkArea + size_t{first_record} * size, count * size);
  }

  bool Refuse() {
    context_.LastError = kReceiveFailed;
    return false;
  }

  int32_t Close(uint32_t n, bool acknowledge) {
    if (acknowledge) {
      uint8_t count_bytes[4];
      StoreLe32(count_bytes, n);
      if (!exchange_.SendData(count_bytes, sizeof count_bytes)) return 0;
    }
    uint16_t word = 0;  // the closing reply's word is not judged
    uint32_t value = 0;
    if (!exchange_.Reply(&word, &value)) return 0;
    if (protocol_.ClosingCarriesVerifyEncoding) {
      context_.GeneralLog.ExtendedVerifyFlag = value == kExtendedVerifyClosing ? 1 : 0;
    }
    list_.Cursor = 0;
    list_.Count = n;
    list_.FormatRow = row_;
    return exchange_.Succeed();
  }

  Exchange exchange_;
  MachineContext& context_;
  const LogProtocol& protocol_;
  LogList& list_;
  uint32_t row_;
  ReadVariant variant_;
};

}  // namespace

int32_t ReadLog(MachineContext& context, int32_t machine, LogKind kind, bool new_only) {
  return LogRead(context, machine, kind).NewOrAll(new_only);
}

int32_t ReadWholeLog(MachineContext& context, int32_t machine, LogKind kind) {
  return LogRead(context, machine, kind).All();
}

int32_t ReadLogFromPosition(MachineContext& context, int32_t machine, LogKind kind, int32_t first,
                            int32_t second) {
  return LogRead(context, machine, kind).FromPosition(first, second);
}

}  // namespace tolva::logs
