// The serial capture loop: 518-byte frames collected from the line, a frame
// cut short by 300 ms without a byte dropped.
#include <algorithm>
#include <chrono>
#include <thread>

#include "events/capture_run.h"
#include "events/serial_frame_assembler.h"
#include "platform/serial_port.h"

namespace tolva::events {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSilenceLimit = std::chrono::milliseconds(300);
// A read waits up to 10 ms plus 2 ms per byte asked and returns early only
// when all of them came. Asking for at most this many bytes bounds a read
// at 74 ms, so a silence is measured to within that and a stop is noticed
// as soon; bytes already queued come back at once either way.
constexpr size_t kReadChunk = 32;
// A line that fails every read (a device unplugged) is not read in a spin.
constexpr auto kFailurePause = std::chrono::milliseconds(20);

void Publish(CaptureCounters& counters, const SerialAssemblyCounts& counts) {
  constexpr auto relaxed = std::memory_order_relaxed;
  counters.received.store(counts.frames_good + counts.frames_bad + counts.frames_short, relaxed);
  counters.bad_frame.store(counts.frames_bad, relaxed);
  counters.too_short.store(counts.frames_short, relaxed);
  counters.skipped_bytes.store(counts.bytes_skipped, relaxed);
}

}  // namespace

int32_t RunSerialCapture(CaptureRun& run) {
  const auto port = platform::SerialPort::Open(run.serial_port);
  if (!port || !port->Configure(run.baud)) return 0;
  run.SetPhase(CaptureRun::Phase::kListening);
  SerialFrameAssembler assembler;
  auto last_byte = Clock::now();
  while (run.keep_running.load(std::memory_order_relaxed)) {
    const std::span<uint8_t> space = assembler.Space();
    const int64_t got = port->Read(space.first(std::min(space.size(), kReadChunk)));
    if (got < 0) {
      assembler.Discard();
      Publish(run.counters, assembler.Counts());
      std::this_thread::sleep_for(kFailurePause);
      continue;
    }
    if (got == 0) {
      if (assembler.Filled() > 0 && Clock::now() - last_byte >= kSilenceLimit) {
        assembler.Discard();
        Publish(run.counters, assembler.Counts());
      }
      continue;
    }
    last_byte = Clock::now();
    assembler.Commit(static_cast<size_t>(got), [&](const uint8_t* payload) {
      Publish(run.counters, assembler.Counts());
      run.Deliver(payload);
    });
    Publish(run.counters, assembler.Counts());
  }
  return 1;
}

}  // namespace tolva::events
