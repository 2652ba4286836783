// The per-machine state of one connected terminal. The registry owns it; it
// owns every transfer buffer of its machine so that no exchange allocates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolva {

inline constexpr size_t kTemplateBufferSize = 1416;
inline constexpr size_t kLargeRecordBufferSize = 27668;
inline constexpr size_t kBulkAreaSize = 8'000'000;
inline constexpr size_t kManipulationCodeCount = 34;
inline constexpr int32_t kNoManipulationCode = 255;

// A log list held in the bulk area: Records points at its first record.
struct LogList {
  uint8_t* Records = nullptr;
  uint32_t Count = 0;
  uint32_t Cursor = 0;
  int32_t Machine = 0;  // the machine whose records these are
  // The log dispatch row the read that stored the records chose: their gets
  // decode with it, so the table is searched once per read, not per get.
  uint32_t FormatRow = 0;
};

struct GeneralLogList : LogList {
  // 1 when the closing reply of the last read carried 1000: the records use
  // the extended verify encoding.
  int32_t ExtendedVerifyFlag = 0;
};

// The enrolled-user list, viewed as 8-byte or 12-byte records.
struct UserIdList {
  uint8_t* Records8 = nullptr;
  uint8_t* Records12 = nullptr;
  uint32_t Count = 0;
  uint32_t Cursor = 0;
  int32_t Owner = 0;
};

// What the terminal announced for the machine's running or last log read:
// the records it said would follow and the bytes each takes. A host reads it
// (TolvaGetLogAnnouncement) to show progress while the block arrives, or to
// say why a read whose records would not fit the bulk area was refused.
// Atomic for the same reason as LastError.
struct LogAnnouncement {
  std::atomic<uint32_t> Records = 0;
  std::atomic<uint32_t> RecordSize = 0;
};

struct MachineContext {
  MachineContext();
  MachineContext(const MachineContext&) = delete;
  MachineContext& operator=(const MachineContext&) = delete;

  // Allocates a context without touching the bulk area, so that an idle
  // connection costs little physical memory. Null when memory runs out.
  static std::shared_ptr<MachineContext> Allocate();

  int32_t ReadNewOnly = 1;
  int32_t DeviceLine = 0;  // 0 = "Palumo", 1 = "Quirten"
  int32_t DeviceType = 0;
  int32_t DeviceVersion = 0;
  // The two transfer buffers lie back to back, zeroed when the context is
  // made. A backup-number-17 write sends the template buffer's contents
  // (zeros until a template has passed) and the start of the large record
  // buffer as its first block, then the large record buffer itself.
  uint8_t TemplateBuffer[kTemplateBufferSize];
  uint8_t LargeRecordBuffer[kLargeRecordBufferSize];
  // Shared by the super-log, general-log and user-id lists; whichever list
  // was read last owns it. Left unwritten until a reader fills it.
  uint8_t BulkArea[kBulkAreaSize];
  LogList SuperLog;
  GeneralLogList GeneralLog;
  UserIdList UserIds;
  // Both atomic because a host's mistake must not become undefined
  // behaviour: a _Disconnect while another thread's exchange or connect on
  // the same machine runs writes them from both threads.
  std::atomic<int32_t> LinkNumber = 0;
  std::atomic<int32_t> LastError = 0;
  LogAnnouncement Announced;
  int32_t ManipulationCodeMap[kManipulationCodeCount];
};

// Maps a raw super-log manipulation code to the code handed to the host; 255
// for codes outside the map or without a meaning.
int32_t MapManipulationCode(const MachineContext& context, uint32_t raw_code);

}  // namespace tolva
